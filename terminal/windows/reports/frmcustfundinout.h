#pragma once

#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/reports/webpage.h"

#include <QString>

#include <memory>

// The broker's deposit and withdrawal page in an embedded browser, 1049 x 606, centred on the
// screen. Only web addresses (http, https) are opened: an address from the installation that
// names a local file or a script is logged and not opened.
//
//     TfrmCustFundInOut::OpenPage(owner, FromGbk(distribution.CustPayUrl));
class TfrmCustFundInOut final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCustFundInOut)

public:
    // Factory: the page to show (default: the build's browser).
    explicit TfrmCustFundInOut(QWidget *parent = nullptr, TWebPageFactory Factory = {});
    ~TfrmCustFundInOut() override;

    // Navigates to Address and shows the window modally; False (nothing shown) for an address
    // that is not http or https, or when the build has no browser.
    static bool OpenPage(QWidget *Owner, const QString &Address, TWebPageFactory Factory = {});

    static bool IsWebAddress(const QUrl &Address);
    // Loads Address into the page without showing the window; False as for OpenPage.
    bool Navigate(const QString &Address);
    TWebPage *Page() const { return m_page.get(); }

private:
    std::unique_ptr<TWebPage> m_page;
};
