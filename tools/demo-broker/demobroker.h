#pragma once

#include "public/tickrec.h"
#include "tools/demo-broker/brokercatalogue.h"
#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/brokeroptions.h"

#include <QObject>
#include <QString>

#include <memory>

class AccountBook;
class BrokerClock;
class HistoryBook;
class HistoryServer;
class MarketSimulator;
class NewsServer;
class OrderDesk;
class PriceFeedServer;
class QTimer;
class TradeServer;

// The whole demo broker: the market and its history, and the three ports a terminal talks to.
// Everything runs on the thread that creates it, through that thread's event loop, so a test
// can run the broker in-process next to the terminal core.
//
//     DemoBroker broker(options);
//     QString error;
//     if (!broker.Start(error)) ...
//     broker.TradePort(); broker.PricePort(); broker.HistoryPort();
class DemoBroker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoBroker)

public:
    explicit DemoBroker(const BrokerOptions &Options, QObject *Parent = nullptr);
    ~DemoBroker() override;

    // Loads the data file (when given), listens on the three ports and starts the market.
    bool Start(QString &Error);
    void Stop();

    quint16 TradePort() const;
    quint16 PricePort() const;
    quint16 HistoryPort() const;
    quint16 NewsPort() const;

    // One market step now: moves the market and sends its ticks (the timer does this every
    // TickMs milliseconds while the market runs).
    void StepMarket();
    // Sets a symbol's bid and sends the tick, as a market step would; False for an unknown symbol.
    bool SetPrice(const QByteArray &Symbol, double Bid);
    // Starts or stops the automatic market steps (tests drive the market by hand).
    void SetMarketRunning(bool Running);
    // Closes every trade connection (the switch --drop-trade-every and the signal SIGUSR1 of the
    // program do this), to try out the terminal's reconnect. Returns how many it closed.
    int DropTradeConnections();

    const BrokerCatalogue &Catalogue() const { return m_catalogue; }
    BrokerClock &Clock() { return *m_clock; }
    MarketSimulator &Market() { return *m_market; }
    HistoryServer &History() { return *m_history; }
    NewsServer &News() { return *m_news; }
    PriceFeedServer &Prices() { return *m_prices; }
    TradeServer &Trade() { return *m_trade; }
    AccountBook &Book() { return *m_book; }

signals:
    // The exit-after time has passed (the program quits on it).
    void Finished();

private:
    void Publish(const std::vector<TTickRec> &Ticks);

    BrokerOptions m_options;
    BrokerCatalogue m_catalogue;
    BrokerLog m_log;
    std::unique_ptr<BrokerClock> m_clock;
    std::unique_ptr<MarketSimulator> m_market;
    std::unique_ptr<HistoryBook> m_bars;
    std::unique_ptr<AccountBook> m_book;
    std::unique_ptr<OrderDesk> m_desk;
    TradeServer *m_trade = nullptr;
    PriceFeedServer *m_prices = nullptr;
    HistoryServer *m_history = nullptr;
    NewsServer *m_news = nullptr;
    QTimer *m_marketTimer = nullptr;
    QTimer *m_exitTimer = nullptr;
    QTimer *m_dropTimer = nullptr;
};
