#pragma once

#include "terminal/charts/canvas/candledrawer.h"
#include "terminal/charts/canvas/panedrawing.h"

#include <string>

struct OutputRecord;

// Turns what a formula run left in its engine into pixels: the output records (lines, sticks,
// candles, boxes, icons, texts) with their legend entries, the marks of a price pane, the peak
// and trough labels and the user's drawing objects.
class ChartOutputDrawer final : public PaneOutputDrawer
{
public:
    // The record that a price pane draws its bars with, in front of the program's records.
    static constexpr const char *PriceBarsRecord = "drawkline=high,low,open,close";

    void DrawPriceMarks(PaneDrawing &pane) override;
    void DrawRecords(PaneDrawing &pane) override;
    void DrawPeaksTroughs(PaneDrawing &pane) override;
    void DrawObjects(PaneDrawing &pane) override;

private:
    // Each returns false when a required series is missing: the record is skipped, legend
    // included.
    bool DrawSyline(PaneDrawing &pane, const OutputRecord &r, bool &legend);
    bool DrawPloyline(PaneDrawing &pane, const OutputRecord &r);
    bool DrawStickline(PaneDrawing &pane, const OutputRecord &r);
    bool DrawKline(PaneDrawing &pane, const OutputRecord &r);
    bool DrawIcon(PaneDrawing &pane, const OutputRecord &r);
    bool DrawText(PaneDrawing &pane, const OutputRecord &r);
    bool DrawPartline(PaneDrawing &pane, const OutputRecord &r);
    bool DrawVolstick(PaneDrawing &pane, const OutputRecord &r);
    bool DrawColorstick(PaneDrawing &pane, const OutputRecord &r);
    bool DrawTwr(PaneDrawing &pane, const OutputRecord &r);
    bool DrawBtx(PaneDrawing &pane, const OutputRecord &r);
    void DrawLegend(PaneDrawing &pane, const OutputRecord &r);
    void DrawDotChart(PaneDrawing &pane);
    void DrawLastClose(PaneDrawing &pane);
    // A segment of a record's line: anti-aliased with HighDetail, else in the pen.
    void Segment(PaneDrawing &pane, int x1, int y1, int x2, int y2, CanvasColor colour);
    void MakeGradientPictures(PaneDrawing &pane, CanvasColor up, CanvasColor down);
    void Box(PaneDrawing &pane, int b, double p, double q, CanvasColor colour, bool lowerTop);

    CandleDrawer m_candles;
    bool m_insertBars = false;
    CanvasColor m_up = 0xFFFFFF;
    CanvasColor m_down = 0xFFFFFF;
};
