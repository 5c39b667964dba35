// libs: vlm_formula
// The formula engine against the same arithmetic written by hand: a MACD over 20,000 bars.
#include "bench/benchmain.h"
#include "terminal/charts/formula/gs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 20000;

std::vector<double> Prices()
{
    std::vector<double> close(Bars);
    for (int i = 0; i < Bars; ++i)
        close[static_cast<size_t>(i)] = 100 + 10 * std::sin(i * 0.01) + (i % 7) * 0.1;
    return close;
}

// Feeds a series in two parts: one call takes at most 19,998 values.
void Load(TGS &gs, const char *name, const std::vector<double> &values)
{
    const int n = static_cast<int>(values.size());
    const int first = n / 2;
    gs.AddValues(name, values.data(), first);
    gs.AddValues(name, values.data() + first, n - first);
}

const char *const MacdSource = "DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\n"
                               "DEA:EMA(DIFF,9);\n"
                               "MACD:(DIFF-DEA)*2,COLORSTICK;";

// An engine loaded with the closes and compiled with the MACD program; nullptr on failure.
std::unique_ptr<TGS> MacdEngine(const std::vector<double> &close)
{
    auto gs = std::make_unique<TGS>();
    Load(*gs, "close", close);
    if (gs->BarCount() != Bars || !gs->Compile(MacdSource))
        return nullptr;
    return gs;
}

void EngineMacd(benchmark::State &state)
{
    const std::vector<double> close = Prices();
    const std::unique_ptr<TGS> gs = MacdEngine(close);
    if (!gs) {
        state.SkipWithError("compile failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs->Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bars);
}
BENCHMARK(EngineMacd)->Unit(benchmark::kMicrosecond);

// The same program over one history reply of 1,489 bars, as a chart runs it on every new bar:
// here the work per statement weighs against the work per bar.
void EngineMacdOneReply(benchmark::State &state)
{
    constexpr int ReplyBars = 1489;
    const std::vector<double> close = Prices();
    TGS gs;
    gs.AddValues("close", close.data(), ReplyBars);
    if (gs.BarCount() != ReplyBars || !gs.Compile(MacdSource)) {
        state.SkipWithError("compile failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs.Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ReplyBars);
}
BENCHMARK(EngineMacdOneReply)->Unit(benchmark::kMicrosecond);

// The same MACD written by hand as tight as plain C++ gets: the three averages and both
// differences in one pass, each average kept in a register. Below its period an average takes
// the engine's start-up form (2X + (b-1)R) / (b+1); from there on R = a*X + (1-a)*R with
// a = 2 / (N+1).
struct PlainMacd
{
    static constexpr int Fast = 12, Slow = 26, Signal = 9;

    static double Start(double x, double r, int b) { return (2 * x + (b - 1) * r) / (b + 1); }

    static void Run(const double *close, double *macd, int n)
    {
        if (n <= 0)
            return;
        constexpr double aFast = 2.0 / (Fast + 1), aSlow = 2.0 / (Slow + 1), aSignal = 2.0 / (Signal + 1);
        constexpr double cFast = 1 - aFast, cSlow = 1 - aSlow, cSignal = 1 - aSignal;
        double fast = close[0], slow = close[0];
        double diff = fast - slow;
        double dea = diff;
        macd[0] = (diff - dea) * 2;
        int b = 1;
        for (; b < n && b < Slow; ++b) {
            fast = b < Fast ? Start(close[b], fast, b) : aFast * close[b] + cFast * fast;
            slow = Start(close[b], slow, b);
            diff = fast - slow;
            dea = b < Signal ? Start(diff, dea, b) : aSignal * diff + cSignal * dea;
            macd[b] = (diff - dea) * 2;
        }
        static_assert(Fast < Slow && Signal < Slow, "the steady loop starts after every start-up");
        for (; b < n; ++b) {
            fast = aFast * close[b] + cFast * fast;
            slow = aSlow * close[b] + cSlow * slow;
            diff = fast - slow;
            dea = aSignal * diff + cSignal * dea;
            macd[b] = (diff - dea) * 2;
        }
    }
};

void HandWrittenMacd(benchmark::State &state)
{
    const std::vector<double> close = Prices();
    std::vector<double> macd(Bars);
    for (auto _ : state) {
        PlainMacd::Run(close.data(), macd.data(), Bars);
        benchmark::DoNotOptimize(macd.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bars);
}
BENCHMARK(HandWrittenMacd)->Unit(benchmark::kMicrosecond);

// The engine and the hand-written MACD taking turns in every iteration, so both see the same
// load on the machine. The time is the engine's; "plain_us" is the hand-written pass and
// "ratio" the engine's time over it. The two results are checked against each other first.
void MacdAgainstPlain(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<double> close = Prices();
    const std::unique_ptr<TGS> gs = MacdEngine(close);
    if (!gs) {
        state.SkipWithError("compile failed");
        return;
    }
    std::vector<double> macd(Bars);
    PlainMacd::Run(close.data(), macd.data(), Bars);
    gs->Run();
    const Tbian *engineMacd = gs->FindSeries("macd");
    for (int b = 0; engineMacd && b < Bars; ++b) {
        const double expected = macd[static_cast<size_t>(b)];
        if (std::fabs(engineMacd->Value(b) - expected) > 1e-9 * std::max(1.0, std::fabs(expected)))
            engineMacd = nullptr;
    }
    if (!engineMacd) {
        state.SkipWithError("the engine and the hand-written MACD disagree");
        return;
    }

    Clock::duration engine{}, plain{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(gs->Run());
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        PlainMacd::Run(close.data(), macd.data(), Bars);
        benchmark::DoNotOptimize(macd.data());
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        engine += t1 - t0;
        plain += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double engineUs = std::chrono::duration<double, std::micro>(engine).count() / iterations;
    const double plainUs = std::chrono::duration<double, std::micro>(plain).count() / iterations;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = plainUs > 0 ? engineUs / plainUs : 0;
    state.SetItemsProcessed(state.iterations() * Bars);
}
BENCHMARK(MacdAgainstPlain)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Compiling the program, for scale.
void CompileMacd(benchmark::State &state)
{
    TGS gs;
    std::vector<std::string> code;
    const std::vector<std::string> lines = {"DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);", "DEA:EMA(DIFF,9);",
                                            "MACD:(DIFF-DEA)*2,COLORSTICK;"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs.Prepare(lines, code));
    }
}
BENCHMARK(CompileMacd)->Unit(benchmark::kMicrosecond);

// One built-in function over n bars (the first argument); the period (the second argument) must
// not change the time of the functions kept as running sums or tracked signals.
void Function(benchmark::State &state, const char *name)
{
    const int bars = static_cast<int>(state.range(0));
    std::vector<double> close = Prices();
    close.resize(static_cast<size_t>(bars));
    std::vector<double> open(close.size());
    for (size_t i = 0; i < open.size(); ++i)
        open[i] = close[i] + ((i * 7919) % 13 < 6 ? 0.5 : -0.5);
    TGS gs;
    Load(gs, "close", close);
    Load(gs, "open", open);
    const std::string source = std::string("X:=") + name + "(" + (std::string(name) == "BARSLAST" ? "C>O" : "C")
        + (std::string(name) == "BARSLAST" ? "" : "," + std::to_string(state.range(1))) + ")";
    if (gs.BarCount() != bars || !gs.Compile(source)) {
        state.SkipWithError("no bars or compile failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs.Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bars);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Args({5000, 10})->Args({20000, 10})->Args({20000, 1000})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Function, MA, "MA")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, EMA, "EMA")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, SUM, "SUM")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, COUNT, "COUNT")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, HHV, "HHV")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, BARSLAST, "BARSLAST")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, WMA, "WMA")->Apply(Sizes);
BENCHMARK_CAPTURE(Function, STD, "STD")->Args({20000, 10})->Unit(benchmark::kMicrosecond);

// Programs that once grew faster than the bars or the lines, each at 20,000 bars: a SUMBARS
// whose threshold is never reached, STD over a long window, a logical and of two tests, and
// the compile of a program of n lines.
void Program(benchmark::State &state, const char *source)
{
    const int bars = static_cast<int>(state.range(0));
    std::vector<double> close = Prices();
    close.resize(static_cast<size_t>(bars));
    std::vector<double> open(close.size());
    for (size_t i = 0; i < open.size(); ++i)
        open[i] = close[i] + ((i * 7919) % 13 < 6 ? 0.5 : -0.5);
    TGS gs;
    Load(gs, "close", close);
    Load(gs, "open", open);
    if (gs.BarCount() != bars || !gs.Compile(source)) {
        state.SkipWithError("no bars or compile failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs.Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bars);
}

void BarCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Program, SumBarsUnreached, "X:=SUMBARS(C,1000000000000);")->Apply(BarCounts);
BENCHMARK_CAPTURE(Program, Std5000, "X:=STD(C,5000);")->Apply(BarCounts);
BENCHMARK_CAPTURE(Program, AndOfTests, "X:=C>O & C>REF(C,1);")->Apply(BarCounts);
BENCHMARK_CAPTURE(Program, And, "X:=C&O;")->Apply(BarCounts);
BENCHMARK_CAPTURE(Program, Plus, "X:=C+O;")->Apply(BarCounts);

// Compile of a program of n lines, each a different small indicator line.
void CompileLines(benchmark::State &state)
{
    TGS gs;
    std::vector<std::string> lines;
    for (int64_t i = 0; i < state.range(0); ++i)
        lines.push_back("A" + std::to_string(i) + ":=MA(C," + std::to_string(i % 50 + 2) + ")+(C-O)*"
                        + std::to_string(i) + ";");
    std::vector<std::string> code;
    for (auto _ : state) {
        code.clear();
        benchmark::DoNotOptimize(gs.Prepare(lines, code));
    }
}
BENCHMARK(CompileLines)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
