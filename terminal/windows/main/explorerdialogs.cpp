/*
 * Implements the main window's dialog factory: a call goes straight to the static opener of the
 * dialog concerned, or through RunModal, which creates a dialog, runs it and lets it go. Ids,
 * symbols and the owner window are passed on as they are, so checking that a position or product
 * exists is the caller's part. The deposit and withdrawal page is the one case that first asks
 * whether it can be shown.
 */
#include "terminal/windows/main/explorerdialogs.h"

#include "public/gui/dialogptr.h"
#include "public/log.h"
#include "public/softdistribution.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/account/frmabout.h"
#include "terminal/windows/account/frmaccountdlgx.h"
#include "terminal/windows/account/frmaccountpwd.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/orders/frmorderselldlgex.h"
#include "terminal/windows/orders/frmtradependdlg.h"
#include "terminal/windows/reports/frmaccountdv.h"
#include "terminal/windows/reports/frmaccountrpt.h"
#include "terminal/windows/reports/frmcustfundinout.h"

namespace {

// One modal showing of a dialog of the dialog base, held by a guarded pointer (the event loop
// inside may delete its owner and with it the dialog).
template <class T> void RunModal(QWidget *Owner)
{
    // Nothing may follow exec() that uses Owner or the dialog, since both can be gone by the time
    // it returns.
    auto dialog = TfrmBaseDlgEx::Create<T>(Owner);
    dialog->exec();
}

// The dialogs of this build; those that are still missing log that they are.
class StandardDialogs final : public TExplorerDialogs
{
public:
    // Keeps only a reference, so the data module must outlive this object; About reads the
    // resources and the distribution from it at the moment of the call.
    explicit StandardDialogs(TAppDM &DM) : m_dm(DM) {}

    void OpenMarket(QWidget *Owner, const QByteArray &Symbol) override { TfrmOrderNewDlgEx::OpenMarket(Owner, Symbol); }
    void OpenPending(QWidget *Owner, const QByteArray &Symbol) override
    {
        TfrmOrderNewDlgEx::OpenPending(Owner, Symbol);
    }
    void OpenClose(QWidget *Owner, const QByteArray &BillId) override { TfrmOrderSellDlgEx::OpenClose(Owner, BillId); }
    void OpenModify(QWidget *Owner, const QByteArray &BillId) override
    {
        TfrmOrderSellDlgEx::OpenModify(Owner, BillId);
    }
    void OpenPendView(QWidget *Owner, const QByteArray &BillId) override
    {
        // What the dialog hands back is not used here.
        QByteArray id;
        QString text;
        int qty = 0;
        double price = 0;
        TfrmTradePendDlg::Open(Owner, BillId, id, text, qty, price);
    }
    void AccountInfo(QWidget *Owner) override { RunModal<TfrmAccountDlgX>(Owner); }
    void AccountPassword(QWidget *Owner) override { RunModal<TfrmAccountPwd>(Owner); }
    bool ReportRange(QWidget *Owner, const QByteArray &Report, double &Start, double &End) override
    {
        return TfrmAccountRpt::Execute(Owner, Report, Start, End);
    }
    void About(QWidget *Owner) override { TfrmAbout::ShowAbout(Owner, m_dm.Resources(), m_dm.Distribution()); }
    void FundPage(QWidget *Owner, const QString &Address) override
    {
        // Without something to show the page in, the call logs a line and returns; the user sees
        // no dialog, and the caller gets no sign of it because the method returns nothing.
        if (!FundPageAvailable()) {
            Missing("deposit and withdrawal");
            return;
        }
        TfrmCustFundInOut::OpenPage(Owner, Address);
    }
    void Dividends(QWidget *Owner) override { RunModal<TfrmAccountDV>(Owner); }

private:
    static void Missing(const char *What, const QByteArray &Key = {})
    {
        LogFmt("The %s dialog is not available in this build %s", What, Key);
    }

    TAppDM &m_dm;
};

} // namespace

bool TExplorerDialogs::FundPageAvailable() const
{
    // Default answer for derived classes that do not override it. StandardDialogs does not, so its
    // FundPage and an outside caller get the same answer.
    return WebPageAvailable();
}

std::unique_ptr<TExplorerDialogs> TExplorerDialogs::Standard(TAppDM &DM)
{
    return std::make_unique<StandardDialogs>(DM);
}
