// libs: vlm_core vlm_testsupport
// Request round trip on loopback: SendAndWait against the test peer on 127.0.0.1, which
// answers from its own thread.
#include "bench/benchmain.h"
#include "bench/peerthread.h"
#include "terminal/core/net/ipclienttrading.h"
#include "tests/support/testpeer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void BM_SendAndWait(benchmark::State &state)
{
    const bool packed = state.range(0) != 0;
    const int payloadSize = int(state.range(1));
    // The peer answers from a thread of its own, as a server does: the client's thread does
    // only the client's work, and its waits are real waits.
    quint16 port = 0;
    vlmbench::PeerThread peers([&] {
        auto peer = std::make_shared<vlmtest::TestPeer>();
        if (peer->listen())
            port = peer->port();
        peer->setPacked(packed);
        peer->setTradeHandler(
            [](const vlmtest::TradePacket &rq) { return vlmtest::TradeAnswer::reply(rq.code, rq.payload); });
        return peer;
    });
    if (port == 0) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    TIPClientTrading client;
    client.Compress = packed;
    client.RemoteHost = QStringLiteral("127.0.0.1");
    client.RemotePort = port;
    client.SetActive(true);
    if (!client.Connected()) {
        state.SkipWithError("no connection");
        return;
    }
    const QByteArray payload(payloadSize, 'p');
    std::vector<double> micros;
    micros.reserve(100000);
    quint16 code = 0;
    QByteArray reply;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = client.SendAndWait(5101, payload, code, reply);
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok || reply.size() != payloadSize) {
            state.SkipWithError("request failed");
            return;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) { return micros.empty() ? 0.0 : micros[size_t(p * double(micros.size() - 1))]; };
    state.counters["median_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
}
BENCHMARK(BM_SendAndWait)->Args({0, 64})->Args({1, 64})->Args({1, 4096})->UseRealTime();

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
