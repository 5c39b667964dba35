// The local demo broker: a trade, price and chart-history server on 127.0.0.1 for trial runs
// and end-to-end tests of the terminal. See brokeroptions.h for the switches.

#include "public/log.h"
#include "tools/demo-broker/brokeroptions.h"
#include "tools/demo-broker/demobroker.h"
#include "tools/demo-broker/logincheck.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGUSR1 drops the trade connections. The handler only writes a byte to a socket pair; the
// event loop reads it and does the work.
int SignalPipe[2] = {-1, -1};

void OnDropSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[0], &byte, 1);
}

void WatchDropSignal(DemoBroker &Broker)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, &Broker);
    QObject::connect(notifier, &QSocketNotifier::activated, &Broker, [&Broker] {
        char byte = 0;
        if (::read(SignalPipe[1], &byte, 1) == 1)
            Broker.DropTradeConnections();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnDropSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &sa, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    BrokerOptions options;
    QString error;
    if (!ParseBrokerOptions(app.arguments().mid(1), options, error)) {
        err << error << "\n" << BrokerUsage();
        return 2;
    }
    if (options.Help) {
        out << BrokerUsage();
        return 0;
    }

    if (options.LoginCheck) {
        LoginCheck check;
        check.Host = options.Host;
        check.TradePort = options.TradePort;
        check.PricePort = options.PricePort;
        check.HistoryPort = options.HistoryPort;
        check.User = options.User.toUtf8();
        check.Password = options.Password.toUtf8();
        const bool ok = check.Run();
        for (const QString &line : check.Report())
            out << "login check: " << line << "\n";
        out << (ok ? "login check passed" : "login check FAILED") << Qt::endl;
        return ok ? 0 : 1;
    }

    DemoBroker broker(options);
    QObject::connect(&broker, &DemoBroker::Finished, &app, [] { QCoreApplication::quit(); });
    if (!broker.Start(error)) {
        err << "demo broker: " << error << "\n";
        return 1;
    }
    WatchDropSignal(broker);
    // Always on standard output: scripts and tests read the ports from this line.
    out << "demo broker listening on " << options.Host.toString() << ": trade " << broker.TradePort() << ", price "
        << broker.PricePort() << ", history " << broker.HistoryPort() << ", news " << broker.NewsPort() << Qt::endl;
    return app.exec();
}
