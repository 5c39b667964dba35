// The choice of line and server at login, with the ping and the session behind stand-ins.
#include "public/softdistribution.h"
#include "terminal/core/session/serverlogin.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

// Hosts that answer the ping, with their milliseconds; every other host stays silent.
class FakeProbe final : public TLineProbe
{
public:
    // Both references point at data owned by the test, so the answers and the log must outlive the
    // probe. The log thus stays readable after the probe is gone.
    FakeProbe(const std::map<QString, qint64> &answers, QStringList &log) : m_answers(answers), m_log(log) {}
    bool Ping(const QString &host, int port, qint64 &elapsed) override
    {
        // Logged before the lookup, so a silent host shows in the list too; the tests rely on this
        // to see which hosts were asked and in what order.
        m_log << host + ':' + QString::number(port);
        const auto it = m_answers.find(host);
        // A silent host leaves elapsed unwritten, so the caller may use it only after a true
        // result.
        if (it == m_answers.end())
            return false;
        elapsed = it->second;
        return true;
    }

private:
    const std::map<QString, qint64> &m_answers;
    QStringList &m_log;
};

// Records the connects; the login's answer is looked up by the host connected last
// (0 accepts, any other value is the server's error code; hosts not listed accept).
class FakeSession final : public TLoginSession
{
public:
    void ConnectTradeServer(const QByteArray &host, int tradePort, int tickPort, const QByteArray &dataHost,
                            int dataPort) override
    {
        // One string holds the whole call, so a row can compare hosts and ports together:
        // "a1:1001/1101 ha:900" is trade host, trade port, tick port, data host, data port.
        connects << QStringLiteral("%1:%2/%3 %4:%5")
                        .arg(QString::fromLatin1(host))
                        .arg(tradePort)
                        .arg(tickPort)
                        .arg(QString::fromLatin1(dataHost))
                        .arg(dataPort);
        // The host is kept even when the connect is set to fail; LoginCustomer uses it as the key
        // into loginCodes.
        m_host = host;
        m_connected = connectSucceeds;
    }
    void Connect() override
    {
        ++plainConnects;
        // A connect without arguments has no host to record, so this fixed name lets loginCodes
        // set an answer for it as well.
        m_host = "configured";
        m_connected = connectSucceeds;
    }
    bool Connected() const override { return m_connected; }
    bool LoginCustomer(int &errCode) override
    {
        // Logged before the answer is known, so refused logins count too.
        logins << QString::fromLatin1(m_host);
        const int code = loginCodes.count(m_host) ? loginCodes.at(m_host) : 0;
        if (code == 0)
            return true;
        // Written on refusal only; an accepted login leaves the caller's errCode as it was.
        errCode = code;
        return false;
    }
    // A code outside knownCodes gives back def, which lets a test tell the table's text
    // ("text20003") from the caller's default text.
    QByteArray ErrorText(int code, const QByteArray &def) override
    {
        return knownCodes.contains(code) ? "text" + QByteArray::number(code) : def;
    }

    std::map<QByteArray, int> loginCodes;
    QList<int> knownCodes{10002, 20003, 20005};
    bool connectSucceeds = true;
    QStringList connects;
    QStringList logins;
    int plainConnects = 0;

private:
    QByteArray m_host;
    bool m_connected = false;
};

// Hosts and ports are chosen so that an expected string explains itself: the last digit is the
// server, a or b the line. For example b3:1003 is line B of server 3, and ha or hb is the data
// host that goes with line A or B.
TSoftDistribution fiveServers()
{
    TSoftDistribution d;
    d.TradeHost = "a1";
    d.TradeHostB = "b1";
    d.TradePort = 1001;
    d.TickPort = 1101;
    d.TradeHost2 = "a2";
    d.TradeHost2B = "b2";
    d.TradePort2 = 1002;
    d.TickPort2 = 1102;
    d.TradeHost3 = "a3";
    d.TradeHost3B = "b3";
    d.TradePort3 = 1003;
    d.TickPort3 = 1103;
    d.TradeHost4 = "a4";
    d.TradeHost4B = "b4";
    d.TradePort4 = 1004;
    d.TickPort4 = 1104;
    // Five characters on purpose: a host of four characters keeps server 5 from being tried, as
    // one of the login cases shows.
    d.TradeHost5 = "host5";
    d.TradeHost5B = "host5b";
    d.TradePort5 = 1005;
    d.TickPort5 = 1105;
    d.DataHost = "ha";
    d.DataHost2 = "hb";
    d.DataPort = 900;
    return d;
}

// The values a login hands back through its reference parameters, gathered so that a test can
// check them after the call.
struct Outcome
{
    bool ok = false;
    int line = -1;
    int server = -1;
    QByteArray error;
};

// Everything one login reads or changes. The probe factory captures this Rig by address and the
// probes refer to its members, so it must stay in place while a login object made from it is in
// use.
struct Rig
{
    TSoftDistribution dist = fiveServers();
    std::map<QString, qint64> answers;
    QStringList pings;
    int probesMade = 0;
    FakeSession session;
    // The login writes its remembered line back here, where 0 means none yet. Setting it to 1 or 2
    // beforehand makes an automatic login skip the line test.
    int lastTradeLine = 0;
    bool debugRun = false;

    // Builds a new login object at each call, so whatever carries over from one login to the next
    // does so through the Rig's members.
    TServerLogin login()
    {
        return TServerLogin(
            dist, session,
            [this] {
                // Counts the probes created, not the pings; one probe can ask two hosts.
                ++probesMade;
                return std::make_unique<FakeProbe>(answers, pings);
            },
            debugRun, lastTradeLine);
    }

    Outcome run(int userType, int line)
    {
        Outcome o;
        // The line goes both ways: the user's wish on entry (0 for automatic), the line used on
        // return.
        o.line = line;
        o.server = -1;
        o.ok = login().Login(userType, o.line, o.server, o.error);
        return o;
    }
};

} // namespace

TEST(ChooseLine, PicksTheFasterLineAndTellsWhenNoneAnswers)
{
    struct Case
    {
        const char *name;
        QByteArray hostA, hostB;
        std::map<QString, qint64> answers;
        bool ok;
        int line;
        QStringList pings;
    };
    const Case cases[] = {
        {"equal hosts, no test", "h", "h", {}, true, 1, {}},
        {"both empty, no test", "", "", {}, true, 1, {}},
        {"A faster", "a", "b", {{"a", 3}, {"b", 4}}, true, 1, {"a:7", "b:7"}},
        {"B faster", "a", "b", {{"a", 9}, {"b", 4}}, true, 2, {"a:7", "b:7"}},
        {"tie goes to B", "a", "b", {{"a", 5}, {"b", 5}}, true, 2, {"a:7", "b:7"}},
        {"zero times tie", "a", "b", {{"a", 0}, {"b", 0}}, true, 2, {"a:7", "b:7"}},
        {"only A, B still tested", "a", "b", {{"a", 50}}, true, 1, {"a:7", "b:7"}},
        {"only B", "a", "b", {{"b", 50}}, true, 2, {"a:7", "b:7"}},
        {"none", "a", "b", {}, false, 0, {"a:7", "b:7"}},
        {"case differs: two hosts", "Host", "host", {{"host", 1}}, true, 2, {"Host:7", "host:7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList pings;
        FakeProbe probe(c.answers, pings);
        // A start value that no case expects, so the check proves that the line is written in
        // every case, also as 0 when no host answers.
        int line = 99;
        EXPECT_EQ(ChooseLine(probe, c.hostA, c.hostB, 7, line), c.ok);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(pings, c.pings);
    }
}

TEST(HostByLine, LineOneTakesAEverythingElseB)
{
    EXPECT_EQ(HostByLine(1, "A", "B"), "A");
    EXPECT_EQ(HostByLine(2, "A", "B"), "B");
    EXPECT_EQ(HostByLine(0, "A", "B"), "B");
    EXPECT_EQ(HostByLine(7, "A", "B"), "B");
}

// Each case: the distribution and the network as set up, the user's input, what the login
// tested, where it connected and what it reported.
TEST(ServerLogin, ChoosesLineAndServer)
{
    struct Case
    {
        const char *name;
        std::function<void(Rig &)> setup;
        // 0 is a practice account and 1 a live one; one row passes 2 to show that an unknown type
        // sends no login.
        int userType;
        int lineIn;
        bool ok;
        // The line and the server are compared only when the login succeeds, so the 0 and -1 in
        // the refused rows are fillers.
        int line;
        int server;
        QByteArray error;
        QStringList pings;
        QStringList connects;
        // The remembered line expected after the login, not the one set up before it.
        int lastTradeLine;
    };
    // Replaces the whole map of answers, so hosts not named in the call stay silent.
    const auto fast = [](Rig &r, std::map<QString, qint64> a) { r.answers = std::move(a); };
    const Case cases[] = {
        {"practice, automatic, A faster",
         [&](Rig &r) {
             fast(r, {{"a1", 2}, {"b1", 3}});
         },
         0,
         0,
         true,
         1,
         1,
         {},
         {"a1:1001", "b1:1001"},
         {"a1:1001/1101 ha:900"},
         1},
        {"practice, automatic, tie takes line B and the B history host",
         [&](Rig &r) {
             fast(r, {{"a1", 2}, {"b1", 2}});
         },
         0,
         0,
         true,
         2,
         1,
         {},
         {"a1:1001", "b1:1001"},
         {"b1:1001/1101 hb:900"},
         2},
        {"practice, automatic, equal hosts: no ping",
         [](Rig &r) { r.dist.TradeHostB = r.dist.TradeHost; },
         0,
         0,
         true,
         1,
         1,
         {},
         {},
         {"a1:1001/1101 ha:900"},
         1},
        {"second automatic login reuses the first test's line",
         [](Rig &r) { r.lastTradeLine = 2; },
         0,
         0,
         true,
         2,
         1,
         {},
         {},
         {"b1:1001/1101 hb:900"},
         2},
        {"user's line answers: kept, not remembered",
         [&](Rig &r) {
             fast(r, {{"b1", 1}});
         },
         0,
         2,
         true,
         2,
         1,
         {},
         {"b1:1001"},
         {"b1:1001/1101 hb:900"},
         0},
        {"user's line silent: automatic choice takes over",
         [&](Rig &r) {
             // b1 is asked twice: first alone as the user's line, then together with a1 in the
             // automatic test, which a1 wins as the only one to answer.
             fast(r, {{"a1", 4}});
         },
         0,
         2,
         true,
         1,
         1,
         {},
         {"b1:1001", "a1:1001", "b1:1001"},
         {"a1:1001/1101 ha:900"},
         1},
        {"user's line silent, remembered line used without test",
         [&](Rig &r) {
             r.lastTradeLine = 2;
             fast(r, {});
         },
         0,
         1,
         true,
         2,
         1,
         {},
         {"a1:1001"},
         {"b1:1001/1101 hb:900"},
         2},
        {"live tests its line on server 2",
         [&](Rig &r) {
             fast(r, {{"b2", 1}});
         },
         1,
         2,
         true,
         2,
         2,
         {},
         {"b2:1002"},
         {"b2:1002/1102 hb:900"},
         0},
        {"live, automatic, on server 2",
         [&](Rig &r) {
             fast(r, {{"a2", 1}, {"b2", 8}});
         },
         1,
         0,
         true,
         1,
         2,
         {},
         {"a2:1002", "b2:1002"},
         {"a2:1002/1102 ha:900"},
         1},
        {"live without server 2: no test of the user's line, server 1",
         [](Rig &r) { r.dist.TradeHost2.clear(); },
         1,
         1,
         true,
         1,
         1,
         {},
         {},
         {"a1:1001/1101 ha:900"},
         0},
        {"live without server 2, automatic: search finds server 1, nothing remembered",
         [&](Rig &r) {
             // Only the A host is cleared and "b2" stays, so the empty A host alone makes server 2
             // count as absent.
             r.dist.TradeHost2.clear();
             fast(r, {{"b1", 1}});
         },
         1,
         0,
         true,
         2,
         1,
         {},
         {"a1:1001", "b1:1001"},
         {"b1:1001/1101 hb:900"},
         0},
        {"live with a blank server 2 host logs in on server 1",
         [&](Rig &r) {
             r.dist.TradeHost2 = "  ";
             r.dist.TradeHost2B = "  ";
         },
         1,
         0,
         true,
         1,
         1,
         {},
         {},
         {"a1:1001/1101 ha:900"},
         1},
        {"search: server 1 silent, server 2 answers, login still on the practice server",
         [&](Rig &r) {
             fast(r, {{"a2", 1}});
         },
         0,
         0,
         true,
         1,
         1,
         {},
         {"a1:1001", "b1:1001", "a1:1001", "b1:1001", "a2:1002", "b2:1002"},
         {"a1:1001/1101 ha:900"},
         0},
        {"search reaches an empty server 2: line 0, line B hosts",
         [](Rig &r) { r.dist.TradeHost2.clear(); },
         0,
         0,
         true,
         0,
         1,
         {},
         {"a1:1001", "b1:1001", "a1:1001", "b1:1001"},
         {"b1:1001/1101 hb:900"},
         0},
        {"live refused with 20003 goes on to server 3",
         [](Rig &r) {
             // The remembered line keeps pings out of this row and the following ones, so that
             // they show only the order of servers.
             r.lastTradeLine = 1;
             r.session.loginCodes = {{"a2", 20003}};
         },
         1,
         0,
         true,
         1,
         3,
         {},
         {},
         {"a2:1002/1102 ha:900", "a3:1003/1103 ha:900"},
         1},
        {"live with no reply (10002) goes on, server 4 accepts",
         [](Rig &r) {
             r.lastTradeLine = 1;
             r.session.loginCodes = {{"a2", 10002}, {"a3", 10002}};
         },
         1,
         0,
         true,
         1,
         4,
         {},
         {},
         {"a2:1002/1102 ha:900", "a3:1003/1103 ha:900", "a4:1004/1104 ha:900"},
         1},
        {"live refused with another code: no other server",
         [](Rig &r) {
             r.lastTradeLine = 1;
             r.session.loginCodes = {{"a2", 20005}};
         },
         1,
         0,
         false,
         0,
         -1,
         "text20005",
         {},
         {"a2:1002/1102 ha:900"},
         1},
        {"an empty server 3 is skipped and keeps the code",
         [](Rig &r) {
             r.lastTradeLine = 2;
             // The login is on line B, yet clearing the A host is enough to skip server 3,
             // although "b3" is still set.
             r.dist.TradeHost3.clear();
             r.session.loginCodes = {{"b2", 20003}};
         },
         1,
         0,
         true,
         2,
         4,
         {},
         {},
         {"b2:1002/1102 hb:900", "b4:1004/1104 hb:900"},
         2},
        {"server 5 with a host of 4 characters is never tried",
         [](Rig &r) {
             r.lastTradeLine = 1;
             r.dist.TradeHost5 = "abcd";
             // "abcd" is set to accept, so a login tried there would succeed; the refusal proves
             // that server 5 was left out.
             r.session.loginCodes = {{"a2", 20003}, {"a3", 20003}, {"a4", 20003}, {"abcd", 0}};
         },
         1,
         0,
         false,
         0,
         -1,
         "text20003",
         {},
         {"a2:1002/1102 ha:900", "a3:1003/1103 ha:900", "a4:1004/1104 ha:900"},
         1},
        {"server 5 with a longer host is tried",
         [](Rig &r) {
             r.lastTradeLine = 1;
             r.session.loginCodes = {{"a2", 20003}, {"a3", 20003}, {"a4", 10002}};
         },
         1,
         0,
         true,
         1,
         5,
         {},
         {},
         {"a2:1002/1102 ha:900", "a3:1003/1103 ha:900", "a4:1004/1104 ha:900", "host5:1005/1105 ha:900"},
         1},
        {"all servers refuse: the last code's text",
         [](Rig &r) {
             r.lastTradeLine = 1;
             // The last server refuses with a different code from the others, which shows that the
             // error comes from the last attempt: 10002, not 20003.
             r.session.loginCodes = {{"a2", 20003}, {"a3", 20003}, {"a4", 20003}, {"host5", 10002}};
         },
         1,
         0,
         false,
         0,
         -1,
         "text10002",
         {},
         {"a2:1002/1102 ha:900", "a3:1003/1103 ha:900", "a4:1004/1104 ha:900", "host5:1005/1105 ha:900"},
         1},
        {"practice refused: the code's text",
         [](Rig &r) {
             r.lastTradeLine = 1;
             r.session.loginCodes = {{"a1", 20005}};
         },
         0,
         0,
         false,
         0,
         -1,
         "text20005",
         {},
         {"a1:1001/1101 ha:900"},
         1},
        {"refused with a code the table does not know: default text",
         [](Rig &r) {
             r.lastTradeLine = 1;
             // 777 is not in knownCodes, so ErrorText returns the default it was given.
             r.session.loginCodes = {{"a1", 777}};
         },
         0,
         0,
         false,
         0,
         -1,
         TServerLogin::LoginFailedText(),
         {},
         {"a1:1001/1101 ha:900"},
         1},
        {"unknown account type: no login request",
         [](Rig &r) { r.lastTradeLine = 1; },
         2,
         0,
         false,
         0,
         -1,
         TServerLogin::LoginFailedText(),
         {},
         {},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig for each row, since pings, connects and the remembered line would otherwise
        // add up across rows.
        Rig rig;
        if (c.setup)
            c.setup(rig);
        const Outcome o = rig.run(c.userType, c.lineIn);
        EXPECT_EQ(o.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(o.line, c.line);
            EXPECT_EQ(o.server, c.server);
            EXPECT_TRUE(o.error.isEmpty());
        } else {
            EXPECT_EQ(o.error, c.error);
        }
        EXPECT_EQ(rig.pings, c.pings);
        EXPECT_EQ(rig.session.connects, c.connects);
        EXPECT_EQ(rig.session.logins.size(), c.connects.size()); // one login per connect
        EXPECT_EQ(rig.lastTradeLine, c.lastTradeLine);
    }
}

TEST(ServerLogin, NoServerAnswersInThreePasses)
{
    Rig rig;
    const Outcome o = rig.run(0, 0);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "text10002");
    // The automatic test of server 1, then three passes over all five servers.
    EXPECT_EQ(rig.pings.size(), 2 + 3 * 5 * 2);
    // Skips the two pings of the automatic test and compares the first full pass: servers 1 to 5,
    // line A before line B.
    EXPECT_EQ(rig.pings.mid(2, 10),
              QStringList({"a1:1001", "b1:1001", "a2:1002", "b2:1002", "a3:1003", "b3:1003", "a4:1004", "b4:1004",
                           "host5:1005", "host5b:1005"}));
    EXPECT_TRUE(rig.session.connects.isEmpty());
    EXPECT_EQ(rig.lastTradeLine, 0);

    // Without a text in the table the built-in text of 10002 stands.
    rig.session.knownCodes.clear();
    // Uses the same Rig, so its pings are added to the earlier ones; the counts above have to be
    // checked before this run.
    const Outcome live = rig.run(1, 2);
    EXPECT_FALSE(live.ok);
    EXPECT_EQ(live.error, TServerLogin::NoReplyText());
}

TEST(ServerLogin, OneProbePerLineTest)
{
    Rig rig;
    rig.answers = {{"a1", 1}};
    EXPECT_TRUE(rig.run(0, 2).ok); // user's line B silent, then the automatic choice
    // Three pings but two probes: one for b1 alone, one shared by a1 and b1.
    EXPECT_EQ(rig.probesMade, 2);
}

TEST(ServerLogin, DebugSwitchUsesTheConfiguredServer)
{
    Rig rig;
    rig.debugRun = true;
    rig.answers = {{"a1", 1}};
    Outcome o = rig.run(1, 2);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.line, 0);
    EXPECT_EQ(o.server, 1);
    EXPECT_EQ(rig.session.plainConnects, 1);
    EXPECT_TRUE(rig.pings.isEmpty());
    EXPECT_TRUE(rig.session.connects.isEmpty());
    EXPECT_EQ(rig.probesMade, 0);

    // 20003 is a code that sends an ordinary live login on to the next server, so it is the one to
    // show that the debug run stops after a single refusal.
    rig.session.loginCodes = {{"configured", 20003}};
    o = rig.run(1, 0);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "text20003");
    // One login from each of the two runs.
    EXPECT_EQ(rig.session.logins.size(), 2); // no fallback to other servers
    EXPECT_EQ(rig.lastTradeLine, 0);
}

TEST(ServerLogin, ConnectForRegistration)
{
    struct Case
    {
        const char *name;
        bool debugRun;
        std::map<QString, qint64> answers;
        // Makes the session report no connection after a connect call, which is recorded all the
        // same.
        bool connectSucceeds;
        bool ok;
        QStringList connects;
        int plainConnects;
    };
    const Case cases[] = {
        {"faster line of server 1", false, {{"a1", 9}, {"b1", 1}}, true, true, {"b1:1001/1101 hb:900"}, 0},
        {"no line answers: nothing connects", false, {}, true, false, {}, 0},
        {"the connect fails", false, {{"a1", 1}}, false, false, {"a1:1001/1101 ha:900"}, 0},
        {"DEBUG: the configured server, no test", true, {}, true, true, {}, 1},
        {"DEBUG, the connect fails", true, {}, false, false, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.debugRun = c.debugRun;
        rig.answers = c.answers;
        rig.session.connectSucceeds = c.connectSucceeds;
        // A marker text: it must survive a success, which shows that the error is written only on
        // failure.
        QByteArray error = "untouched";
        EXPECT_EQ(rig.login().ConnectForRegistration(error), c.ok);
        // Silent lines and a failed connect end in the same text, that of code 10002.
        EXPECT_EQ(error, c.ok ? QByteArray("untouched") : QByteArray("text10002"));
        EXPECT_EQ(rig.session.connects, c.connects);
        EXPECT_EQ(rig.session.plainConnects, c.plainConnects);
        // Registration stops at the connection; no login request may follow.
        EXPECT_TRUE(rig.session.logins.isEmpty());
        EXPECT_EQ(rig.lastTradeLine, 0); // the registration remembers no line
    }
}
