#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TClientConfig;
class TIPClientTrading;

// Network lines of a trade server: every server is reachable under two host names (line A and
// line B, one per carrier network). 0 means that no line is chosen (automatic).
enum TTradeLine : int { tlAuto = 0, tlLineA = 1, tlLineB = 2 };

// The host of a line: line 1 takes line A, every other value (2, and 0 as well) line B.
QByteArray HostByLine(int Line, const QByteArray &HostA, const QByteArray &HostB);

// One line test: a ping request on the trade port. The login and the registration reach the
// network only through this, so the choice of line and server can be exercised without sockets.
class TLineProbe
{
public:
    virtual ~TLineProbe() = default;
    // True when Host:Port answered the ping; Elapsed is the milliseconds of the exchange.
    virtual bool Ping(const QString &Host, int Port, qint64 &Elapsed) = 0;
};

// A fresh probe for one line test (one PingHost, or both pings of one ChooseLine).
using TLineProbeFactory = std::function<std::unique_ptr<TLineProbe>()>;

// The real probe: a temporary trade transport with a 1000 ms reply wait, packing on and the
// proxy of the configuration, used for every ping of one line test and freed with the probe.
class TTransportProbe final : public TLineProbe
{
public:
    static constexpr int DefaultTimeoutMs = 1000;

    explicit TTransportProbe(const TClientConfig &Config, int TimeoutMs = DefaultTimeoutMs);
    ~TTransportProbe() override;
    TTransportProbe(const TTransportProbe &) = delete;
    TTransportProbe &operator=(const TTransportProbe &) = delete;

    bool Ping(const QString &Host, int Port, qint64 &Elapsed) override;

private:
    std::unique_ptr<TIPClientTrading> m_client;
};

// The faster of the two lines of a server:
//   - equal host names (exact comparison, also when both are empty): line 1 without a test;
//   - otherwise both hosts are pinged in turn, A first; both answered: line 1 when A was strictly
//     faster, else line 2 (a tie goes to line B); only A: 1; only B: 2; neither: False, Line 0.
bool ChooseLine(TLineProbe &Probe, const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line);
