#pragma once

#include "terminal/core/net/linechooser.h"

#include <QByteArray>

class TSoftDistribution;

// Account types of the login (TCustomerItem::itype).
enum TAccountType : int { atPractice = 0, atLive = 1 };

// Result codes the login reacts to.
namespace LoginCodes {
inline constexpr int NoReply = 10002;        // no connection or no reply
inline constexpr int UnknownAccount = 20003; // the account does not exist on that server
} // namespace LoginCodes

// One trade server of the distribution (1 ... 5; server 1 has no number in its field names).
struct TTradeServer
{
    QByteArray HostA; // line A
    QByteArray HostB; // line B
    int TradePort = 0;
    int TickPort = 0;
};

TTradeServer TradeServerOf(const TSoftDistribution &Distribution, int Index);

// What the login and the registration need from the trading session. The data module implements
// it over its configuration and TClientTrading; tests put a stand-in behind it.
class TLoginSession
{
public:
    virtual ~TLoginSession() = default;
    // Points the configuration at a server (trade host and port, price port, history host and
    // port) and reconnects the session to it.
    virtual void ConnectTradeServer(const QByteArray &Host, int TradePort, int TickPort, const QByteArray &DataHost,
                                    int DataPort) = 0;
    // Switches the session on with the configuration as it stands (nothing when connected).
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    // Sends the login of the prepared customer; on failure ErrCode holds the server's code, or
    // 10002 when no reply came (left untouched when the customer does not encode).
    virtual bool LoginCustomer(int &ErrCode) = 0;
    // The text table's text of a code, Default when it has none.
    virtual QByteArray ErrorText(int Code, const QByteArray &Default) = 0;
};

// The login's choice of line and server, and its fail-over.
//
// Line numbers are those of TTradeLine. The DEBUG switch logs in on the configuration as loaded,
// without line test or fallback. Otherwise the line is the user's (when its ping answers), the
// one found by the first automatic test of this run (LastTradeLine), the faster line of the
// account type's server, or the first line found by searching servers 1 to 5 (three passes at
// most). Practice accounts use server 1; live accounts server 2 when the distribution names one,
// then servers 3, 4 and 5 while the server answers 20003 (unknown account) or 10002 (no reply).
class TServerLogin final
{
public:
    static constexpr int SearchPasses = 3;
    static constexpr int ServerCount = 5;

    // LastTradeLine: the line of the first successful automatic test, kept by the caller for the
    // whole run and updated here.
    TServerLogin(const TSoftDistribution &Distribution, TLoginSession &Session, TLineProbeFactory Probes, bool DebugRun,
                 int &LastTradeLine);

    // Line in: the user's choice; out: the line used. ServerIndex out: the server used (1 ... 5).
    // The customer (id, password key, account type) must be prepared before.
    bool Login(int UserType, int &Line, int &ServerIndex, QByteArray &ErrMsg);

    // Connects the session to server 1 on its faster line (the configured server with DEBUG).
    // False with the 10002 text when no line answers or the connect fails.
    bool ConnectForRegistration(QByteArray &ErrMsg);

    bool PingHost(const QByteArray &Host, int Port);
    bool ChooseLine(const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line);

    // Texts of the failures (GBK), used when the text table has no entry for the code.
    static QByteArray LoginFailedText();
    static QByteArray NoReplyText();

private:
    int TestOrChooseLine(int UserType, int Line);
    bool SearchLine(int &Line);
    bool LoginOn(int Index, int Line, int &ErrCode);
    bool Fail(int ErrCode, QByteArray &ErrMsg);

    const TSoftDistribution &m_distribution;
    TLoginSession &m_session;
    TLineProbeFactory m_probes;
    bool m_debugRun;
    int &m_lastTradeLine;
};
