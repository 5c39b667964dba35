// libs: vlm_core vlm_testsupport
// Login plus the nine loading steps on loopback, for an account with 1,000 open positions and
// 200 products: a fresh data module per run (so the line test runs each time), the two lines of
// the server on 127.0.0.1 and 127.0.0.2. The history of 10,000 closed trades is not part of the
// loading; the second benchmark adds the history query by date that follows it. The server's
// replies are packed beforehand (an untimed first run); what is timed is the terminal's side.
#include "bench/benchmain.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/core/test_login_server.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

void BM_LoginAndLoad(benchmark::State &state)
{
    const bool withHistory = state.range(0) != 0;
    vlmtest::TestPeer lineA;
    vlmtest::TestPeer lineB;
    if (!vlmtest::listenOnBothLines(lineA, lineB)) {
        state.SkipWithError("cannot listen on 127.0.0.1 and 127.0.0.2");
        return;
    }
    vlmtest::LoginAccount account;
    account.products = 200;
    account.forbiddenEvery = 10;
    account.positions = 1000;
    account.pending = 20;
    account.history = 10000;
    vlmtest::LoginServer serverA(lineA, account);
    vlmtest::LoginServer serverB(lineB, account);

    vlmtest::ProgramFolder folder;
    TSoftDistribution &d = folder.distribution;
    d.TradeHost = "127.0.0.1";
    d.TradeHostB = "127.0.0.2";
    d.TradePort = lineA.port();
    d.TradeHost2.clear();
    d.TradeHost2B.clear();
    folder.writeDistribution();

    // The peers keep the packed form of their answers: an untimed first run prepares them, so
    // the server's packing is not counted as the terminal's time.
    lineA.setKeepFrames(true);
    lineB.setKeepFrames(true);
    // One login and loading on a fresh data module; the milliseconds taken, or a negative value
    // when it failed.
    std::vector<double> cpuMillis;
    auto run = [&]() -> double {
        QString createError;
        std::unique_ptr<TAppDM> dm = TAppDM::Create(folder.setup(), createError);
        if (!dm)
            return -1;
        const auto t0 = std::chrono::steady_clock::now();
        timespec c0{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        int line = 0;
        int server = 0;
        QByteArray error;
        bool ok = dm->Login("u100", "secret", 0, line, server, error) && dm->LoadSessionData(error);
        if (ok && withHistory)
            ok = dm->Trading().QueryHistoryByDate("u100", 3, 0, 1e6, dm->Historys());
        const auto t1 = std::chrono::steady_clock::now();
        timespec c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        cpuMillis.push_back(double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) * 1e-6);
        if (!ok || dm->Bills().Count() != 1000 || dm->Products().Count() != 180 ||
            (withHistory && dm->Historys().Count() != 10000))
            return -1;
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    if (run() < 0) {
        state.SkipWithError("the login or the loading failed");
        return;
    }

    std::vector<double> millis;
    for (auto _ : state) {
        const double ms = run();
        if (ms < 0) {
            state.SkipWithError("the login or the loading failed");
            return;
        }
        millis.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis.empty() ? 0.0 : millis[millis.size() / 2];
    // The CPU time of this thread (terminal and in-process peer together, system time included):
    // what the loading costs when other programs share the core.
    std::sort(cpuMillis.begin(), cpuMillis.end());
    state.counters["median_cpu_ms"] = cpuMillis.empty() ? 0.0 : cpuMillis[cpuMillis.size() / 2];
}
BENCHMARK(BM_LoginAndLoad)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
