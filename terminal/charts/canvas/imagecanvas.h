#pragma once

#include "terminal/charts/canvas/chartcanvas.h"

#include <QFont>
#include <QPainter>

// The canvas of a picture: paints into a QImage of 32 bits per pixel (RGB32; other formats are
// converted first) through one QPainter, antialiasing off. One-pixel lines and single pixels
// are written straight into the image's scan lines, which keeps the lines' pixel rules exact
// and the per-bar drawing cheap. The image must not be copied or resized while the canvas
// lives.
class ImageCanvas final : public ChartCanvas
{
public:
    explicit ImageCanvas(QImage &image);
    ~ImageCanvas() override;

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
    uint32_t *ScanLine(int y) override;

    void SetClipRect(const QRect &r) override;
    void ClearClip() override;

    // The QFont a canvas font stands for: its name first, then fonts found on every machine,
    // size in pixels for points at 96 dots per inch.
    static QFont ToQFont(const CanvasFont &font);

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override;

private:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    // True when (l, t, r, b), put in order, touches the clip; the ordered box is returned in
    // box. Boxes far larger than any picture are refused: they come from hostile values.
    bool ShapeBox(int l, int t, int r, int b, QRect &box) const;
    void PlotSpan(int x, int y, uint32_t argb);
    // A solid one-pixel line along a row or a column.
    void StraightLine(int x1, int y1, int x2, int y2, uint32_t argb);

    QImage &m_image;
    QPainter m_painter;
    int m_width = 0;
    int m_height = 0;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    QRect m_clip;
    CanvasPen m_appliedPen;
    CanvasBrush m_appliedBrush;
    CanvasFont m_appliedFont;
    bool m_penApplied = false;
    bool m_brushApplied = false;
    bool m_fontApplied = false;
    QFont m_qfont;
};
