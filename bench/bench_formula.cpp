// libs: vlm_formula
// The formula engine against the same arithmetic written by hand: a MACD over 20,000 bars.
#include "terminal/charts/formula/gs.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

const char *const MacdSource =
    "DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\n"
    "DEA:EMA(DIFF,9);\n"
    "MACD:(DIFF-DEA)*2,COLORSTICK;";

void EngineMacd(benchmark::State &state)
{
    const std::vector<double> close = Prices();
    TGS gs;
    gs.AddValues("close", close.data(), Bars);
    if (!gs.Compile(MacdSource)) {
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

} // namespace

BENCHMARK_MAIN();
