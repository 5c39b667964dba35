/*
 * Assembles the broker and drives it. Start loads and checks the catalogue, fills the market with
 * its products, builds the books and opens four ports. From then on a timer steps the market, and
 * Publish carries each batch of ticks to the price port, into the account book and through the
 * order desk, whose results go out on the trade port. SetPrice feeds the same path by hand. Stop
 * halts the market and closes the ports but keeps the objects; the destructor frees them.
 */
#include "tools/demo-broker/demobroker.h"

#include "public/log.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/historybook.h"
#include "tools/demo-broker/historyserver.h"
#include "tools/demo-broker/marketsimulator.h"
#include "tools/demo-broker/newsserver.h"
#include "tools/demo-broker/orderdesk.h"
#include "tools/demo-broker/pricefeedserver.h"
#include "tools/demo-broker/tradeserver.h"

#include <QTimer>

// Only sets things up: no timer runs and no port is open until Start.
DemoBroker::DemoBroker(const BrokerOptions &Options, QObject *Parent)
    : QObject(Parent)
    , m_options(Options)
    , m_catalogue(BrokerCatalogue::BuiltIn(Options.DemoPassword.toUtf8(), Options.ServerTimeZone))
    , m_clock(std::make_unique<BrokerClock>(Options.ServerTimeZone))
    , m_market(std::make_unique<MarketSimulator>(Options.Seed, Options.ServerTimeZone))
    , m_marketTimer(new QTimer(this))
    , m_exitTimer(new QTimer(this))
    , m_dropTimer(new QTimer(this))
{
    connect(m_dropTimer, &QTimer::timeout, this, &DemoBroker::DropTradeConnections);
    m_log.Echo = !Options.Quiet;
    m_log.FileName = Options.LogFile;
    m_marketTimer->setInterval(Options.TickMs);
    connect(m_marketTimer, &QTimer::timeout, this, &DemoBroker::StepMarket);
    m_exitTimer->setSingleShot(true);
    connect(m_exitTimer, &QTimer::timeout, this, [this] {
        m_log.Write("demo broker: exit time reached");
        Stop();
        emit Finished();
    });
}

DemoBroker::~DemoBroker()
{
    // The ports use the books: close and free them first.
    Stop();
    // The servers are also children of this object, but QObject would free them only after the
    // members, and so the books, are gone.
    delete m_trade;
    delete m_prices;
    delete m_history;
    delete m_news;
}

// Call it once per object, since it builds new servers without looking for earlier ones. After a
// failure some ports may already be open; Stop or the destructor closes them.
bool DemoBroker::Start(QString &Error)
{
    if (!m_options.DataFile.isEmpty() && !m_catalogue.LoadFile(m_options.DataFile, Error))
        return false;
    if (!m_catalogue.Check(Error))
        return false;

    const qint64 now = m_clock->NowUtc();
    for (const ProductDef &p : m_catalogue.Products)
        m_market->AddSymbol(p.Walk(), now);
    m_bars = std::make_unique<HistoryBook>(*m_market, m_options.HistoryDays, m_options.Seed);
    m_book = std::make_unique<AccountBook>(m_catalogue, *m_clock);
    m_desk = std::make_unique<OrderDesk>(*m_book, m_log);

    m_trade = new TradeServer(*m_book, *m_desk, m_log, this);
    m_prices = new PriceFeedServer(*m_market, *m_clock, m_log, this);
    m_history = new HistoryServer(*m_market, *m_bars, *m_clock, m_log, this);
    m_news = new NewsServer(*m_clock, this);
    if (!m_trade->Listen(m_options.Host, m_options.TradePort, Error)
        || !m_prices->Listen(m_options.Host, m_options.PricePort, Error)
        || !m_history->Listen(m_options.Host, m_options.HistoryPort, Error)
        || !m_news->Listen(m_options.Host, m_options.NewsPort, Error))
        return false;

    // The ports are asked of the servers rather than the options, so one given as 0 shows the
    // number the system picked.
    LogFmt("demo broker listening on %s: trade %d, price %d, history %d, news %d", m_options.Host.toString(),
           TradePort(), PricePort(), HistoryPort(), NewsPort());
    SetMarketRunning(true);
    if (m_options.ExitAfterSeconds > 0)
        m_exitTimer->start(m_options.ExitAfterSeconds * 1000);
    if (m_options.DropTradeEverySeconds > 0)
        m_dropTimer->start(m_options.DropTradeEverySeconds * 1000);
    return true;
}

// The trade connections are closed as a failing network would; the accounts and their
// positions stay, and a terminal that reconnects and logs in again finds them as they were.
int DemoBroker::DropTradeConnections()
{
    if (!m_trade)
        return 0;
    const int count = m_trade->ConnectionCount();
    m_trade->DropConnections();
    m_log.Fmt("demo broker: dropped %d trade connections", count);
    return count;
}

void DemoBroker::Stop()
{
    // The market stops first, so no timed step falls on closed ports. The null checks let this run
    // before Start or after one that failed early. It can also run twice, from the exit timer and
    // again from the destructor.
    m_marketTimer->stop();
    if (m_trade)
        m_trade->Close();
    if (m_prices)
        m_prices->Close();
    if (m_history)
        m_history->Close();
    if (m_news)
        m_news->Close();
}

quint16 DemoBroker::TradePort() const
{
    return m_trade ? m_trade->Port() : 0;
}

quint16 DemoBroker::PricePort() const
{
    return m_prices ? m_prices->Port() : 0;
}

quint16 DemoBroker::HistoryPort() const
{
    return m_history ? m_history->Port() : 0;
}

quint16 DemoBroker::NewsPort() const
{
    return m_news ? m_news->Port() : 0;
}

void DemoBroker::SetMarketRunning(bool Running)
{
    if (Running)
        m_marketTimer->start();
    else
        m_marketTimer->stop();
}

void DemoBroker::StepMarket()
{
    Publish(m_market->Step(m_clock->NowUtc()));
}

bool DemoBroker::SetPrice(const QByteArray &Symbol, double Bid)
{
    const int index = m_market->IndexOf(Symbol);
    if (index < 0)
        return false;
    Publish({m_market->SetBid(index, Bid, m_clock->NowUtc())});
    return true;
}

// StepMarket and SetPrice both end here. A batch that is not empty needs what Start creates, so
// neither may publish before it.
void DemoBroker::Publish(const std::vector<TTickRec> &Ticks)
{
    if (Ticks.empty())
        return;
    m_prices->Publish(Ticks);
    // The books follow the market; orders that the move triggers are carried out at once.
    for (const TTickRec &t : Ticks) {
        // The book takes the tick before the desk looks for triggered orders, and each tick is
        // finished before the next: of two ticks, the results of the first are delivered before
        // the second reaches the book.
        m_book->ApplyTick(t);
        m_trade->Deliver(m_desk->OnTick(t));
    }
}
