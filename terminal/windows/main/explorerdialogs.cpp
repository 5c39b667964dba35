#include "terminal/windows/main/explorerdialogs.h"

#include "public/log.h"

namespace {

// The dialogs that this build has; the others log that they are missing.
class StandardDialogs final : public TExplorerDialogs
{
public:
    void OpenMarket(QWidget *, const QByteArray &Symbol) override { Missing("new order", Symbol); }
    void OpenPending(QWidget *, const QByteArray &Symbol) override { Missing("pending order", Symbol); }
    void OpenClose(QWidget *, const QByteArray &BillId) override { Missing("close order", BillId); }
    void OpenModify(QWidget *, const QByteArray &BillId) override { Missing("modify order", BillId); }
    void OpenPendView(QWidget *, const QByteArray &BillId) override { Missing("pending order view", BillId); }
    void AccountInfo(QWidget *) override { Missing("account information"); }
    void AccountPassword(QWidget *) override { Missing("password"); }
    bool ReportRange(QWidget *, double &, double &) override
    {
        Missing("report range");
        return false;
    }
    void About(QWidget *) override { Missing("about"); }
    void FundPage(QWidget *, const QString &) override { Missing("deposit and withdrawal"); }
    void Dividends(QWidget *) override { Missing("dividends"); }

private:
    static void Missing(const char *What, const QByteArray &Key = {})
    {
        LogFmt("The %s dialog is not available in this build %s", What, Key);
    }
};

} // namespace

std::unique_ptr<TExplorerDialogs> TExplorerDialogs::Standard()
{
    return std::make_unique<StandardDialogs>();
}
