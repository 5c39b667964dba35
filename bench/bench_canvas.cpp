// libs: vlm_canvas
// A price pane of 1,489 bars (one history reply) with candles and three lines at 1600 x 900:
// the whole pane drawing (layout, value range, axes, title, legends, date axis, cross-hair,
// candles with their marks, lines) against a bare QPainter frame of the same candles and lines.
#include "bench/benchmain.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/formula/gs.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 1489;
constexpr int Width = 1600;
constexpr int Height = 900;

struct Prices {
    std::vector<double> Date, Time, Open, High, Low, Close;
    std::vector<std::vector<double>> Lines;  // three moving averages of the close
};

Prices MakePrices()
{
    Prices p;
    double last = 100;
    for (int i = 0; i < Bars; ++i) {
        const double open = last;
        const double close = 100 + 10 * std::sin(i * 0.02) + 3 * std::sin(i * 0.31);
        p.Date.push_back(20190101 + (i / 28) % 12 * 100 + i % 28);
        p.Time.push_back(930);
        p.Open.push_back(open);
        p.Close.push_back(close);
        p.High.push_back(std::max(open, close) + 0.8 + (i % 5) * 0.1);
        p.Low.push_back(std::min(open, close) - 0.7 - (i % 3) * 0.1);
        last = close;
    }
    for (int n : {5, 10, 20}) {
        std::vector<double> ma(Bars);
        double sum = 0;
        for (int i = 0; i < Bars; ++i) {
            sum += p.Close[size_t(i)];
            if (i >= n)
                sum -= p.Close[size_t(i - n)];
            ma[size_t(i)] = sum / std::min(i + 1, n);
        }
        p.Lines.push_back(ma);
    }
    return p;
}

void LoadEngine(TGS &gs, const Prices &p)
{
    gs.AddValues("date", p.Date.data(), Bars);
    gs.AddValues("time", p.Time.data(), Bars);
    gs.AddValues("open", p.Open.data(), Bars);
    gs.AddValues("high", p.High.data(), Bars);
    gs.AddValues("low", p.Low.data(), Bars);
    gs.AddValues("close", p.Close.data(), Bars);
    const char *names[] = {"ma5", "ma10", "ma20"};
    const char *colours[] = {"colorwhite", "coloryellow", "colormagenta"};
    for (int k = 0; k < 3; ++k) {
        gs.NewSeries(names[k], Bars)->SetValues(p.Lines[size_t(k)].data(), Bars);
        gs.AddOutput(std::string("syline=") + names[k] + "::" + colours[k] + ",");
    }
    // The main pane of a chart as the chart control sets it up.
    gs.Display().MainPane = true;
    gs.SetDisplay(true, true, false, true);
    gs.Display().ShowBar3d = true;
    gs.Display().ShowHighLow = true;
    gs.Display().ShowCursor = true;
    gs.SetPeriod(wsDay);
    gs.SetTitle("Bench");
}

void DrawPaneFrame(benchmark::State &state, bool highDetail)
{
    const Prices p = MakePrices();
    TGS gs;
    LoadEngine(gs, p);
    gs.Display().HighDetail = highDetail;
    PanePainter painter(gs);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        ImageCanvas canvas(image);
        canvas.SetBrush(0x000000);
        canvas.FillRect(0, 0, Width, Height);
        gs.Layout().PlotRect = {0, 0, 0, 0};
        painter.DrawPane(canvas, 0, 1.0, 800, 400);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars"] = gs.Layout().DrawnSpacing > 0 ? Bars : 0;
}

void DrawPane(benchmark::State &state)
{
    DrawPaneFrame(state, false);
}

void DrawPaneAntiAliased(benchmark::State &state)
{
    DrawPaneFrame(state, true);
}

// The same candles and lines with QPainter calls and no layout: the floor of any pane drawing.
void BareQPainterFrame(benchmark::State &state)
{
    const Prices p = MakePrices();
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < Bars; ++i) {
        lo = std::min(lo, p.Low[size_t(i)]);
        hi = std::max(hi, p.High[size_t(i)]);
    }
    const int top = 14;
    const int bottom = 18;
    const double k = double(Height - top - bottom) / (hi - lo);
    const auto row = [&](double v) { return Height - (int((v - lo) * k) + bottom); };
    const QColor colours[] = {Qt::white, Qt::yellow, Qt::magenta};
    QImage image(Width, Height, QImage::Format_RGB32);
    std::vector<QPoint> line(Bars);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        for (int i = 0; i < Bars; ++i) {
            const bool up = p.Close[size_t(i)] > p.Open[size_t(i)];
            painter.setPen(up ? QColor(255, 0, 0) : QColor(0, 201, 0));
            painter.drawLine(i, row(p.High[size_t(i)]), i, row(p.Low[size_t(i)]));
            const int yo = row(p.Open[size_t(i)]);
            const int yc = row(p.Close[size_t(i)]);
            painter.fillRect(QRect(i, std::min(yo, yc), 1, std::abs(yc - yo) + 1), up ? Qt::black : QColor(0, 201, 0));
        }
        for (int k2 = 0; k2 < 3; ++k2) {
            for (int i = 0; i < Bars; ++i)
                line[size_t(i)] = QPoint(i, row(p.Lines[size_t(k2)][size_t(i)]));
            painter.setPen(colours[k2]);
            painter.drawPolyline(line.data(), Bars);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(DrawPane)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawPaneAntiAliased)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareQPainterFrame)->Unit(benchmark::kMicrosecond);

VLM_BENCHMARK_MAIN(QGuiApplication)
