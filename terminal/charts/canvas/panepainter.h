#pragma once

#include "terminal/charts/canvas/chartoutputdrawer.h"
#include "terminal/charts/canvas/panedrawing.h"

#include <QObject>

#include <set>
#include <string>
#include <vector>

class ChartCanvas;
class TGS;

// Draws one chart pane from its formula engine and writes back into the engine the layout it
// used (plot rectangle, value range, spacing, first bar, bar and value under the cross-hair),
// which the chart control reads for hit tests, keys and its events.
//
// The painter lays out the pane, works out the value range, and draws the frame, the value
// axis, the title, the date axis and the cross-hair itself; the output records, the price marks
// and the drawing objects go through a PaneOutputDrawer: the chart's own (ChartOutputDrawer)
// unless another one is given (nullptr: those parts stay empty). The engine must outlive the
// painter.
//
// Messages raised while painting (a drawing function naming a series that does not exist) are
// never shown from inside the paint: each is posted to the engine's message sink after the
// paint returns, once per program and record.
class PanePainter final
{
public:
    explicit PanePainter(TGS &gs);
    PanePainter(TGS &gs, PaneOutputDrawer *outputs);
    ~PanePainter();
    PanePainter(const PanePainter &) = delete;
    PanePainter &operator=(const PanePainter &) = delete;

    void SetOutputDrawer(PaneOutputDrawer *outputs) { m_outputs = outputs; }

    // Draws the pane into canvas. The canvas font and brush colour are the caller's (the chart's
    // font and the pane background). The engine's plot rectangle must hold the pane's origin in
    // the chart (Left and Top) on entry.
    //   cursorY -1: no horizontal cross-hair line; -2 (keyboard mode): cursorX is a bar index and
    //   in a price pane the line lies at that bar's close; otherwise both are pixels in the pane.
    void DrawPane(ChartCanvas &canvas, int firstBar, double spacing, int cursorX, int cursorY);

    // Number format and divisor of the value axis for the largest value: digits is the widest
    // number shown without a divisor (7 for the axis).
    static void ChooseAxisFormat(int digits, int &scale, std::string &fmt, double value);
    // Of the bars that may carry a date label (every 8th), every how many do: enough that
    // labels labelWidth wide do not touch at the bar spacing.
    static int DateLabelStride(int labelWidth, double spacing);
    // Number of label intervals of the value axis over a plot that high.
    static int AxisLabelSteps(int plotHeight, int lineHeight);
    // The value between two axis labels over min .. max: a round step (1, 2 or 5 x 10^n) that
    // keeps at least the room AxisLabelSteps gives between labels, or in a short pane where that
    // leaves fewer than two labels, the coarsest finer one that shows two with the room of a line
    // and a gap between them; 0 when there is none.
    static double AxisLabelStep(double min, double max, int plotHeight, int lineHeight);

private:
    bool Layout(PaneDrawing &pane, double spacing, int firstBar);
    void PlaceCrossHair(PaneDrawing &pane, int cursorX, int cursorY);
    void DrawTitle(PaneDrawing &pane);
    void DrawAxisStrip(PaneDrawing &pane);
    bool ApplyValueRange(PaneDrawing &pane);
    bool OnPriceScale(const PaneGeometry &g) const;
    void DrawFrameAndAxis(PaneDrawing &pane);
    void WriteCursorBar(PaneDrawing &pane);
    void DrawDateAxis(PaneDrawing &pane);
    void DrawCrossHair(PaneDrawing &pane);
    void DrawCrossHairValue(PaneDrawing &pane, int cursorY);
    void DrawCrossHairTime(PaneDrawing &pane);

    void Report(int record, const std::string &message);
    void PostReports();

    TGS &m_gs;
    ChartOutputDrawer m_chartOutputs;
    PaneOutputDrawer *m_outputs = nullptr;
    int m_cursorX = -1;
    bool m_keyboard = false;

    std::vector<std::string> m_reportedProgram;
    std::set<int> m_reportedRecords;
    std::vector<std::string> m_pending;
    QObject m_postContext; // queued reports die with the painter
};
