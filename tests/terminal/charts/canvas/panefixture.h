#pragma once

#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/canvas/recordingcanvas.h"
#include "terminal/charts/formula/gs.h"

#include <functional>
#include <string>
#include <vector>

// Engines with hand-made bars for the pane drawing tests.
namespace PaneFixture {

// Bars 0 .. count - 1 with open = close = b + offset, high one above, low one below, dates
// counting days from 2024-01-01 (the day of the month wraps at 28) and times 0930 + b minutes.
inline void AddBars(TGS &gs, int count, double offset = 0.0)
{
    std::vector<double> date, time, open, high, low, close;
    for (int b = 0; b < count; ++b) {
        const int month = 1 + (b / 28) % 12;
        date.push_back(20240000 + month * 100 + 1 + b % 28);
        time.push_back(930 + (b % 30));
        open.push_back(b + offset);
        high.push_back(b + offset + 1);
        low.push_back(b + offset - 1);
        close.push_back(b + offset);
    }
    gs.AddValues("date", date.data(), count);
    gs.AddValues("time", time.data(), count);
    gs.AddValues("open", open.data(), count);
    gs.AddValues("high", high.data(), count);
    gs.AddValues("low", low.data(), count);
    gs.AddValues("close", close.data(), count);
}

// A computed series named name with the given values, and an output record drawing it.
inline void AddLine(TGS &gs, const std::string &name, const std::vector<double> &values,
                    const std::string &style = "colorwhite")
{
    Tbian *s = gs.NewSeries(name, int(values.size()));
    s->SetValues(values.data(), int(values.size()));
    gs.AddOutput("syline=" + name + "::" + style);
}

// The main price pane of a chart: title, right axis, date axis.
inline void MainPane(TGS &gs)
{
    gs.Display().MainPane = true;
    gs.SetDisplay(true, true, false, true);
}

inline std::vector<const CanvasOp *> Find(const RecordingCanvas &canvas,
                                          const std::function<bool(const CanvasOp &)> &pred)
{
    std::vector<const CanvasOp *> out;
    for (const CanvasOp &op : canvas.Ops()) {
        if (pred(op))
            out.push_back(&op);
    }
    return out;
}

inline std::vector<const CanvasOp *> Texts(const RecordingCanvas &canvas)
{
    return Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Text; });
}

inline bool HasLine(const RecordingCanvas &canvas, int x1, int y1, int x2, int y2)
{
    return !Find(canvas, [&](const CanvasOp &op) {
                return op.Kind == CanvasOpKind::Line && op.X1 == x1 && op.Y1 == y1 && op.X2 == x2 && op.Y2 == y2;
            }).empty();
}

// An indicator pane 400 x 221 with a title and the right axis: T 14, B 7 (half a line), plot
// rows 14 .. 213. The series "scale" holds 10 and 110 in turn in its first four and its last
// four bars (50 between), so with spacing 10, First at most 2 and these rows X(b) = 10 (b - First)
// and Y(v) = 214 - trunc(2 (v - 10)) whatever else is drawn in 10 .. 110.
class RecordPane
{
public:
    explicit RecordPane(int bars)
    {
        std::vector<double> date(size_t(bars), 20240101), scale(size_t(bars), 50);
        for (int b = 0; b < bars; ++b) {
            if (b < 4 || b >= bars - 4)
                scale[size_t(b)] = b % 2 ? 110 : 10;
        }
        gs.AddValues("date", date.data(), bars);
        Series("scale", scale);
        gs.AddOutput("syline=scale::colorgray");
        gs.SetDisplay(true, false, false, true);
    }

    void Series(const std::string &name, const std::vector<double> &values)
    {
        gs.NewSeries(name, int(values.size()))->SetValues(values.data(), int(values.size()));
    }

    const RecordingCanvas &Draw(int first = 0, double spacing = 10, int cursorX = -1, int cursorY = -1)
    {
        canvas.ClearOps();
        canvas.Brush = {0x000000, BrushStyle::Solid};
        canvas.Pen = {};
        canvas.Font = {};
        PanePainter painter(gs); // with the chart's own output drawing
        painter.DrawPane(canvas, first, spacing, cursorX, cursorY);
        return canvas;
    }

    static int Y(double v) { return 214 - int(2 * (v - 10)); }

    TGS gs;
    RecordingCanvas canvas{400, 221};
};

} // namespace PaneFixture
