#pragma once

#include "terminal/charts/canvas/chartcanvas.h"

#include <QHash>
#include <QSize>

#include <vector>

enum class CanvasOpKind : uint8_t {
    Line,
    Rectangle,
    FillRect,
    Ellipse,
    RoundRect,
    Arc,
    Text,
    StretchDraw,
    Draw,
    SetPixel
};

// One primitive as a RecordingCanvas saw it, with the state it was drawn in. Lines keep their
// two ends in X1, Y1, X2, Y2; shapes their box (l, t, r, b) as given; Arc its two points and
// RoundRect its corner size in Extra; Draw its position in X1, Y1 and the image size.
struct CanvasOp
{
    CanvasOpKind Kind = CanvasOpKind::Line;
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    std::vector<QPoint> Extra;
    QString Text;
    QSize ImageSize;
    CanvasColor Color = 0; // the pixel colour of SetPixel
    CanvasPen Pen;
    CanvasBrush Brush;
    CanvasFont Font;
    QRect Clip; // empty while no clip is set
};

// A canvas that draws nothing and records every primitive. Text metrics are fixed (CharWidth
// pixels per character, TextLineHeight per line), so tests can compute every position.
// Pixels written with SetPixel read back; others read as Background.
class RecordingCanvas final : public ChartCanvas
{
public:
    RecordingCanvas(int width, int height);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    void Rectangle(int l, int t, int r, int b) override;
    void FillRect(int l, int t, int r, int b) override;
    void Ellipse(int l, int t, int r, int b) override;
    void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) override;
    void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) override;

    void TextOut(int x, int y, const QString &text) override;
    int TextWidth(const QString &text) override;
    int TextHeight(const QString &text) override;

    void StretchDraw(int l, int t, int r, int b, const QImage &image) override;
    void Draw(int x, int y, const QImage &image) override;

    CanvasColor Pixel(int x, int y) const override;
    void SetPixel(int x, int y, CanvasColor color) override;

    void SetClipRect(const QRect &r) override { m_clip = r; }
    void ClearClip() override { m_clip = QRect(); }

    const std::vector<CanvasOp> &Ops() const { return m_ops; }
    void ClearOps() { m_ops.clear(); }

    int CharWidth = 6;
    // When set, CharWidth is the width at 8 points and text widths follow the font size
    // (rounded up), for tests of code that changes the size to make a text fit.
    bool WidthFollowsFontSize = false;
    int TextLineHeight = 12;
    CanvasColor Background = 0x000000;

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override;

private:
    CanvasOp &Add(CanvasOpKind kind, int x1, int y1, int x2, int y2);

    int m_width;
    int m_height;
    QRect m_clip;
    std::vector<CanvasOp> m_ops;
    QHash<qint64, CanvasColor> m_pixels;
};
