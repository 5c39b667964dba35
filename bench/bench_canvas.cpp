// libs: vlm_canvas
// A price pane of 1,489 bars (one history reply) with candles and three lines at 1600 x 900:
// the whole pane drawing (layout, value range, axes, title, legends, date axis, cross-hair,
// candles with their marks, lines) against a bare QPainter frame of the same candles and lines.
//
//   DrawPane, DrawPaneAntiAliased, BareQPainterFrame   each drawing on its own.
//   PaneVsBareFrame    the three in turn in every iteration, timed apart (thread CPU time), so
//                      that a loaded machine slows all of them alike. Counters: pane_us,
//                      pane_aa_us and bare_us per frame; ratio = pane_us / bare_us and
//                      ratio_aa = pane_aa_us / bare_us (the bare frame draws without
//                      anti-aliasing in both).
#include "bench/benchmain.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/formula/gs.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 1489;
constexpr int Width = 1600;
constexpr int Height = 900;

struct Prices
{
    std::vector<double> Date, Time, Open, High, Low, Close;
    std::vector<std::vector<double>> Lines; // three moving averages of the close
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

// One pane drawing into image, as the chart's paint does it.
class PaneFrame
{
public:
    PaneFrame(const Prices &p, bool highDetail) : m_painter(m_gs), m_image(Width, Height, QImage::Format_RGB32)
    {
        LoadEngine(m_gs, p);
        m_gs.Display().HighDetail = highDetail;
    }
    void Draw()
    {
        ImageCanvas canvas(m_image);
        canvas.SetBrush(0x000000);
        canvas.FillRect(0, 0, Width, Height);
        m_gs.Layout().PlotRect = {0, 0, 0, 0};
        m_painter.DrawPane(canvas, 0, 1.0, 800, 400);
        benchmark::DoNotOptimize(m_image.constBits());
    }
    bool Drawn() const { return m_gs.Layout().DrawnSpacing > 0; }

private:
    TGS m_gs;
    PanePainter m_painter;
    QImage m_image;
};

// The same candles and lines with QPainter calls and no layout: the floor of any pane drawing.
class BareFrame
{
public:
    explicit BareFrame(const Prices &p) : m_p(p), m_image(Width, Height, QImage::Format_RGB32), m_line(Bars)
    {
        for (int i = 0; i < Bars; ++i) {
            m_lo = std::min(m_lo, p.Low[size_t(i)]);
            m_hi = std::max(m_hi, p.High[size_t(i)]);
        }
    }
    void Draw()
    {
        const int top = 14;
        const int bottom = 18;
        const double k = double(Height - top - bottom) / (m_hi - m_lo);
        const auto row = [&](double v) { return Height - (int((v - m_lo) * k) + bottom); };
        const QColor colours[] = {Qt::white, Qt::yellow, Qt::magenta};
        QPainter painter(&m_image);
        painter.fillRect(m_image.rect(), Qt::black);
        for (int i = 0; i < Bars; ++i) {
            const bool up = m_p.Close[size_t(i)] > m_p.Open[size_t(i)];
            painter.setPen(up ? QColor(255, 0, 0) : QColor(0, 201, 0));
            painter.drawLine(i, row(m_p.High[size_t(i)]), i, row(m_p.Low[size_t(i)]));
            const int yo = row(m_p.Open[size_t(i)]);
            const int yc = row(m_p.Close[size_t(i)]);
            painter.fillRect(QRect(i, std::min(yo, yc), 1, std::abs(yc - yo) + 1), up ? Qt::black : QColor(0, 201, 0));
        }
        for (int k2 = 0; k2 < 3; ++k2) {
            for (int i = 0; i < Bars; ++i)
                m_line[size_t(i)] = QPoint(i, row(m_p.Lines[size_t(k2)][size_t(i)]));
            painter.setPen(colours[k2]);
            painter.drawPolyline(m_line.data(), Bars);
        }
        painter.end();
        benchmark::DoNotOptimize(m_image.constBits());
    }

private:
    const Prices &m_p;
    QImage m_image;
    std::vector<QPoint> m_line;
    double m_lo = 1e300;
    double m_hi = -1e300;
};

void DrawPaneFrame(benchmark::State &state, bool highDetail)
{
    const Prices p = MakePrices();
    PaneFrame frame(p, highDetail);
    for (auto _ : state)
        frame.Draw();
    state.counters["bars"] = frame.Drawn() ? Bars : 0;
}

void DrawPane(benchmark::State &state)
{
    DrawPaneFrame(state, false);
}

void DrawPaneAntiAliased(benchmark::State &state)
{
    DrawPaneFrame(state, true);
}

void BareQPainterFrame(benchmark::State &state)
{
    const Prices p = MakePrices();
    BareFrame frame(p);
    for (auto _ : state)
        frame.Draw();
}

double ThreadSeconds()
{
    return vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

void PaneVsBareFrame(benchmark::State &state)
{
    const Prices p = MakePrices();
    PaneFrame plain(p, false);
    PaneFrame smooth(p, true);
    BareFrame bare(p);
    double plainSeconds = 0, smoothSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        plain.Draw();
        const double t1 = ThreadSeconds();
        smooth.Draw();
        const double t2 = ThreadSeconds();
        bare.Draw();
        const double t3 = ThreadSeconds();
        plainSeconds += t1 - t0;
        smoothSeconds += t2 - t1;
        bareSeconds += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["pane_us"] = plainSeconds * 1e6 / n;
    state.counters["pane_aa_us"] = smoothSeconds * 1e6 / n;
    state.counters["bare_us"] = bareSeconds * 1e6 / n;
    state.counters["ratio"] = bareSeconds > 0 ? plainSeconds / bareSeconds : 0;
    state.counters["ratio_aa"] = bareSeconds > 0 ? smoothSeconds / bareSeconds : 0;
}

} // namespace

BENCHMARK(DrawPane)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawPaneAntiAliased)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareQPainterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaneVsBareFrame)->Unit(benchmark::kMicrosecond);

VLM_BENCHMARK_MAIN(QGuiApplication)
