/*
 * Shows one web page in a modal window centred on the screen. The constructor gets the page from
 * the given factory, or from the build when there is none, and lays out its widget. The static
 * entry point builds the window, navigates it and runs it only if the address was accepted.
 */
#include "terminal/windows/reports/frmcustfundinout.h"

#include "public/log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmCustFundInOut::TfrmCustFundInOut(QWidget *parent, TWebPageFactory Factory) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmCustFundInOut"));
    setWindowTitle(QStringLiteral("客户出入金"));
    resize(1049, 606);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = geometry();
        // moveCenter keeps the size, so this has to follow resize.
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    m_page = Factory ? Factory(this) : NewWebPage(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a page or its widget the window stays empty.
    if (m_page && m_page->Widget())
        layout->addWidget(m_page->Widget());
}

TfrmCustFundInOut::~TfrmCustFundInOut()
{
    // The page's widget is a child of this window; the page object goes first.
    m_page.reset();
}

bool TfrmCustFundInOut::IsWebAddress(const QUrl &Address)
{
    const QString scheme = Address.scheme().toLower();
    return Address.isValid() && !Address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool TfrmCustFundInOut::Navigate(const QString &Address)
{
    // StrictMode makes malformed text an invalid URL instead of repairing it.
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(url)) {
        Log(QStringLiteral("Deposit page: not a web address, not opened: %1").arg(Address.left(200)));
        return false;
    }
    if (!m_page) {
        Log("Deposit page: this build has no web browser");
        return false;
    }
    m_page->Load(url);
    return true;
}

bool TfrmCustFundInOut::OpenPage(QWidget *Owner, const QString &Address, TWebPageFactory Factory)
{
    auto dialog = TfrmBaseDlgEx::Create<TfrmCustFundInOut>(Owner, std::move(Factory));
    if (!dialog->Navigate(Address))
        return false;
    dialog->exec();
    // True means that the window was shown, not that the page loaded.
    return true;
}
