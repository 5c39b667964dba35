// libs: vlm_windows vlm_testsupport
// Login plus the nine loading steps on loopback, for an account with 1,000 open positions and
// 200 products: a fresh data module per run (so the line test runs each time), the two lines of
// the server on 127.0.0.1 and 127.0.0.2. The history of 10,000 closed trades is not part of the
// loading; the second benchmark adds the history query by date that follows it. The server's
// replies are packed beforehand (an untimed first run); what is timed is the terminal's side.
//
// BM_LoginToMainWindow/products/positions: what the user waits for from the login to the
// shown main window: login, the nine loading steps, the main window made, shown and painted
// (events processed inside the timed part). The two lines of the server answer from a thread of
// their own, so the CPU time of the benchmark's thread is the terminal's alone
// (counter cpu_ms, median; window_cpu_ms is the main window's part of it).
#include "bench/benchmain.h"
#include "bench/peerthread.h"
#include "bench/quietsession.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/explorerparts.h"
#include "terminal/windows/main/frmexplorer.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/core/test_login_server.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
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
        if (!ok || dm->Bills().Count() != 1000 || dm->Products().Count() != 180
            || (withHistory && dm->Historys().Count() != 10000))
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

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_LoginToMainWindow(benchmark::State &state)
{
    vlmtest::LoginAccount account;
    account.products = int(state.range(0));
    account.forbiddenEvery = 10;
    account.positions = int(state.range(1));
    account.pending = 20;
    const int tradable = account.products - (account.products + account.forbiddenEvery - 1) / account.forbiddenEvery;

    struct Lines
    {
        vlmtest::TestPeer lineA, lineB;
        std::optional<vlmtest::LoginServer> serverA, serverB;
    };
    quint16 port = 0;
    vlmbench::PeerThread peers([&] {
        auto lines = std::make_shared<Lines>();
        if (!vlmtest::listenOnBothLines(lines->lineA, lines->lineB))
            return std::shared_ptr<void>(lines);
        lines->serverA.emplace(lines->lineA, account);
        lines->serverB.emplace(lines->lineB, account);
        // The answers are packed once, in the untimed first run.
        lines->lineA.setKeepFrames(true);
        lines->lineB.setKeepFrames(true);
        port = lines->lineA.port();
        return std::shared_ptr<void>(lines);
    });
    if (port == 0) {
        state.SkipWithError("cannot listen on 127.0.0.1 and 127.0.0.2");
        return;
    }

    vlmtest::ProgramFolder folder;
    TSoftDistribution &d = folder.distribution;
    d.TradeHost = "127.0.0.1";
    d.TradeHostB = "127.0.0.2";
    d.TradePort = port;
    d.TradeHost2.clear();
    d.TradeHost2B.clear();
    // Nothing of the window may reach for another address.
    d.DataHost = d.DataHost2 = "127.0.0.1";
    d.DataPort = 9;
    folder.writeDistribution();

    std::vector<double> cpuMillis, windowCpuMillis;
    // One login up to the painted main window on a fresh data module; the wall milliseconds,
    // or a negative value when it failed.
    auto run = [&]() -> double {
        QString createError;
        std::unique_ptr<TAppDM> dm = TAppDM::Create(folder.setup(), createError);
        if (!dm)
            return -1;
        std::unique_ptr<TfrmExplorer> window;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        int line = 0;
        int server = 0;
        QByteArray error;
        const bool ok = dm->Login("u100", "secret", 0, line, server, error) && dm->LoadSessionData(error);
        const double c1 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (ok) {
            TExplorerEnv env = TExplorerEnv::Standard(*dm);
            env.Session = std::make_unique<vlmbench::QuietSession>(*dm);
            window = std::make_unique<TfrmExplorer>(std::move(env));
            window->resize(1280, 800);
            window->show();
            // The first paint of every shown area.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const double c2 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto t1 = std::chrono::steady_clock::now();
        cpuMillis.push_back((c2 - c0) * 1e3);
        windowCpuMillis.push_back((c2 - c1) * 1e3);
        const auto *positions = ok ? qobject_cast<TZKOrderGridS *>(window->OrderGrid->Widget()) : nullptr;
        const bool complete = ok && dm->Bills().Count() == account.positions && dm->Products().Count() == tradable
            && positions && positions->DataRowCount() == account.positions
            && window->RateGrid->DataRowCount() == tradable;
        window.reset();
        dm.reset();
        if (!complete)
            return -1;
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    if (run() < 0) {
        state.SkipWithError("the login, the loading or the main window failed");
        return;
    }
    cpuMillis.clear();
    windowCpuMillis.clear();

    std::vector<double> millis;
    for (auto _ : state) {
        const double ms = run();
        if (ms < 0) {
            state.SkipWithError("the login, the loading or the main window failed");
            return;
        }
        millis.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["median_ms"] = median(millis);
    state.counters["cpu_ms"] = median(cpuMillis);
    state.counters["window_cpu_ms"] = median(windowCpuMillis);
}
BENCHMARK(BM_LoginToMainWindow)
    ->Args({200, 1000})
    ->Args({2000, 5000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
