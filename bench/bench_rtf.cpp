// libs: vlm_windows
// Showing the agreement text: rich text with many format changes ("\b a\b0 a" repeated), read
// and put into the document of a text view, as the agreement window shows it.
#include "bench/benchmain.h"
#include "terminal/windows/login/rtfreader.h"

#include <QApplication>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

QByteArray ManyFormatChanges(int repeats)
{
    QByteArray rtf = "{\\rtf1";
    for (int i = 0; i < repeats; ++i)
        rtf += "\\b a\\b0 a";
    rtf += "}";
    return rtf;
}

void BM_ShowAgreement(benchmark::State &state)
{
    const QByteArray rtf = ManyFormatChanges(int(state.range(0)));
    QTextEdit view;
    view.resize(600, 400);
    view.show();
    for (auto _ : state) {
        TRtfReader::ToDocument(TRtfReader::Parse(rtf), *view.document());
        QApplication::processEvents();
    }
    state.counters["rtf_bytes"] = double(rtf.size());
}
// 5,400 repeats make a file of about 48 KB; 22,000 about 198 KB.
BENCHMARK(BM_ShowAgreement)->Arg(5400)->Arg(22000)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
