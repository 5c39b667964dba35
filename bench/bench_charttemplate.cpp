// libs: vlm_charts
// Opening a chart whose template ("chartind.dat") lists many names: the manager reads the file
// and hands each name to the chart, which skips repeats. Wall time of OpenChart for 20,000 and
// 50,000 names, half of them repeats in other letter case; it grows with the number of names,
// not with its square.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/benchmain.h"
#include "terminal/charts/frame/zkchartxmng.h"

namespace {

void OpenWithLongTemplate(benchmark::State &state)
{
    const int names = int(state.range(0));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("chartind.dat")));
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < names; ++i)
        file.write((i % 2 ? "ind" : "IND") + QByteArray::number(i / 2) + "\r\n");
    file.close();
    for (auto _ : state) {
        TZKChartXMng mng(nullptr, dir.path());
        mng.AddEmptyTab();
        mng.OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
        benchmark::DoNotOptimize(mng.count());
    }
    state.counters["names"] = names;
}

} // namespace

BENCHMARK(OpenWithLongTemplate)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

VLM_BENCHMARK_MAIN(QApplication)
