/*
 * Turns the command line into a BrokerOptions. ParseBrokerOptions builds a table from each switch
 * that takes a value to a small setter, then walks the arguments once; switches without a value
 * are handled directly in that walk. A setter writes one field of Out, or fills Error and returns
 * false, which ends the parse. Fields whose switch is absent keep what Out held on entry, except
 * the server time zone, which starts from this machine's.
 */
#include "tools/demo-broker/brokeroptions.h"

#include <QDateTime>

#include <functional>
#include <map>

namespace {

// Value is written only when the text is a number from Min to Max, both included, so a refused
// text leaves it as it was: "70000" against 0 to 65535 fills Error and returns false.
bool ReadInt(const QString &Name, const QString &Text, qint64 Min, qint64 Max, qint64 &Value, QString &Error)
{
    bool ok = false;
    const qint64 v = Text.toLongLong(&ok);
    if (!ok || v < Min || v > Max) {
        Error = QStringLiteral("%1: \"%2\" is not a number from %3 to %4").arg(Name, Text).arg(Min).arg(Max);
        return false;
    }
    Value = v;
    return true;
}

} // namespace

// The text is fixed and takes nothing from BrokerOptions, so a new switch or a changed default has
// to be written here by hand too.
QString BrokerUsage()
{
    return QStringLiteral("usage: vlm-demo-broker [switches]\n"
                          "  --host ADDRESS        listen address, loopback only (default 127.0.0.1)\n"
                          "  --trade-port N        trade port (default 4791; 0 picks a free port)\n"
                          "  --price-port N        price port (default 4792; 0 picks a free port)\n"
                          "  --history-port N      chart-history port (default 4793; 0 picks a free port)\n"
                          "  --news-port N         news feed over HTTP (default 0: a free port)\n"
                          "  --exit-after SECONDS  stop after this time (default 0: run until stopped)\n"
                          "  --data FILE           accounts and products file (ini)\n"
                          "  --tick-ms N           milliseconds between market steps (default 250)\n"
                          "  --seed N              random seed of the market and its history (default 1)\n"
                          "  --server-tz HOURS     time zone of the server clock (default: this machine's)\n"
                          "  --history-days N      days of generated chart history (default 1800)\n"
                          "  --demo-password TEXT  password of the practice account \"demo\" (default demo)\n"
                          "  --drop-trade-every SECONDS  close every trade connection at this interval\n"
                          "                        (default 0: never; the signal SIGUSR1 closes them at once)\n"
                          "  --quiet               log to the log file only\n"
                          "  --log FILE            log file (default vlm-demo-broker.log beside the program;\n"
                          "                        at 8 MiB it is moved to FILE.1 and a new one begins)\n"
                          "  --login-check         log in to a running broker as a terminal would and report\n"
                          "  --user ID --password TEXT   account of the login check (default demo / demo)\n");
}

// The machine's time zone is stored first, in whole hours (7200 seconds give 2), so that
// --server-tz can replace it. A switch given twice keeps its last value. On failure Out still
// holds what the switches before the bad one have set, so use it only after true.
bool ParseBrokerOptions(const QStringList &Args, BrokerOptions &Out, QString &Error)
{
    // The machine's offset now (with daylight saving): the terminal stamps live ticks with its
    // local clock, so history bars on this clock join the live bars of a terminal on the same
    // machine.
    Out.ServerTimeZone = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    using Setter = std::function<bool(const QString &name, const QString &value)>;
    // The setter refers to the field and to Error, so it must not outlive this call; the table is
    // local. The range check makes the cast to quint16 lossless.
    auto port = [&](quint16 &target) {
        return Setter([&target, &Error](const QString &name, const QString &value) {
            qint64 v = 0;
            if (!ReadInt(name, value, 0, 65535, v, Error))
                return false;
            target = quint16(v);
            return true;
        });
    };
    // The limits are captured by value because they are parameters of this lambda and are gone
    // when the setter runs. They must fit an int, since the checked value is cast to one.
    auto integer = [&](int &target, qint64 min, qint64 max) {
        return Setter([&target, &Error, min, max](const QString &name, const QString &value) {
            qint64 v = 0;
            if (!ReadInt(name, value, min, max, v, Error))
                return false;
            target = int(v);
            return true;
        });
    };
    // Any text is accepted, an empty one too: --log= leaves LogFile empty, which BrokerLog takes
    // as the program's own log file.
    auto text = [](QString &target) {
        return Setter([&target](const QString &, const QString &value) {
            target = value;
            return true;
        });
    };
    const std::map<QString, Setter> valued = {
        {QStringLiteral("--host"),
         [&](const QString &name, const QString &value) {
             QHostAddress a;
             if (!a.setAddress(value) || !a.isLoopback()) {
                 Error = QStringLiteral("%1: \"%2\" is not a loopback address").arg(name, value);
                 return false;
             }
             Out.Host = a;
             return true;
         }},
        {QStringLiteral("--trade-port"), port(Out.TradePort)},
        {QStringLiteral("--price-port"), port(Out.PricePort)},
        {QStringLiteral("--history-port"), port(Out.HistoryPort)},
        {QStringLiteral("--news-port"), port(Out.NewsPort)},
        {QStringLiteral("--exit-after"), integer(Out.ExitAfterSeconds, 0, 10 * 365 * 86400)},
        {QStringLiteral("--data"), text(Out.DataFile)},
        {QStringLiteral("--log"), text(Out.LogFile)},
        {QStringLiteral("--drop-trade-every"), integer(Out.DropTradeEverySeconds, 0, 86400)},
        {QStringLiteral("--tick-ms"), integer(Out.TickMs, 10, 60000)},
        {QStringLiteral("--seed"),
         [&](const QString &name, const QString &value) {
             bool ok = false;
             // Read here rather than through ReadInt, because a seed may use all 64 unsigned bits
             // and a qint64 ends at 9223372036854775807.
             const quint64 v = value.toULongLong(&ok);
             if (!ok) {
                 Error = QStringLiteral("%1: \"%2\" is not a number").arg(name, value);
                 return false;
             }
             Out.Seed = v;
             return true;
         }},
        {QStringLiteral("--server-tz"), integer(Out.ServerTimeZone, -12, 14)},
        {QStringLiteral("--history-days"), integer(Out.HistoryDays, 1, 1820)},
        {QStringLiteral("--demo-password"), text(Out.DemoPassword)},
        {QStringLiteral("--user"), text(Out.User)},
        {QStringLiteral("--password"), text(Out.Password)},
    };
    for (int i = 0; i < Args.size(); ++i) {
        QString name = Args[i];
        QString value;
        bool hasValue = false;
        const qsizetype eq = name.indexOf(u'=');
        // --seed=7 becomes the name --seed and the value 7. Only the first equals sign splits, so
        // --log=a=b names the file a=b.
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        if (name == QLatin1String("--quiet")) {
            Out.Quiet = true;
        } else if (name == QLatin1String("--login-check")) {
            Out.LoginCheck = true;
        } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            Out.Help = true;
        } else if (auto it = valued.find(name); it != valued.end()) {
            // Without an attached value the next argument is taken whatever it looks like, even if
            // it begins with two dashes. Advancing i keeps the loop from reading it again as a
            // switch.
            if (!hasValue) {
                if (i + 1 >= Args.size()) {
                    Error = QStringLiteral("%1 needs a value").arg(name);
                    return false;
                }
                value = Args[++i];
            }
            if (!it->second(name, value))
                return false;
        } else {
            Error = QStringLiteral("unknown switch \"%1\"").arg(Args[i]);
            return false;
        }
    }
    return true;
}
