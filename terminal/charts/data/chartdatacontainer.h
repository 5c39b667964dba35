#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

#include "public/tickrec.h"
#include "terminal/charts/data/chartdata.h"
#include "terminal/charts/data/historyrequest.h"

class TIPClientBase;

// The bars of one chart and their source: one history request to the chart-history server,
// whose matching reply replaces the bars, then live ticks of the chart's symbol that update the
// last bar or append new ones. Every chart frame and every live line owns one container, and
// every container owns its own connection.
//
// Owner's calling order: set the connection fields; SetRequest; set Symbol; SendRequest; then
// ApplyTick for every tick. ApplyTick does nothing until a matching history reply has been taken
// over; after one without bars the first tick opens the first bar.
//
// SendRequest never blocks its caller: when there is no connection yet, the connect runs from
// the event loop (up to ConnectAttempts attempts, each with the client's connect wait) and the
// request last set goes out once the connection is up. Destroying the container at any moment,
// also while it connects, closes the connection and cancels the request.
//
// A request that gets no reply (no connection, the connection dropped or refused before the
// reply, or a reply cut short that never completes within ReplyWaitMs) is asked again on a
// fresh connection after each pause of RetryDelaysMs in turn; when they are used up the history
// has failed. OnHistoryState tells the owner whether it waits, has its bars or failed.
class TChartDataContainer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TChartDataContainer)

public:
    static constexpr int ConnectAttempts = 4;
    // A reply holds at most 148 + 65,535 bytes; anything far larger is refused by the client.
    static constexpr qsizetype MaxReplySize = 1024 * 1024;

    // Where the history of the current request stands.
    enum class THistoryState { Idle, Waiting, Ready, Failed };

    explicit TChartDataContainer(QObject *Owner = nullptr);
    ~TChartDataContainer() override;

    // Trading symbol: only ticks of this symbol touch the bars (compared without regard to case).
    QByteArray Symbol;
    // History server and proxy, copied into the connection when it connects.
    int ProxyIs = 0;
    int ProxyPort = 0;
    int TickCenter_Port = 0;
    QString ProxyUser;
    QString TickCenter_Host;
    QString ProxyPassword;
    QString ProxyHost;

    // The request that SendRequest sends and that a reply must match (symbol and period).
    void SetRequest(const THistoryRequestRec &Request);
    const THistoryRequestRec &Request() const { return m_request; }

    // Sends the request, connecting first when needed (see above). A feed symbol that does not
    // fit the request record is refused with a log line.
    void SendRequest();
    // A connect for a request is under way.
    bool Connecting() const { return m_connecting; }
    THistoryState HistoryState() const { return m_state; }
    // How long a sent request waits for its reply before it is asked again.
    int ReplyWaitMs = 15000;
    // The pauses before each repeated request; a request is sent at most once more than there
    // are pauses. Growing pauses spare a server that is struggling.
    std::vector<int> RetryDelaysMs{1000, 3000, 9000};

    // Handler of the connection's received messages.
    void ReplyArrived(const char *Data, int Len);
    // A live tick: updates the last bar or appends one.
    void ApplyTick(const TTickRec &Tick);

    int Count() const { return static_cast<int>(m_bars.size()); }
    // The bar at an index, nullptr outside 0..Count-1. Valid until the list changes.
    const TChartData *Items(int Index) const;
    const TChartData *LastBar() const;
    const std::vector<TChartData> &Bars() const { return m_bars; }
    // Drops the bars; ticks change nothing again until the next reply.
    void Clear();

    // The connection (owned); tests and the owner may tune its waits.
    TIPClientBase *Client() const { return m_client.get(); }

signals:
    // A matching history reply replaced the bars (also when it held no usable bar).
    void OnDataArrived(TChartDataContainer *Sender);
    // A tick updated the last bar (IsNew false) or appended a bar (IsNew true).
    void OnBarChanged(TChartDataContainer *Sender, const TTickRec &Tick, const TChartData &Bar, bool IsNew);
    // The history of the current request is awaited, has arrived or has failed for good.
    void OnHistoryState(TChartDataContainer *Sender, TChartDataContainer::THistoryState State);

private:
    void Dispatch();
    void ConnectAndSend();
    void SendNow();
    // The current request got no reply: asked again after the next pause, or failed.
    void RequestLost(const char *reason);
    void ReplyOverdue();
    void SetState(THistoryState state);

    THistoryRequestRec m_request;
    std::vector<TChartData> m_bars;
    bool m_connecting = false;
    bool m_replyTaken = false;
    bool m_sendPending = false;
    THistoryState m_state = THistoryState::Idle;
    size_t m_retries = 0;
    QTimer m_replyTimer;
    QTimer m_retryTimer;
    // Declared last, so it goes first: no reply can arrive into half-destroyed bars.
    std::unique_ptr<TIPClientBase> m_client;
};
