// libs: vlm_windows
// Showing a news article in the article window's view: the markup reduced and laid out. The
// hostile shapes a feed can carry (thousands of missing pictures, tables nested 24 and 3,000
// deep) must cost about what their length costs, and an ordinary article of the same length is
// the yardstick. The feed may be 4 MB; the reduction cuts an article at 256 K characters.
#include "public/textbreaks.h"
#include "terminal/windows/base/articlemarkup.h"
#include "terminal/windows/base/offlinetextbrowser.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QString Pictures(int n)
{
    return QStringLiteral("<p>before</p>") + QStringLiteral("<img src=\"missing.png\">x").repeated(n)
        + QStringLiteral("<p>after</p>");
}

QString NestedTables(int depth)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + QStringLiteral("deep")
        + QStringLiteral("</td></tr></table>").repeated(depth);
}

QString Paragraphs(int n)
{
    return QStringLiteral("<p>Dollar index edges higher, <b>bonds</b> steady</p>").repeated(n);
}

void ShowIn(benchmark::State &state, const QString &html)
{
    TOfflineTextBrowser view;
    view.resize(662, 450);
    view.show();
    for (auto _ : state) {
        view.ShowArticle(html);
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.document()->size());
    }
    state.counters["chars"] = double(html.size());
}

void BM_ArticleWithMissingPictures(benchmark::State &state)
{
    ShowIn(state, Pictures(int(state.range(0))));
}
BENCHMARK(BM_ArticleWithMissingPictures)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_ArticleWithNestedTables(benchmark::State &state)
{
    ShowIn(state, NestedTables(int(state.range(0))));
}
BENCHMARK(BM_ArticleWithNestedTables)->Arg(8)->Arg(24)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_OrdinaryArticle(benchmark::State &state)
{
    ShowIn(state, Paragraphs(int(state.range(0))));
}
BENCHMARK(BM_OrdinaryArticle)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The reduction alone, on a feed-sized text.
void BM_ReduceFourMegabytes(benchmark::State &state)
{
    const QString html = Paragraphs(4 * 1024 * 1024 / 55);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReduceArticleMarkup(html));
}
BENCHMARK(BM_ReduceFourMegabytes)->Unit(benchmark::kMillisecond);

// A run without a break opportunity (one "word" of N characters). Through the article view it
// gets a zero-width space every 200 characters; the baseline hands the same markup to a text
// document unreduced, as a view without the breaks would lay it out (its cost grows with the
// square of the run, so the baseline stops at 64 K).
QString LongRun(int n)
{
    return QStringLiteral("<p>") + QString(n, u'x') + QStringLiteral("</p>");
}

void BM_ArticleLongRun(benchmark::State &state)
{
    ShowIn(state, LongRun(int(state.range(0))));
}
BENCHMARK(BM_ArticleLongRun)->Arg(16 * 1024)->Arg(64 * 1024)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

void BM_ArticleLongRunBaselineUnbroken(benchmark::State &state)
{
    const QString html = LongRun(int(state.range(0)));
    QTextDocument doc;
    doc.setTextWidth(640);
    for (auto _ : state) {
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_ArticleLongRunBaselineUnbroken)->Arg(16 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

// A broadcast mail of one 200,000-character line in the viewer's memo, with the breaks the
// viewer puts in, and without them (the baseline, one pass only: it takes seconds).
void ShowMailLine(benchmark::State &state, bool broken)
{
    QPlainTextEdit memo;
    memo.setReadOnly(true);
    memo.resize(400, 220);
    memo.show();
    const QString line(200000, u'y');
    for (auto _ : state) {
        memo.setPlainText(broken ? BreakLongRuns(line) : line);
        QApplication::processEvents();
        benchmark::DoNotOptimize(memo.document()->blockCount());
    }
}

void BM_MailLongLine(benchmark::State &state)
{
    ShowMailLine(state, true);
}
BENCHMARK(BM_MailLongLine)->Unit(benchmark::kMillisecond);

void BM_MailLongLineBaselineUnbroken(benchmark::State &state)
{
    ShowMailLine(state, false);
}
BENCHMARK(BM_MailLongLineBaselineUnbroken)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
