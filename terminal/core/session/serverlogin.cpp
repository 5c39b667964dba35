/*
 * Signs a customer in by first settling on a line and then trying trade servers until one accepts
 * the login. Login asks TestOrChooseLine for a line, turns to SearchLine when that yields none,
 * and hands the line to LoginOn, which points the session at a server before sending the login.
 * The error code of the last attempt decides whether another server is tried and which text Fail
 * returns. A line found by TestOrChooseLine's automatic test is stored in the caller's variable,
 * so later automatic choices skip the probing. ConnectForRegistration uses server 1 only and sends
 * no login.
 */
#include "terminal/core/session/serverlogin.h"

#include "public/gbktext.h"
#include "public/softdistribution.h"

namespace {

QByteArray gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// Any code other than these two counts as the server's final answer: Login stops there and reports
// it.
bool triesNextServer(int errCode)
{
    return errCode == LoginCodes::UnknownAccount || errCode == LoginCodes::NoReply;
}

// Servers 3 and 4 are tried when they have a line A host, server 5 only when its host is longer
// than 4 characters.
bool hasFailOverHost(const TTradeServer &server, int index)
{
    return index == 5 ? server.HostA.size() > 4 : !server.HostA.isEmpty();
}

// Creates the real probe at the first ping, so that a choice between equal hosts opens nothing.
class LazyProbe final : public TLineProbe
{
public:
    // Keeps a reference to the factory, so the factory must outlive the probe. Both users below
    // pass the member m_probes to a local LazyProbe.
    explicit LazyProbe(const TLineProbeFactory &factory) : m_factory(factory) {}
    bool Ping(const QString &host, int port, qint64 &elapsed) override
    {
        if (!m_probe)
            m_probe = m_factory();
        return m_probe->Ping(host, port, elapsed);
    }

private:
    const TLineProbeFactory &m_factory;
    std::unique_ptr<TLineProbe> m_probe;
};

} // namespace

TTradeServer TradeServerOf(const TSoftDistribution &D, int Index)
{
    // An index outside 1 to 5 gives empty hosts and zero ports instead of an error.
    switch (Index) {
    case 1: return {D.TradeHost, D.TradeHostB, D.TradePort, D.TickPort};
    case 2: return {D.TradeHost2, D.TradeHost2B, D.TradePort2, D.TickPort2};
    case 3: return {D.TradeHost3, D.TradeHost3B, D.TradePort3, D.TickPort3};
    case 4: return {D.TradeHost4, D.TradeHost4B, D.TradePort4, D.TickPort4};
    case 5: return {D.TradeHost5, D.TradeHost5B, D.TradePort5, D.TickPort5};
    default: return {};
    }
}

TServerLogin::TServerLogin(const TSoftDistribution &Distribution, TLoginSession &Session, TLineProbeFactory Probes,
                           bool DebugRun, int &LastTradeLine)
    : m_distribution(Distribution)
    , m_session(Session)
    , m_probes(std::move(Probes))
    , m_debugRun(DebugRun)
    , m_lastTradeLine(LastTradeLine)
{
}

QByteArray TServerLogin::LoginFailedText()
{
    return gbk("帐号或密码错误，登录失败.");
}

QByteArray TServerLogin::NoReplyText()
{
    return gbk("网络连接无效或操作超时网络连接无效或操作超时");
}

bool TServerLogin::PingHost(const QByteArray &Host, int Port)
{
    // Only whether the host answered matters here; the measured time is dropped.
    LazyProbe probe(m_probes);
    qint64 elapsed = 0;
    return probe.Ping(FromGbk(Host), Port, elapsed);
}

bool TServerLogin::ChooseLine(const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line)
{
    LazyProbe probe(m_probes);
    // The leading :: is needed: without it the lookup finds this member first, which takes no
    // probe, and the call does not compile.
    return ::ChooseLine(probe, HostA, HostB, Port, Line);
}

bool TServerLogin::Login(int UserType, int &Line, int &ServerIndex, QByteArray &ErrMsg)
{
    int errCode = 0;
    if (m_debugRun) {
        m_session.Connect();
        if (!m_session.LoginCustomer(errCode))
            return Fail(errCode, ErrMsg);
        Line = tlAuto;
        ServerIndex = 1;
        return true;
    }

    int line = TestOrChooseLine(UserType, Line);
    // SearchLine can succeed and still leave line at tlAuto, so the code below must not assume a
    // definite line.
    if (line == tlAuto && !SearchLine(line)) {
        ErrMsg = m_session.ErrorText(LoginCodes::NoReply, NoReplyText());
        return false;
    }

    if (UserType != atPractice && UserType != atLive) {
        ErrMsg = LoginFailedText();
        return false;
    }

    // A live account also lands on server 1 when the second host is empty or only blanks.
    if (UserType == atPractice || m_distribution.TradeHost2.trimmed().isEmpty()) {
        if (!LoginOn(1, line, errCode))
            return Fail(errCode, ErrMsg);
        Line = line;
        ServerIndex = 1;
        return true;
    }

    // Server 2 is tried unconditionally, the later ones only after a code that allows it. Example:
    // server 2 answers 20003, server 3 has no line A host and is skipped with 20003 kept, so
    // server 4 is still tried. If errCode is still 0 after server 2, because the customer did not
    // encode, the loop ends at once.
    for (int index = 2; index <= ServerCount; ++index) {
        if (index > 2) {
            if (!triesNextServer(errCode))
                break;
            if (!hasFailOverHost(TradeServerOf(m_distribution, index), index))
                continue; // a skipped server keeps the last code
        }
        if (LoginOn(index, line, errCode)) {
            Line = line;
            ServerIndex = index;
            return true;
        }
    }
    return Fail(errCode, ErrMsg);
}

int TServerLogin::TestOrChooseLine(int UserType, int Line)
{
    const TTradeServer server1 = TradeServerOf(m_distribution, 1);
    const TTradeServer server2 = TradeServerOf(m_distribution, 2);
    const bool hasServer2 = !m_distribution.TradeHost2.isEmpty();

    int line = Line;
    // Line is a copy of the user's choice; Login writes the caller's value only on success. A
    // chosen line that does not answer falls back to the automatic choice.
    if (line != tlAuto) {
        bool answered = false;
        if (UserType == atPractice)
            answered = PingHost(HostByLine(line, server1.HostA, server1.HostB), server1.TradePort);
        else if (hasServer2)
            answered = PingHost(HostByLine(line, server2.HostA, server2.HostB), server2.TradePort);
        else
            answered = true; // nothing to test the line against
        if (!answered)
            line = tlAuto;
    }
    if (line != tlAuto)
        return line;

    // The remembered line is returned without a new ping.
    if (m_lastTradeLine != tlAuto)
        return m_lastTradeLine;
    bool chosen = false;
    if (UserType == atPractice)
        chosen = ChooseLine(server1.HostA, server1.HostB, server1.TradePort, line);
    else if (hasServer2)
        chosen = ChooseLine(server2.HostA, server2.HostB, server2.TradePort, line);
    // Only a successful test is remembered, so a failed one is repeated at the next login. A line
    // found by SearchLine is not stored here.
    if (chosen)
        m_lastTradeLine = line;
    return line;
}

bool TServerLogin::SearchLine(int &Line)
{
    // Returns false only after 3 x 5 = 15 failed choices. A second pass is reached only when
    // servers 2 to 5 all have a line A host, since the first one without it ends the search with
    // true.
    for (int pass = 0; pass < SearchPasses; ++pass) {
        for (int index = 1; index <= ServerCount; ++index) {
            const TTradeServer server = TradeServerOf(m_distribution, index);
            if (index > 1 && server.HostA.isEmpty()) {
                // The distribution names no more servers: the login goes on without a line.
                Line = tlAuto;
                return true;
            }
            if (ChooseLine(server.HostA, server.HostB, server.TradePort, Line))
                return true;
        }
    }
    Line = tlAuto;
    return false;
}

bool TServerLogin::LoginOn(int Index, int Line, int &ErrCode)
{
    const TTradeServer server = TradeServerOf(m_distribution, Index);
    // The session must be pointed at the server before the login is sent. The history host follows
    // the same line as the trade host, while its port is the same for both lines.
    m_session.ConnectTradeServer(HostByLine(Line, server.HostA, server.HostB), server.TradePort, server.TickPort,
                                 HostByLine(Line, m_distribution.DataHost, m_distribution.DataHost2),
                                 m_distribution.DataPort);
    return m_session.LoginCustomer(ErrCode);
}

bool TServerLogin::Fail(int ErrCode, QByteArray &ErrMsg)
{
    ErrMsg = m_session.ErrorText(ErrCode, LoginFailedText());
    return false;
}

bool TServerLogin::ConnectForRegistration(QByteArray &ErrMsg)
{
    if (m_debugRun) {
        m_session.Connect();
    } else {
        const TTradeServer server1 = TradeServerOf(m_distribution, 1);
        // The line is chosen afresh: the remembered one is neither used nor updated.
        int line = tlAuto;
        if (!ChooseLine(server1.HostA, server1.HostB, server1.TradePort, line)) {
            ErrMsg = m_session.ErrorText(LoginCodes::NoReply, NoReplyText());
            return false;
        }
        m_session.ConnectTradeServer(
            HostByLine(line, server1.HostA, server1.HostB), server1.TradePort, server1.TickPort,
            HostByLine(line, m_distribution.DataHost, m_distribution.DataHost2), m_distribution.DataPort);
    }
    // Neither connect call returns a result, so this check is what detects a failed connection in
    // both branches.
    if (!m_session.Connected()) {
        ErrMsg = m_session.ErrorText(LoginCodes::NoReply, NoReplyText());
        return false;
    }
    return true;
}
