// libs: vlm_windows
// Showing a news article in the article window's view: the markup reduced and laid out. The
// hostile shapes a feed can carry (thousands of missing pictures, tables nested 24 and 3,000
// deep) must cost about what their length costs, and an ordinary article of the same length is
// the yardstick. The feed may be 4 MB; the reduction cuts an article at 256 K characters.
#include "public/textbreaks.h"
#include "terminal/windows/base/articlemarkup.h"
#include "terminal/windows/base/offlinetextbrowser.h"
#include "terminal/windows/base/outsidetextmemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
// gets a zero-width space every 200 characters and a new paragraph every 4,096, so the view lays
// out what it shows first and the rest in steps from its timer. The time is "opened and the
// first screen painted"; the counters give the longest single step of the GUI thread while the
// rest is laid out (stall_ms) and the time until all of it is (rest_ms). Baselines in the same
// run: the run in one paragraph with the zero-width spaces only (OneBlock), and the markup
// unreduced in a text document (its cost grows with the square of the run, so it stops at 64 K).
QString LongRun(int n)
{
    return QStringLiteral("<p>") + QString(n, u'x') + QStringLiteral("</p>");
}

bool LaidOut(const QTextDocument &doc)
{
    const QTextLayout *last = doc.lastBlock().layout();
    return last && last->lineCount() > 0;
}

void ShowLazily(benchmark::State &state, const QString &html, bool reduce)
{
    TOfflineTextBrowser view;
    view.resize(662, 450);
    view.show();
    QApplication::processEvents();
    double stall = 0;
    double rest = 0;
    for (auto _ : state) {
        if (reduce)
            view.ShowArticle(html);
        else
            view.setHtml(html);
        QApplication::processEvents();
        state.PauseTiming();
        QElapsedTimer all;
        all.start();
        while (!LaidOut(*view.document()) && all.elapsed() < 10000) {
            QElapsedTimer step;
            step.start();
            QApplication::processEvents();
            stall = std::max(stall, step.nsecsElapsed() / 1e6);
        }
        rest = std::max(rest, all.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(view.document()->size());
        state.ResumeTiming();
    }
    state.counters["chars"] = double(html.size());
    state.counters["stall_ms"] = stall;
    state.counters["rest_ms"] = rest;
}

void BM_ArticleLongRun(benchmark::State &state)
{
    ShowLazily(state, LongRun(int(state.range(0))), true);
}
BENCHMARK(BM_ArticleLongRun)->Arg(16 * 1024)->Arg(64 * 1024)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

// The run in a table cell: the view lays out a table whole (three passes over its text), so the
// table ends where the run goes on in a new paragraph.
void BM_ArticleLongRunInATable(benchmark::State &state)
{
    ShowLazily(state,
               QStringLiteral("<table><tr><td>") + QString(int(state.range(0)), u'x')
                   + QStringLiteral("</td><td>b</td></tr></table>"),
               true);
}
BENCHMARK(BM_ArticleLongRunInATable)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

void BM_ArticleLongRunBaselineOneBlock(benchmark::State &state)
{
    const QString run(int(state.range(0)), u'x');
    ShowLazily(state, QStringLiteral("<p>") + BreakLongRuns(run, MaxUnbrokenRun, run.size()) + QStringLiteral("</p>"),
               false);
}
BENCHMARK(BM_ArticleLongRunBaselineOneBlock)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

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

// A broadcast mail of one 200,000-character line in the viewer's memo (400 x 220): opened and
// the first screen painted; the counter end_ms is a jump to the end of the mail (the scroll bar
// dragged down), which lays out the paragraphs shown there. Baselines in the same run: the
// line with the zero-width spaces only (one paragraph), and without any break (one pass only:
// it takes seconds).
void ShowMailLine(benchmark::State &state, const QString &shown, bool memoBreaks)
{
    TOutsideTextMemo memo;
    memo.resize(400, 220);
    memo.show();
    QApplication::processEvents();
    double end = 0;
    for (auto _ : state) {
        if (memoBreaks)
            memo.ShowText(shown);
        else
            memo.setPlainText(shown);
        QApplication::processEvents();
        state.PauseTiming();
        QElapsedTimer jump;
        jump.start();
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        QApplication::processEvents();
        end = std::max(end, jump.nsecsElapsed() / 1e6);
        memo.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(memo.document()->blockCount());
    }
    state.counters["end_ms"] = end;
}

const QString &MailLine()
{
    static const QString line(200000, u'y');
    return line;
}

void BM_MailLongLine(benchmark::State &state)
{
    ShowMailLine(state, MailLine(), true);
}
BENCHMARK(BM_MailLongLine)->Unit(benchmark::kMillisecond);

void BM_MailLongLineBaselineOneBlock(benchmark::State &state)
{
    ShowMailLine(state, BreakLongRuns(MailLine(), MaxUnbrokenRun, MailLine().size()), false);
}
BENCHMARK(BM_MailLongLineBaselineOneBlock)->Unit(benchmark::kMillisecond);

void BM_MailLongLineBaselineUnbroken(benchmark::State &state)
{
    ShowMailLine(state, MailLine(), false);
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
