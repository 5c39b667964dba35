#pragma once

#include "terminal/charts/canvas/canvascolor.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

// Pen styles in the order the drawing objects store them (0 solid ... 5 clear).
enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class BrushStyle : uint8_t { Solid, Clear };

struct CanvasPen
{
    CanvasColor Color = 0x000000;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    bool operator==(const CanvasPen &) const = default;
};

struct CanvasBrush
{
    CanvasColor Color = 0xFFFFFF;
    BrushStyle Style = BrushStyle::Solid;
    bool operator==(const CanvasBrush &) const = default;
};

// Font by name (a missing name falls back to the fonts present on every machine), size in
// points at 96 dots per inch, and the colour of the text.
struct CanvasFont
{
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    CanvasColor Color = 0x000000;
    bool operator==(const CanvasFont &) const = default;
};

// The drawing surface of the charts. Coordinates are pixels, origin top left, and follow the
// rules the chart drawing is written for:
//   - a line covers its first pixel and leaves out its last one, so a polyline draws each
//     joint once and a line to (x, y2) stops just above y2;
//   - a rectangle (l, t, r, b) covers columns l .. r - 1 and rows t .. b - 1: its outline in
//     the pen, its inside in the brush; a reversed rectangle is put in order first;
//   - text is written with its top-left corner at the given point, in the font colour, on a
//     background of the brush colour unless the brush is clear;
//   - a dashed or dotted one-pixel line leaves its gaps alone under a clear brush and fills
//     them with the brush colour under a solid one.
// The state (pen, brush, font) is plain data that the drawing code sets before each primitive.
// Two back ends: ImageCanvas paints into a QImage, RecordingCanvas keeps a list of the
// primitives with the state they were drawn in, for tests that check geometry without fonts.
class ChartCanvas
{
public:
    virtual ~ChartCanvas();

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    CanvasPen Pen;
    CanvasBrush Brush;
    CanvasFont Font;

    void SetPen(CanvasColor color, int width = 1, PenStyle style = PenStyle::Solid);
    void SetBrush(CanvasColor color) { Brush = {color, BrushStyle::Solid}; }
    void ClearBrush() { Brush.Style = BrushStyle::Clear; }

    QPoint PenPos() const { return m_penPos; }
    void MoveTo(int x, int y) { m_penPos = QPoint(x, y); }
    // A line from the pen position to (x, y), which becomes the pen position.
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    // Lines joining the points in order; the last point is left out like a line's end.
    virtual void Polyline(const std::vector<QPoint> &points);

    virtual void Rectangle(int l, int t, int r, int b) = 0;
    // Fills (l, t, r, b) with the brush; nothing under a clear brush.
    virtual void FillRect(int l, int t, int r, int b) = 0;
    virtual void Ellipse(int l, int t, int r, int b) = 0;
    virtual void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) = 0;
    // The part of the ellipse in (l, t, r, b) from the ray through (x3, y3) counter-clockwise
    // to the ray through (x4, y4), both rays from the ellipse's centre.
    virtual void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) = 0;

    virtual void TextOut(int x, int y, const QString &text) = 0;
    virtual int TextWidth(const QString &text) = 0;
    virtual int TextHeight(const QString &text) = 0;

    // The image scaled into (l, t, r, b), nearest pixel, no smoothing.
    virtual void StretchDraw(int l, int t, int r, int b, const QImage &image) = 0;
    // The image at (x, y); pixels with alpha 0 leave the canvas alone.
    virtual void Draw(int x, int y, const QImage &image) = 0;

    // Direct pixel access; reads outside the picture give 0, writes there are ignored.
    virtual CanvasColor Pixel(int x, int y) const = 0;
    virtual void SetPixel(int x, int y, CanvasColor color) = 0;
    // Row y of the picture as 0xffRRGGBB pixels, for code that works on scan lines; nullptr when
    // the back end has no picture or y lies outside it. Writes ignore the clip.
    virtual uint32_t *ScanLine(int) { return nullptr; }

    // Limits every later primitive to r (within the picture) until ClearClip.
    virtual void SetClipRect(const QRect &r) = 0;
    virtual void ClearClip() = 0;

protected:
    ChartCanvas() = default;
    ChartCanvas(const ChartCanvas &) = delete;
    ChartCanvas &operator=(const ChartCanvas &) = delete;

    // One line from (x1, y1) to (x2, y2) in the current pen, its last pixel left out.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;

private:
    QPoint m_penPos;
};

// A copy of a bitmap in which every pixel of the colour of its bottom-left pixel is
// transparent: the way the chart's icons and marks are drawn over a pane.
QImage TransparentOnBottomLeft(const QImage &bitmap);
