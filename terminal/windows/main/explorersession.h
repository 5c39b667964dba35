#pragma once

#include <QByteArray>

#include <memory>

class TAppDM;
class TCollectionEx;
class TCustHistorys;

// What the main window asks of the data module and the trading session besides reading their
// records: the price feed, the start request, closing all positions, the account refresh, the
// history search and the account reports. Standard() works on the data module; tests record
// the calls.
class TExplorerSession
{
public:
    virtual ~TExplorerSession() = default;

    // Products, positions, pending orders and summaries take ticks from now on.
    virtual void RegisterTickObservers() = 0;
    virtual void AddTickObserver(TCollectionEx *Observer) = 0;
    virtual void RemoveTickObserver(TCollectionEx *Observer) = 0;
    virtual void SetTickConnection(bool Active) = 0;
    // The start request (6501).
    virtual bool Subscribe() = 0;
    // Closes every position (5307); no reply is awaited.
    virtual bool CloseAll(const QByteArray &CustId) = 0;
    // The server sends the account again (323).
    virtual void RefreshAccount() = 0;
    // The closed trades between two date-times (6022); Historys is replaced when it succeeds.
    virtual bool QueryHistoryByDate(const QByteArray &CustId, int BillState, double Start, double End,
                                    TCustHistorys &Historys) = 0;
    // The account statement and the activity report for a range of dates.
    virtual void ReportSingle(double Start, double End) = 0;
    virtual void ReportTrade(double Start, double End) = 0;

    static std::unique_ptr<TExplorerSession> Standard(TAppDM &DM);
};
