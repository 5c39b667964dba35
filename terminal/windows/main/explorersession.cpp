/*
 * Connects the main window's session interface to the data module: feed, account refresh and
 * report calls go to the module or its tick container, while the start request, closing all
 * positions and the history search go to its trading object. Results come back unchanged, and
 * nothing is cached or retried here.
 */
#include "terminal/windows/main/explorersession.h"

#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"

namespace {

class AppDMSession final : public TExplorerSession
{
public:
    explicit AppDMSession(TAppDM &DM) : m_dm(DM) {}

    void RegisterTickObservers() override { m_dm.RegisterTickObservers(); }
    // The container gets a bare pointer and the caller keeps the ownership, so an observer must be
    // removed with the same pointer before it is destroyed.
    void AddTickObserver(TCollectionEx *Observer) override { m_dm.TickContainer().AddObserver(Observer); }
    void RemoveTickObserver(TCollectionEx *Observer) override { m_dm.TickContainer().RemoveObserver(Observer); }
    void SetTickConnection(bool Active) override { m_dm.SetTickConnection(Active); }
    bool Subscribe() override { return m_dm.Trading().Subscribe(); }
    bool CloseAll(const QByteArray &CustId) override { return m_dm.Trading().CloseAll(CustId); }
    void RefreshAccount() override { m_dm.RefreshAccount(); }
    bool QueryHistoryByDate(const QByteArray &CustId, int BillState, double Start, double End,
                            TCustHistorys &Historys) override
    {
        return m_dm.Trading().QueryHistoryByDate(CustId, BillState, Start, End, Historys);
    }
    void ReportSingle(double Start, double End) override { m_dm.ReportSingle(Start, End); }
    void ReportTrade(double Start, double End) override { m_dm.ReportTrade(Start, End); }

private:
    // The trading object and the tick container are fetched from this reference at each call, so
    // the module must outlive the session.
    TAppDM &m_dm;
};

} // namespace

std::unique_ptr<TExplorerSession> TExplorerSession::Standard(TAppDM &DM)
{
    return std::make_unique<AppDMSession>(DM);
}
