#pragma once

// A pane laid out by hand for the tests of the output records, the price marks and the
// drawing objects: every coordinate can be worked out on paper.
//
//   picture 200 x 130, margins L 10, R 20, T 10, B 20, LineH 14 (recording canvas: text 12
//   high, 6 pixels per character)
//   Spacing 10, Body 8: X(b) = (b - First) * 10 + 10, xc(b) = X(b) + 5, xm(b) = X(b) + 4
//   Min 0, Max 100, K 1: Y(v) = 110 - trunc(v)
//   plot rectangle (10, 10, 181, 111); the drawing objects clip to (10, 10, 181, 110)

#include "terminal/charts/canvas/chartoutputdrawer.h"
#include "terminal/charts/canvas/panedrawing.h"
#include "terminal/charts/canvas/recordingcanvas.h"
#include "terminal/charts/formula/gs.h"

#include <ostream>
#include <string>
#include <vector>

namespace OutputFixture {

inline constexpr CanvasColor Background = 0x302010;

inline PaneGeometry Geometry(int first, int end)
{
    PaneGeometry g;
    g.W = 200;
    g.H = 130;
    g.L = 10;
    g.R = 20;
    g.T = 10;
    g.B = 20;
    g.LineH = 14;
    g.First = first;
    g.End = end;
    g.Spacing = 10;
    g.Body = 8;
    g.Min = 0;
    g.Max = 100;
    g.K = 1;
    g.Scale = 1;
    g.Fmt = "%5.2f";
    g.Bg = Background;
    g.Bg60 = 0x6C5C4C;
    g.Inv = ~Background & 0xFFFFFF;
    g.CrossPos = -1;
    g.CursorY = -1;
    return g;
}

// An engine, a recording canvas and the pane drawing that joins them. Bars First .. End - 1
// are drawn; the engine's write-backs (plot rectangle, value range, spacing) are those a
// pane drawing with this layout leaves for the drawing objects.
struct Pane
{
    explicit Pane(int first = 0, int end = 10) : drawing{gs, canvas, Geometry(first, end), {}, 0, false}
    {
        canvas.Brush = {Background, BrushStyle::Solid};
        PaneLayout &out = gs.Layout();
        out.PlotRect = {10, 10, 181, 111};
        out.ValueMin = 0;
        out.ValueMax = 100;
        out.DrawnSpacing = 10;
        out.DrawnFirstBar = first;
    }

    void Scroll(int first, int end)
    {
        drawing.G.First = first;
        drawing.G.End = end;
        gs.Layout().DrawnFirstBar = first;
    }

    // Draws the records as the pane drawing does: the price marks first (which start the
    // running high and low afresh), then the record loop.
    void DrawRecords()
    {
        drawer.DrawPriceMarks(drawing);
        drawer.DrawRecords(drawing);
    }

    TGS gs;
    RecordingCanvas canvas{200, 130};
    PaneDrawing drawing;
    ChartOutputDrawer drawer;
};

// A computed series of the engine (found by GetSeries, not by FindSeries).
inline void Series(TGS &gs, const std::string &name, const std::vector<double> &values)
{
    Tbian *s = gs.NewSeries(name, int(values.size()));
    s->SetValues(values.data(), int(values.size()));
}

// An input series (found by FindSeries and GetSeries).
inline void Input(TGS &gs, const std::string &name, const std::vector<double> &values)
{
    gs.AddValues(name, values.data(), int(values.size()));
}

inline std::vector<CanvasOp> Ops(const RecordingCanvas &canvas, CanvasOpKind kind)
{
    std::vector<CanvasOp> out;
    for (const CanvasOp &op : canvas.Ops()) {
        if (op.Kind == kind)
            out.push_back(op);
    }
    return out;
}

// Lines of the canvas as (x1, y1, x2, y2), zero-length moves left out.
struct Segment
{
    int X1, Y1, X2, Y2;
    bool operator==(const Segment &) const = default;
};

inline std::vector<Segment> Lines(const RecordingCanvas &canvas)
{
    std::vector<Segment> out;
    for (const CanvasOp &op : canvas.Ops()) {
        if (op.Kind == CanvasOpKind::Line && (op.X1 != op.X2 || op.Y1 != op.Y2))
            out.push_back({op.X1, op.Y1, op.X2, op.Y2});
    }
    return out;
}

inline std::ostream &operator<<(std::ostream &os, const Segment &s)
{
    return os << "(" << s.X1 << "," << s.Y1 << ")-(" << s.X2 << "," << s.Y2 << ")";
}

// A box as (l, t, r, b) with the colour it is filled with.
struct Box
{
    int L, T, R, B;
    CanvasColor Colour;
    bool operator==(const Box &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Box &b)
{
    return os << "(" << b.L << "," << b.T << "," << b.R << "," << b.B << " #" << std::hex << b.Colour << std::dec
              << ")";
}

inline std::vector<Box> Fills(const RecordingCanvas &canvas)
{
    std::vector<Box> out;
    for (const CanvasOp &op : canvas.Ops()) {
        if (op.Kind == CanvasOpKind::FillRect)
            out.push_back({op.X1, op.Y1, op.X2, op.Y2, op.Brush.Color});
    }
    return out;
}

// Texts with their positions.
struct Label
{
    int X, Y;
    QString Text;
    bool operator==(const Label &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Label &l)
{
    return os << "(" << l.X << "," << l.Y << " \"" << l.Text.toStdString() << "\")";
}

inline std::vector<Label> Texts(const RecordingCanvas &canvas)
{
    std::vector<Label> out;
    for (const CanvasOp &op : canvas.Ops()) {
        if (op.Kind == CanvasOpKind::Text)
            out.push_back({op.X1, op.Y1, op.Text});
    }
    return out;
}

} // namespace OutputFixture
