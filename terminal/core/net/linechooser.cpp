#include "terminal/core/net/linechooser.h"

#include "terminal/core/config/clientconfig.h"
#include "terminal/core/net/ipclienttrading.h"

#include <QStringDecoder>

QByteArray HostByLine(int Line, const QByteArray &HostA, const QByteArray &HostB)
{
    return Line == tlLineA ? HostA : HostB;
}

QString GbkText(const QByteArray &Bytes)
{
    QStringDecoder gbk("GBK");
    return gbk.decode(Bytes);
}

TTransportProbe::TTransportProbe(const TClientConfig &Config, int TimeoutMs)
    : m_client(std::make_unique<TIPClientTrading>())
{
    m_client->Timeout = TimeoutMs;
    m_client->Compress = true;
    m_client->FirewallType = Config.ProxyIs;
    m_client->FirewallHost = GbkText(Config.ProxyHost);
    m_client->FirewallPort = Config.ProxyPort;
    m_client->FirewallUser = GbkText(Config.ProxyUser);
    m_client->FirewallPassword = GbkText(Config.ProxyPassword);
}

TTransportProbe::~TTransportProbe() = default;

bool TTransportProbe::Ping(const QString &Host, int Port, qint64 &Elapsed)
{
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
    const bool answeredA = Probe.Ping(GbkText(HostA), Port, elapsedA);
    const bool answeredB = Probe.Ping(GbkText(HostB), Port, elapsedB);
    if (answeredA && answeredB)
        Line = elapsedA < elapsedB ? tlLineA : tlLineB;
    else if (answeredA)
        Line = tlLineA;
    else if (answeredB)
        Line = tlLineB;
    return Line != tlAuto;
}
