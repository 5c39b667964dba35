// libs: vlm_formula
// The formula engine against the same arithmetic written by hand: a MACD over 20,000 bars.
#include "bench/benchmain.h"
#include "terminal/charts/formula/gs.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

const char *const MacdSource =
    "DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\n"
    "DEA:EMA(DIFF,9);\n"
    "MACD:(DIFF-DEA)*2,COLORSTICK;";

void EngineMacd(benchmark::State &state)
{
    const std::vector<double> close = Prices();
    TGS gs;
    Load(gs, "close", close);
    if (gs.BarCount() != Bars || !gs.Compile(MacdSource)) {
        state.SkipWithError("compile failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gs.Run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bars);
}
BENCHMARK(EngineMacd)->Unit(benchmark::kMicrosecond);

// The engine's arithmetic for EMA: R[0] = X[0]; (2X + (b-1)R) / (b+1) below N; then
// (2X + (N-1)R) / (N+1).
void Ema(const std::vector<double> &x, int n, std::vector<double> &r)
{
    r[0] = x[0];
    for (size_t b = 1; b < x.size(); ++b) {
        const double k = b < static_cast<size_t>(n) ? static_cast<double>(b) - 1 : n - 1;
        const double d = b < static_cast<size_t>(n) ? static_cast<double>(b) + 1 : n + 1;
        r[b] = (2 * x[b] + k * r[b - 1]) / d;
    }
}

void HandWrittenMacd(benchmark::State &state)
{
    const std::vector<double> close = Prices();
    std::vector<double> e12(Bars), e26(Bars), diff(Bars), dea(Bars), macd(Bars);
    for (auto _ : state) {
        Ema(close, 12, e12);
        Ema(close, 26, e26);
        for (int b = 0; b < Bars; ++b)
            diff[static_cast<size_t>(b)] = e12[static_cast<size_t>(b)] - e26[static_cast<size_t>(b)];
        Ema(diff, 9, dea);
        for (int b = 0; b < Bars; ++b)
            macd[static_cast<size_t>(b)] = (diff[static_cast<size_t>(b)] - dea[static_cast<size_t>(b)]) * 2;
        benchmark::DoNotOptimize(macd.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bars);
}
BENCHMARK(HandWrittenMacd)->Unit(benchmark::kMicrosecond);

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
                               + (std::string(name) == "BARSLAST" ? "" : "," + std::to_string(state.range(1)))
                               + ")";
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
