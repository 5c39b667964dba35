#pragma once

#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/main/explorersession.h"

namespace vlmbench {

// The main window's session on the data module's lists, without a price feed or trade requests:
// the benchmarks feed the ticks themselves and time the window's own work.
class QuietSession final : public TExplorerSession
{
public:
    explicit QuietSession(TAppDM &DM) : m_dm(DM) {}
    void RegisterTickObservers() override { m_dm.RegisterTickObservers(); }
    void AddTickObserver(TCollectionEx *O) override { m_dm.TickContainer().AddObserver(O); }
    void RemoveTickObserver(TCollectionEx *O) override { m_dm.TickContainer().RemoveObserver(O); }
    void SetTickConnection(bool) override {}
    bool Subscribe() override { return true; }
    bool CloseAll(const QByteArray &) override { return true; }
    void RefreshAccount() override {}
    bool QueryHistoryByDate(const QByteArray &, int, double, double, TCustHistorys &) override { return false; }
    void ReportSingle(double, double) override {}
    void ReportTrade(double, double) override {}

private:
    TAppDM &m_dm;
};

} // namespace vlmbench
