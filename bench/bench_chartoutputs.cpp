// libs: vlm_canvas
// Drawing what a formula computed: a price pane of candles, three lines and volume sticks at
// several bar spacings, plain and anti-aliased; anti-aliased lines across the picture and with an
// end point far outside it (the cost must not grow with the distance); a pane full of drawing
// objects.
#include "bench/benchmain.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/outputprimitives.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/formula/gs.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Bars = 4000;

void LoadBars(TGS &gs)
{
    std::vector<double> date(Bars), open(Bars), high(Bars), low(Bars), close(Bars), vol(Bars), ma(Bars);
    for (int b = 0; b < Bars; ++b) {
        const double mid = 100 + 10 * std::sin(b * 0.02) + (b % 7) * 0.3;
        date[size_t(b)] = 20000101 + b;
        open[size_t(b)] = mid - 0.5 + (b % 3) * 0.4;
        close[size_t(b)] = mid + 0.5 - (b % 5) * 0.3;
        high[size_t(b)] = mid + 2;
        low[size_t(b)] = mid - 2;
        vol[size_t(b)] = 1000 + (b % 11) * 90;
        ma[size_t(b)] = mid;
    }
    gs.AddValues("date", date.data(), Bars);
    gs.AddValues("open", open.data(), Bars);
    gs.AddValues("high", high.data(), Bars);
    gs.AddValues("low", low.data(), Bars);
    gs.AddValues("close", close.data(), Bars);
    gs.AddValues("vol", vol.data(), Bars);
    for (const char *name : {"ma5", "ma10", "ma20"}) {
        Tbian *s = gs.NewSeries(name, Bars);
        s->SetValues(ma.data(), Bars);
        gs.AddOutput(std::string("syline=") + name + "::colorwhite");
    }
    gs.AddOutput("volstick=vol,open,close,colorred,colorgreen");
}

// state.range(0): spacing in tenths of a pixel; range(1): anti-aliased lines.
void PricePane(benchmark::State &state)
{
    TGS gs;
    LoadBars(gs);
    gs.Display().MainPane = true;
    gs.Display().HighDetail = state.range(1) != 0;
    gs.Display().ShowHighLow = true;
    gs.SetDisplay(true, true, false, true);
    QImage image(1200, 600, QImage::Format_RGB32);
    ImageCanvas canvas(image);
    canvas.SetBrush(0x000000);
    PanePainter painter(gs);
    const double spacing = state.range(0) / 10.0;
    for (auto _ : state) {
        painter.DrawPane(canvas, 0, spacing, -1, -1);
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = std::min<double>(Bars, 1145 / spacing);
}
BENCHMARK(PricePane)->ArgsProduct({{3, 30, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

// A smooth line from the left edge to the right edge, or to a point range(0) rows below it.
void SmoothLineAcross(benchmark::State &state)
{
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
    ImageCanvas canvas(image);
    const int far = int(state.range(0));
    for (auto _ : state) {
        OutputPrimitives::DrawSmoothLine(canvas, 0, 100, 1199, 300 + far, 0x00FFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SmoothLineAcross)->Arg(0)->Arg(10000000)->Arg(60000000);

void DrawingObjects(benchmark::State &state)
{
    TGS gs;
    LoadBars(gs);
    gs.Display().MainPane = true;
    gs.SetDisplay(true, true, false, true);
    for (int i = 0; i < 40; ++i) {
        for (int kind : {2, 7, 10, 11, 17, 19, 20, 24}) {
            XXLine o;
            o.Kind = kind;
            o.Color = 0x00FFFF;
            o.Text = "note";
            o.BarIndex = {10 + i * 3, 60 + i * 5, 0};
            o.Value = {float(95 + i % 7), float(105 - i % 5), 0};
            gs.XXLines().push_back(o);
        }
    }
    QImage image(1200, 600, QImage::Format_RGB32);
    ImageCanvas canvas(image);
    canvas.SetBrush(0x000000);
    PanePainter painter(gs);
    for (auto _ : state) {
        painter.DrawPane(canvas, 0, 6.0, -1, -1);
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = double(gs.XXLines().size());
}
BENCHMARK(DrawingObjects)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QGuiApplication)
