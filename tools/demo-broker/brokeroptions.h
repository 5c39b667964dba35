#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The switches of the demo broker program.
//
//   --host ADDRESS        listen address, loopback only (default 127.0.0.1)
//   --trade-port N        trade port (default 4791; 0 picks a free port)
//   --price-port N        price port (default 4792; 0 picks a free port)
//   --history-port N      chart-history port (default 4793; 0 picks a free port)
//   --news-port N         news feed over HTTP (default 0: a free port, named in the listening line;
//                         scripts/run.sh asks for 4794)
//   --exit-after SECONDS  stop by itself after this time (default 0: run until stopped)
//   --data FILE           accounts and products (ini file; see brokerdata.h)
//   --tick-ms N           milliseconds between market steps (default 250)
//   --seed N              random seed of the market and its history (default 1)
//   --server-tz HOURS     the server clock's time zone (default: this machine's)
//   --history-days N      days of generated history before the start (default 1800)
//   --demo-password TEXT  password of the built-in practice account "demo" (default "demo")
//   --drop-trade-every SECONDS  close every trade connection at this interval (default 0: never);
//                         the signal SIGUSR1 closes them at once
//   --quiet               log to the log file only, not to standard output
//   --log FILE            the log file (default "vlm-demo-broker.log" beside the program); at
//                         8 MiB it is moved to FILE.1 and a new one begins
//   --login-check         do not serve: log in to a running broker as a terminal would,
//                         load the account, wait for a price and a chart history, report
//   --user ID, --password TEXT   the account of the login check (default demo / demo)
struct BrokerOptions
{
    static constexpr quint16 DefaultTradePort = 4791;
    static constexpr quint16 DefaultPricePort = 4792;
    static constexpr quint16 DefaultHistoryPort = 4793;
    static constexpr quint16 DefaultNewsPort = 0;

    QHostAddress Host = QHostAddress(QHostAddress::LocalHost);
    quint16 TradePort = DefaultTradePort;
    quint16 PricePort = DefaultPricePort;
    quint16 HistoryPort = DefaultHistoryPort;
    quint16 NewsPort = DefaultNewsPort;
    int ExitAfterSeconds = 0;
    int DropTradeEverySeconds = 0;
    QString DataFile;
    QString LogFile;
    int TickMs = 250;
    quint64 Seed = 1;
    int ServerTimeZone = 0;
    int HistoryDays = 1800;
    QString DemoPassword = QStringLiteral("demo");
    bool Quiet = false;
    bool LoginCheck = false;
    QString User = QStringLiteral("demo");
    QString Password = QStringLiteral("demo");
    bool Help = false;
};

// Reads the switches (Args without the program name). False with Error for an unknown switch,
// a value that is not a number in range, or an address outside the loopback range.
bool ParseBrokerOptions(const QStringList &Args, BrokerOptions &Out, QString &Error);
QString BrokerUsage();
