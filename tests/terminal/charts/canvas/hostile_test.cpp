// Values a formula or a stored object can hold, however far off the picture: the pane is drawn
// without a fault and in a time that does not depend on how far off the values lie (the
// sanitizer build runs these too).
#include "panefixture.h"

#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/formula/gs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The pane itself: bars, lines and gradients.
namespace panevalues {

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

struct Mode
{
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
    const double spacings[] = {
        0, -3, 1e-9, 1e9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    const int firsts[] = {-5, 0, 99, 100, 5000, std::numeric_limits<int>::max()};
    for (double spacing : spacings) {
        for (int first : firsts) {
            TGS gs;
            PaneFixture::AddBars(gs, 100);
            PaneFixture::MainPane(gs);
            gs.Display().ShowCursor = true;
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::magenta);
            const QImage untouched = image;
            ImageCanvas canvas(image);
            PanePainter painter(gs);
            painter.DrawPane(canvas, first, spacing, 100, 100);
            // The pane's frame and axes are drawn even where no bar can be placed.
            EXPECT_NE(image, untouched) << "spacing " << spacing << ", first bar " << first;
            painter.DrawPane(canvas, first, spacing, first, -2);
        }
    }
}

TEST(DrawPaneHostile, GradientsOnOddPictures)
{
    for (const QSize &size : {QSize(1, 1), QSize(1, 500), QSize(500, 1), QSize(3, 2)}) {
        for (int kind = wNone; kind <= wCenter; ++kind) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::red);
            FillGradient(&image, 0xFFFFFF, 0x000000, BackStyle(kind));
            // Every pixel is painted, each a grey between the two colours.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c))
                        << "kind " << kind << " size " << size.width() << "x" << size.height() << " at " << x << ","
                        << y;
                }
        }
    }
}

} // namespace

} // namespace panevalues

// Every record kind and drawing object.
namespace recordkinds {

// Every record kind and drawing object with values a formula or a stored object can hold:
// the pane is drawn without a fault and in a time that does not depend on how far off the
// picture the values lie (the sanitizer build runs these too).

namespace {

std::vector<std::vector<double>> HostileValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {nan, 1, nan, 2},
        {inf, -inf, 5, 1e-300},
        {1e300, -1e300, 0, 1},
        {-10000000.0, 3, -10000000.0, 4},
        {1e15, 1e15 + 1, 1e15 - 1, 1e15},
        {1, 1, 1, 1},
        {0, 2, 0.5, 1},
    };
}

const std::vector<std::string> &AllRecords()
{
    static const std::vector<std::string> records = {
        "syline=s::colorred,linethick3,linedash",
        "syline=1e300::colorwhite",
        "ployline=s,s",
        "stickline=s,t,colorred,colorblue",
        "drawkline=s,t,s,t",
        "drawicon=s,t,1",
        "drawicon=s,t,21",
        "drawtext=s,t,'x'",
        "partline=s,colorred,colorblue",
        "volstick=s,t,s,colorred,colorblue",
        "colorstick=s,colorred,colorblue",
        "twr=s",
        "btx=s",
        "drawkline=high,low,open,close",
    };
    return records;
}

} // namespace

TEST(OutputHostile, EveryRecordKindWithAnyValues)
{
    const QSize sizes[] = {{1, 1}, {60, 40}, {300, 200}};
    for (const QSize &size : sizes) {
        for (const auto &values : HostileValues()) {
            for (int mode = 0; mode < 4; ++mode) {
                TGS gs;
                const int n = 120;
                std::vector<double> s, t, date;
                for (int b = 0; b < n; ++b) {
                    s.push_back(values[size_t(b) % values.size()]);
                    t.push_back(values[size_t(b + 1) % values.size()]);
                    date.push_back(20240101 + b);
                }
                gs.AddValues("date", date.data(), n);
                for (const char *name : {"open", "high", "low", "close"})
                    gs.AddValues(name, s.data(), n);
                gs.NewSeries("s", n)->SetValues(s.data(), n);
                // a short series: bars past its end read as having no value
                gs.NewSeries("t", n / 2)->SetValues(t.data(), n / 2);
                for (const std::string &r : AllRecords())
                    gs.AddOutput(r);
                std::vector<ExRightItem> items(50);
                for (size_t i = 0; i < items.size(); ++i) {
                    items[i].Flag = 1;
                    items[i].Date = int(20240101 + i * 2);
                }
                gs.SetExRights(items);
                gs.Display().MainPane = mode != 1;
                gs.Display().Intraday = mode == 3;
                gs.Display().HighDetail = mode != 2;
                gs.Display().ShowBar3d = mode >= 2;
                gs.Display().ShowHighLow = true;
                gs.Display().ShowCursor = true;
                gs.SetDisplay(true, true, true, true);
                // Drawn twice on fresh pictures: the same values give the same picture, so nothing
                // of a hostile value is carried from one drawing to the next.
                QImage pictures[2];
                for (QImage &image : pictures) {
                    image = QImage(size, QImage::Format_RGB32);
                    image.fill(Qt::black);
                    ImageCanvas canvas(image);
                    canvas.SetBrush(0x000000);
                    PanePainter painter(gs);
                    for (double spacing : {12.0, 3.0, 0.3})
                        painter.DrawPane(canvas, 0, spacing, size.width() / 2, size.height() / 2);
                    painter.DrawPane(canvas, n - 5, 8.0, 10, -2);
                }
                EXPECT_EQ(pictures[0], pictures[1]) << "mode " << mode << " size " << size.width();
            }
        }
    }
}

TEST(OutputHostile, DrawingObjectsAtAnyPlace)
{
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 2>> values = {
        {fnan, 5}, {finf, -finf}, {FLT_MAX, -FLT_MAX}, {-10000000.0f, 10}, {5, 5}, {1e-30f, 2e-30f}, {50, 51}};
    const std::vector<std::array<int, 2>> bars = {{INT_MIN, INT_MAX},     {0, 1},         {5, 5}, {-1000000, 1000000},
                                                  {INT_MAX, INT_MAX - 1}, {3, 2000000000}};
    // Drawing places an object's points on the pane, so each picture starts from its own chart.
    const auto draw = [&](double spacing) {
        TGS gs;
        std::vector<double> v(60, 50.0);
        for (const char *name : {"open", "high", "low", "close"})
            gs.AddValues(name, v.data(), 60);
        for (int kind : {2, 7, 10, 11, 17, 19, 20, 24}) {
            for (const auto &value : values) {
                for (const auto &bar : bars) {
                    XXLine o;
                    o.Kind = kind;
                    o.Text = "x";
                    o.Style = uint8_t(kind % 6);
                    o.PenWidth = kind == 2 ? 1000 : 1;
                    o.BarIndex = {bar[0], bar[1], 0};
                    o.Value = {value[0], value[1], 0};
                    gs.XXLines().push_back(o);
                }
            }
        }
        gs.Display().MainPane = true;
        gs.SetDisplay(true, true, true, true);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        ImageCanvas canvas(image);
        canvas.SetBrush(0x000000);
        PanePainter painter(gs);
        painter.DrawPane(canvas, 0, spacing, -1, -1);
        painter.DrawPane(canvas, 30, spacing, -1, -1);
        return image;
    };
    // Objects however far off the picture are drawn the same way each time: nothing of a
    // hostile value is read from outside what the chart holds.
    for (double spacing : {10.0, 0.25, 0.001})
        EXPECT_EQ(draw(spacing), draw(spacing)) << "spacing " << spacing;
}

} // namespace recordkinds
