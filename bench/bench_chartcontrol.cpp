// libs: vlm_charts
// The chart control at 1600 x 900 with 1,489 bars in three panes (a moving average over the
// price pane and two indicators of their own; argument 1: five indicators in four panes): a full
// redraw, a live tick (replace the last close; evaluated and redrawn per tick as the baseline,
// or gathered for the frame), the work of one frame, and beside them a bare QPainter frame drawing
// about the same shapes (candles, three lines, grid, axis texts, tab strip, board), so the
// cost of the control's own arithmetic shows as the ratio of the two. The frame's evaluation
// is measured both ways: newest values only and over all bars.
#include "bench/benchmain.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Bars = 1489;
constexpr int Width = 1600;
constexpr int Height = 900;

double Mid(int b)
{
    return 100 + 10 * std::sin(b * 0.02) + (b % 7) * 0.3;
}

struct Chart
{
    QWidget host;
    TGP *gp = nullptr;
    TIndicators defs;

    // Five indicators: two more over the price pane and in a pane of its own.
    explicit Chart(bool fiveIndicators = false)
    {
        host.resize(Width, Height);
        gp = new TGP(&host);
        gp->setGeometry(0, 0, Width, Height);
        host.show();
        defs.AddFromText("MA", "TECHWIN:=0;\r\nMA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);\r\n");
        defs.AddFromText("OSC", "TECHWIN:=1;\r\nDIF:MA(CLOSE,12)-MA(CLOSE,26);\r\nDEA:MA(DIF,9);\r\n");
        defs.AddFromText("MOM", "TECHWIN:=1;\r\nM:CLOSE-REF(CLOSE,10);\r\n");
        defs.AddFromText("EMA", "TECHWIN:=0;\r\nE12:EMA(CLOSE,12);\r\n");
        defs.AddFromText("KDJ",
                         "TECHWIN:=1;\r\nRSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\r\n"
                         "K:SMA(RSV,3,1);\r\nD:SMA(K,3,1);\r\n");
        gp->SetIndicators(&defs);
        gp->SetShowTab(true);
        gp->SetShowBoard(true);
        for (const char *name : {"MA", "OSC", "MOM"})
            gp->AddIndicator(name, false);
        if (fiveIndicators) {
            // AddIndicator stops at four panes; the template path takes the list as it is.
            gp->SetShownIndicators({"MA", "OSC", "MOM", "EMA", "KDJ"});
        }
        gp->RebuildPanes();
        std::vector<double> date(Bars), time(Bars), open(Bars), high(Bars), low(Bars), close(Bars);
        for (int b = 0; b < Bars; ++b) {
            date[size_t(b)] = 20200101 + b % 28;
            time[size_t(b)] = 930;
            open[size_t(b)] = Mid(b) - 0.5 + (b % 3) * 0.4;
            close[size_t(b)] = Mid(b) + 0.5 - (b % 5) * 0.3;
            high[size_t(b)] = Mid(b) + 2;
            low[size_t(b)] = Mid(b) - 2;
        }
        gp->LoadSeries("date", date.data(), Bars, false);
        gp->LoadSeries("time", time.data(), Bars, false);
        gp->LoadSeries("open", open.data(), Bars, false);
        gp->LoadSeries("high", high.data(), Bars, false);
        gp->LoadSeries("low", low.data(), Bars, false);
        gp->LoadSeries("close", close.data(), Bars, true);
    }
};

void FullRedraw(benchmark::State &state)
{
    Chart chart;
    for (auto _ : state)
        chart.gp->DrawChart();
    state.counters["panes"] = chart.gp->TechWindows();
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

// A live tick as it was handled before the frame pace: the panes evaluated and the chart redrawn
// for every tick (the baseline of the two below).
void LiveTickBaselineEveryTick(benchmark::State &state)
{
    Chart chart(state.range(0) != 0);
    int n = 0;
    for (auto _ : state) {
        chart.gp->UpdateSeries("close", false, Mid(Bars) + (++n % 10) * 0.01, true);
        chart.gp->FlushLive();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LiveTickBaselineEveryTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A live tick of a price stream: the last bar's values changed at once, the evaluation and the
// redraw gathered for the next frame (no event loop runs here, so no frame comes: this is the
// cost outside the per-frame work). Goal: at least 50,000 ticks a second.
void LiveTickOutsideFrame(benchmark::State &state)
{
    Chart chart(state.range(0) != 0);
    int n = 0;
    for (auto _ : state) {
        chart.gp->UpdateSeries("high", false, Mid(Bars) + 2, false);
        chart.gp->UpdateSeries("low", false, Mid(Bars) - 2, false);
        chart.gp->UpdateSeries("close", false, Mid(Bars) + (++n % 10) * 0.01, true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LiveTickOutsideFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The work of one frame after a stream of ticks that moved only the newest bar: every pane's
// newest values brought up to date (these programs all allow it), one redraw. Goal: at most
// 5 ms at 1,489 bars with five indicators.
void LiveFrame(benchmark::State &state)
{
    Chart chart(state.range(0) != 0);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 100; ++k)
            chart.gp->UpdateSeries("close", false, Mid(Bars) + (++n % 10) * 0.01, true);
        state.ResumeTiming();
        chart.gp->FlushLive();
    }
    state.counters["panes"] = chart.gp->TechWindows();
}
BENCHMARK(LiveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frame with every pane evaluated over all bars, as before the newest-bar path (the
// baseline of LiveFrame).
void LiveFrameBaselineWholeEvaluation(benchmark::State &state)
{
    Chart chart(state.range(0) != 0);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 100; ++k)
            chart.gp->UpdateSeries("close", false, Mid(Bars) + (++n % 10) * 0.01, false);
        state.ResumeTiming();
        for (int i = 0; i < chart.gp->TechWindows(); ++i)
            chart.gp->PaneEngine(i).Run();
        chart.gp->DrawChart();
    }
    state.counters["panes"] = chart.gp->TechWindows();
}
BENCHMARK(LiveFrameBaselineWholeEvaluation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The evaluation part of a frame alone, five indicators: after a tick that moved the newest bar,
// every pane over all bars (argument 0, the baseline) or only the newest values (argument 1).
void FrameEvaluation(benchmark::State &state)
{
    Chart chart(true);
    const bool newestOnly = state.range(0) != 0;
    int n = 0;
    int whole = 0;
    for (auto _ : state) {
        chart.gp->UpdateSeries("close", false, Mid(Bars) + (++n % 10) * 0.01, false);
        for (int i = 0; i < chart.gp->TechWindows(); ++i) {
            TGS &gs = chart.gp->PaneEngine(i);
            if (!newestOnly || !gs.RunLastBar()) {
                gs.Run();
                ++whole;
            }
        }
    }
    state.counters["whole_runs_per_frame"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FrameEvaluation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// About what the control draws, straight through one QPainter: backgrounds, a frame, grid and
// axis texts per pane, 299 candles and two averages in the price pane, a line in each
// indicator pane, date labels, the tab strip and the board's texts and boxes.
void BarePainter(benchmark::State &state)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    const int plot = Width - 200;
    const int visible = (plot - 55 - 50) / 5;
    const int heights[3] = {441, 220, 221};
    std::vector<QPoint> line(static_cast<size_t>(visible));
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(0, 0, Width, Height, Qt::black);
        int top = 0;
        for (int pane = 0; pane < 3; ++pane) {
            const int h = heights[pane];
            p.setPen(QColor(128, 0, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(0, top, plot - 55, h - 1);
            p.setPen(QPen(QColor(128, 0, 0), 1, Qt::DotLine));
            for (int g = 1; g < 8; ++g)
                p.drawLine(0, top + g * h / 8, plot - 55, top + g * h / 8);
            p.setPen(Qt::white);
            for (int g = 0; g < 8; ++g)
                p.drawText(plot - 50, top + g * h / 8 + 12, QString::number(100.0 + g, 'f', 2));
            p.drawText(4, top + 12, QStringLiteral("MA5:101.25 MA10:100.75"));
            for (int series = 0; series < (pane == 0 ? 2 : 1); ++series) {
                for (int i = 0; i < visible; ++i)
                    line[size_t(i)] = QPoint(i * 5 + 2, top + 20 + int((Mid(i + series * 3) - 85) * (h - 40) / 30));
                p.setPen(series ? Qt::yellow : Qt::white);
                p.drawPolyline(line.data(), int(line.size()));
            }
            if (pane == 0) {
                for (int i = 0; i < visible; ++i) {
                    const int y = top + 20 + int((Mid(i) - 85) * 13);
                    p.setPen(i % 2 ? Qt::red : Qt::cyan);
                    p.drawLine(i * 5 + 2, y - 15, i * 5 + 2, y + 15);
                    p.fillRect(i * 5, y - 6, 4, 12, i % 2 ? Qt::red : Qt::cyan);
                }
            }
            top += h;
        }
        p.setPen(Qt::white);
        for (int d = 0; d < 12; ++d)
            p.drawText(d * 110, Height - 22, QStringLiteral("2020/01/%1").arg(d + 1));
        p.fillRect(0, Height - 18, plot, 18, QColor(60, 60, 60));
        for (int t = 0; t < 13; ++t) {
            p.drawText(t * 40 + 4, Height - 5, QStringLiteral("BOLL"));
            p.drawLine(t * 40 + 38, Height - 18, t * 40 + 38, Height);
        }
        p.fillRect(plot, 0, 200, Height, Qt::black);
        p.setBrush(Qt::gray);
        p.drawRoundedRect(plot + 40, 40, 150, 20, 5, 5);
        p.drawRoundedRect(plot + 40, 70, 150, 20, 5, 5);
        for (int row = 0; row < 12; ++row)
            p.drawText(plot + 2, 100 + row * 20, QStringLiteral("开盘: 101.25"));
    }
}
BENCHMARK(BarePainter)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
