#include "terminal/charts/data/chartdatacontainer.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "public/log.h"
#include "public/symbolkey.h"
#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/data/historyreply.h"
#include "terminal/core/net/ipclient.h"

TChartDataContainer::TChartDataContainer(QObject *Owner) : QObject(Owner), m_client(std::make_unique<TIPClientBase>())
{
    m_client->Compress = true;
    m_client->AutoReconnect = true;
    m_client->MaxMessageSize = MaxReplySize;
    m_client->OnRecvData = [this](TIPClientBase *, const QString &, int, const char *Data, int Len) {
        ReplyArrived(Data, Len);
    };
    m_client->OnDisconnected = [this](TIPClientBase *, const QString &, int) {
        if (m_state == THistoryState::Waiting && !m_sendPending)
            RequestLost("the connection closed before the reply");
    };
    m_replyTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &TChartDataContainer::ReplyOverdue);
    connect(&m_retryTimer, &QTimer::timeout, this, &TChartDataContainer::Dispatch);
}

TChartDataContainer::~TChartDataContainer()
{
    // Closing the connection now is no lost reply to ask again for.
    m_client->OnDisconnected = nullptr;
    m_client.reset();
    m_bars.clear();
}

void TChartDataContainer::SetRequest(const THistoryRequestRec &Request)
{
    m_request = Request;
}

void TChartDataContainer::SendRequest()
{
    // A new request starts its own count of tries; a retry of the one before is not due any more.
    m_retries = 0;
    m_retryTimer.stop();
    m_replyTimer.stop();
    if (!m_request.SymbolFits()) {
        LogFmt("TChartDataContainer: feed symbol \"%s\" does not fit the history request, not sent",
               m_request.FeedSymbol);
        SetState(THistoryState::Failed);
        return;
    }
    SetState(THistoryState::Waiting);
    Dispatch();
}

void TChartDataContainer::Dispatch()
{
    if (m_client->Connected()) {
        SendNow();
        return;
    }
    // The request that is current when the connection is up goes out; a connect already under
    // way serves this request too.
    m_sendPending = true;
    if (!m_connecting) {
        m_connecting = true;
        QTimer::singleShot(0, this, &TChartDataContainer::ConnectAndSend);
    }
}

// Runs from the event loop, so nothing above it on the stack belongs to the owner. The client's
// connect wait runs the event loop: the owner may change the request or destroy this container
// meanwhile.
void TChartDataContainer::ConnectAndSend()
{
    QPointer<TChartDataContainer> self(this);
    for (int attempt = 0; attempt < ConnectAttempts && !m_client->Connected(); ++attempt) {
        m_client->SetConnection(
            {TickCenter_Host, TickCenter_Port, ProxyIs, ProxyHost, ProxyPort, ProxyUser, ProxyPassword});
        m_client->SetActive(true);
        if (!self)
            return;
    }
    m_connecting = false;
    if (!m_sendPending)
        return;
    if (m_client->Connected()) {
        SendNow();
    } else {
        m_sendPending = false;
        LogFmt("TChartDataContainer: no connection to %s:%d for the history of %s", TickCenter_Host, TickCenter_Port,
               m_request.FeedSymbol);
        RequestLost("no connection");
    }
}

void TChartDataContainer::SendNow()
{
    m_sendPending = false;
    const QByteArray message = m_request.RequestMessage();
    SendData(m_client.get(), message.constData(), static_cast<int>(message.size()));
    if (m_state == THistoryState::Waiting)
        m_replyTimer.start(ReplyWaitMs);
}

void TChartDataContainer::ReplyOverdue()
{
    if (m_state != THistoryState::Waiting)
        return;
    RequestLost("no whole reply in time");
    // A reply cut short may still sit half-read in the connection: the next try starts on a
    // fresh one, so no later reply is read behind the stale bytes.
    m_client->SetActive(false);
}

void TChartDataContainer::RequestLost(const char *reason)
{
    m_replyTimer.stop();
    if (m_state != THistoryState::Waiting || m_retryTimer.isActive())
        return;
    if (m_retries < RetryDelaysMs.size()) {
        const int delay = RetryDelaysMs[m_retries++];
        LogFmt("TChartDataContainer: history of %s (period %d): %s; asked again in %d ms", m_request.FeedSymbol,
               m_request.Period, reason, delay);
        m_retryTimer.start(delay);
        return;
    }
    LogFmt("TChartDataContainer: history of %s (period %d): %s; given up after %d tries", m_request.FeedSymbol,
           m_request.Period, reason, static_cast<int>(m_retries) + 1);
    SetState(THistoryState::Failed);
}

void TChartDataContainer::SetState(THistoryState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit OnHistoryState(this, state);
}

void TChartDataContainer::ReplyArrived(const char *Data, int Len)
{
    const std::optional<THistoryRequestRec> header = THistoryRequestRec::Decode(Data, Len);
    // Too short, or a late reply for a symbol or period the owner has left.
    if (!header || !THistoryReply::Matches(*header, m_request))
        return;

    THistoryReply reply = THistoryReply::ReadBars(Data, Len, THistoryReply::OldestTime(QDateTime::currentDateTime()));
    if (reply.Ignored > 0) {
        LogFmt("TChartDataContainer: history reply for %s carries %d bars more than %d, the oldest left out",
               header->FeedSymbol, reply.Ignored, THistoryReply::MaxBars);
    }
    m_bars = std::move(reply.Bars);
    m_replyTaken = true;
    m_replyTimer.stop();
    m_retryTimer.stop();
    SetState(THistoryState::Ready);
    emit OnDataArrived(this);
}

void TChartDataContainer::ApplyTick(const TTickRec &Tick)
{
    // A tick without a usable price changes no bar (history replies drop such bars too).
    // Ticks make bars only once a history reply has been taken over (with or without bars),
    // so that no bar comes from ticks before the history.
    quint64 key = 0;
    if (Tick.Bid == 0 || !Tick.PricesFinite() || !m_replyTaken || !TickKeyOfSymbol(Symbol, key)
        || TickSymbolKey(Tick.Symbol) != key)
        return;

    const quint32 time = static_cast<quint32>(Tick.Time);
    if (!m_bars.empty() && ChartPeriod::SamePeriod(m_request.Period, m_bars.back().Time, time)) {
        TChartData &last = m_bars.back();
        // Only the bid moves a bar; the ask is carried along.
        last.Bid = Tick.Bid;
        last.Ask = Tick.Ask;
        if (Tick.Bid > last.High)
            last.High = Tick.Bid;
        if (last.Low == 0 || last.Low > Tick.Bid)
            last.Low = Tick.Bid;
        last.Close = Tick.Bid;
        emit OnBarChanged(this, Tick, last, false);
        return;
    }

    TChartData bar;
    bar.Bid = Tick.Bid;
    bar.Ask = Tick.Ask;
    bar.Open = bar.Low = bar.High = bar.Close = Tick.Bid;
    bar.Time = ChartPeriod::BarStart(m_request.Period, time);
    // Appended even when it is earlier than the last bar.
    m_bars.push_back(bar);
    emit OnBarChanged(this, Tick, m_bars.back(), true);
}

const TChartData *TChartDataContainer::Items(int Index) const
{
    return Index >= 0 && Index < Count() ? &m_bars[static_cast<size_t>(Index)] : nullptr;
}

const TChartData *TChartDataContainer::LastBar() const
{
    return m_bars.empty() ? nullptr : &m_bars.back();
}

void TChartDataContainer::Clear()
{
    // Back to the state before any reply: ticks wait for the next one.
    m_bars.clear();
    m_replyTaken = false;
}
