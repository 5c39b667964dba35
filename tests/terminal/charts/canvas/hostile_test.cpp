#include "panefixture.h"

#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Values a user formula can produce. The pane must draw them without a fault, and in time
// that does not grow with how far off the picture they lie (run under the sanitizers too).
std::vector<std::vector<double>> HostileSets()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {nan, nan, nan},
        {inf, -inf, 5},
        {inf, inf},
        {1e300, -1e300, 0},
        {1e300, 1e300},
        {-10000000.0, -10000000.0},
        {7, 7, 7},
        {0, 0, 0},
        {1e-300, -1e-300},
        {nan, 1e308, -10000000.0, -1e308, 3},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()},
    };
}

struct Mode {
    const char *name;
    bool intraday, mainPane, left, right, top, bottom;
    int cursorX, cursorY;
};

TEST(DrawPaneHostile, AnyValuesAnyPicture)
{
    const Mode modes[] = {
        {"price pane with cursor", false, true, false, true, true, true, 120, 40},
        {"keyboard", false, true, true, true, true, true, 5, -2},
        {"indicator pane", false, false, true, true, false, true, 3000, 2000},
        {"intraday price", true, true, true, true, true, false, 60, 30},
        {"intraday volume", true, false, true, true, false, true, 200, -1},
    };
    const QSize sizes[] = {{1, 1}, {2, 3}, {56, 40}, {111, 60}, {400, 300}, {4000, 3000}};
    for (const QSize &size : sizes) {
        // One picture per size: what earlier drawings left in it does not matter here.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (const auto &values : HostileSets()) {
            for (const Mode &m : modes) {
                TGS gs;
                const int n = 400;
                std::vector<double> series;
                for (int b = 0; b < n; ++b)
                    series.push_back(values[size_t(b) % values.size()]);
                for (const char *name : {"date", "time", "open", "high", "low", "close", "vol"})
                    gs.AddValues(name, series.data(), n);
                gs.AddOutput("syline=close::colorred,stick,");
                gs.AddOutput("drawkline=high,low,open,close");
                gs.AddOutput("volstick=vol,open,close,colorred,colorgreen");
                gs.Display().Intraday = m.intraday;
                gs.Display().MainPane = m.mainPane;
                gs.Display().ShowCursor = true;
                gs.Display().FsAll = true;
                gs.SetDisplay(m.top, m.bottom, m.left, m.right);
                gs.SetPrevClose(values[0]);
                gs.SetPeriod(wsMin5);
                for (int kind : {2, 7, 10, 11, 17, 19, 20, 24}) {
                    XXLine object;
                    object.Kind = kind;
                    object.Text = "t";
                    object.BarIndex = {int(values.size()), 5, 0};
                    object.Value = {ToSingle(values[0]), ToSingle(values[1 % values.size()]), 0};
                    gs.XXLines().push_back(object);
                }
                ImageCanvas canvas(image);
                canvas.SetBrush(0x000000);
                PanePainter painter(gs);
                painter.DrawPane(canvas, 0, 5.0, m.cursorX, m.cursorY);
                painter.DrawPane(canvas, 390, 0.25, m.cursorX, m.cursorY);
                const PaneLayout &out = gs.Layout();
                EXPECT_GE(out.CursorBar, 0) << m.name;
                EXPECT_LT(out.CursorBar, n + 1) << m.name;
            }
        }
    }
}

TEST(DrawPaneHostile, OddSpacingsAndFirstBars)
{
    const double spacings[] = {0, -3, 1e-9, 1e9, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    const int firsts[] = {-5, 0, 99, 100, 5000, std::numeric_limits<int>::max()};
    for (double spacing : spacings) {
        for (int first : firsts) {
            TGS gs;
            PaneFixture::AddBars(gs, 100);
            PaneFixture::MainPane(gs);
            gs.Display().ShowCursor = true;
            QImage image(300, 200, QImage::Format_RGB32);
            ImageCanvas canvas(image);
            PanePainter painter(gs);
            painter.DrawPane(canvas, first, spacing, 100, 100);
            painter.DrawPane(canvas, first, spacing, first, -2);
        }
    }
}

TEST(DrawPaneHostile, GradientsOnOddPictures)
{
    for (const QSize &size : {QSize(1, 1), QSize(1, 500), QSize(500, 1), QSize(3, 2)}) {
        for (int kind = wNone; kind <= wCenter; ++kind) {
            QImage image(size, QImage::Format_RGB32);
            FillGradient(&image, 0xFFFFFF, 0x000000, BackStyle(kind));
        }
    }
}

} // namespace
