/*
 * Picks one of a server's two host names by pinging both through a TLineProbe and comparing the
 * times. TTransportProbe does the pings with a trade client of its own, so a test leaves other
 * connections alone. ChooseLine reports a line number, which HostByLine turns back into a host
 * name.
 */
#include "terminal/core/net/linechooser.h"

#include "public/gbktext.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/net/ipclienttrading.h"

QByteArray HostByLine(int Line, const QByteArray &HostA, const QByteArray &HostB)
{
    return Line == tlLineA ? HostA : HostB;
}

TTransportProbe::TTransportProbe(const TClientConfig &Config, int TimeoutMs)
    : m_client(std::make_unique<TIPClientTrading>())
{
    m_client->Timeout = TimeoutMs;
    m_client->Compress = true;
    m_client->SetConnection(Config.Connection({}, 0)); // the host is given to each ping
}

TTransportProbe::~TTransportProbe() = default;

bool TTransportProbe::Ping(const QString &Host, int Port, qint64 &Elapsed)
{
    // The client's Ping leaves Elapsed untouched when it cannot connect.
    Elapsed = 0;
    return m_client->Ping(Host, Port, Elapsed);
}

bool ChooseLine(TLineProbe &Probe, const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line)
{
    Line = tlAuto;
    if (HostA == HostB) {
        Line = tlLineA;
        return true;
    }
    // Both lines are always tested, so that the faster one wins even when A answers.
    qint64 elapsedA = 0;
    qint64 elapsedB = 0;
    const bool answeredA = Probe.Ping(FromGbk(HostA), Port, elapsedA);
    const bool answeredB = Probe.Ping(FromGbk(HostB), Port, elapsedB);
    // Times are compared only when both answered, since a ping that timed out also reports its
    // waiting time.
    if (answeredA && answeredB)
        Line = elapsedA < elapsedB ? tlLineA : tlLineB;
    else if (answeredA)
        Line = tlLineA;
    else if (answeredB)
        Line = tlLineB;
    return Line != tlAuto;
}
