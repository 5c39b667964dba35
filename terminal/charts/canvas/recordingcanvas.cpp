/*
 * Stores each drawing call as a CanvasOp in call order instead of painting it. The drawing methods
 * pass through Add, which copies the current pen, brush, font and clip, so later state changes do
 * not alter earlier records. Only SetPixel affects what Pixel reads back; lines, shapes and images
 * leave the pixel table alone.
 */
#include "terminal/charts/canvas/recordingcanvas.h"

RecordingCanvas::RecordingCanvas(int width, int height) : m_width(width), m_height(height) {}

// The reference is good only until the next Add, which may reallocate the vector; callers fill in
// their extra fields at once.
CanvasOp &RecordingCanvas::Add(CanvasOpKind kind, int x1, int y1, int x2, int y2)
{
    CanvasOp op;
    op.Kind = kind;
    op.X1 = x1;
    op.Y1 = y1;
    op.X2 = x2;
    op.Y2 = y2;
    op.Pen = Pen;
    op.Brush = Brush;
    op.Font = Font;
    op.Clip = m_clip;
    m_ops.push_back(std::move(op));
    return m_ops.back();
}

void RecordingCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    Add(CanvasOpKind::Line, x1, y1, x2, y2);
}

void RecordingCanvas::Rectangle(int l, int t, int r, int b)
{
    Add(CanvasOpKind::Rectangle, l, t, r, b);
}

void RecordingCanvas::FillRect(int l, int t, int r, int b)
{
    Add(CanvasOpKind::FillRect, l, t, r, b);
}

void RecordingCanvas::Ellipse(int l, int t, int r, int b)
{
    Add(CanvasOpKind::Ellipse, l, t, r, b);
}

void RecordingCanvas::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH)
{
    Add(CanvasOpKind::RoundRect, l, t, r, b).Extra = {QPoint(cornerW, cornerH)};
}

void RecordingCanvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    Add(CanvasOpKind::Arc, l, t, r, b).Extra = {QPoint(x3, y3), QPoint(x4, y4)};
}

void RecordingCanvas::TextOut(int x, int y, const QString &text)
{
    Add(CanvasOpKind::Text, x, y, x + TextWidth(text), y + TextLineHeight).Text = text;
}

int RecordingCanvas::TextWidth(const QString &text)
{
    const int width = CharWidth * int(text.size());
    // Adding 7 before dividing rounds up: three characters of width 6 at size 9 give 162 / 8, so
    // 21.
    return WidthFollowsFontSize ? (width * Font.Size + 7) / 8 : width;
}

int RecordingCanvas::TextHeight(const QString &)
{
    return TextLineHeight;
}

void RecordingCanvas::StretchDraw(int l, int t, int r, int b, const QImage &image)
{
    Add(CanvasOpKind::StretchDraw, l, t, r, b).ImageSize = image.size();
}

void RecordingCanvas::Draw(int x, int y, const QImage &image)
{
    Add(CanvasOpKind::Draw, x, y, x + image.width(), y + image.height()).ImageSize = image.size();
}

CanvasColor RecordingCanvas::Pixel(int x, int y) const
{
    // Outside the picture the answer is 0, whatever Background is.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // The row fills the upper 32 bits of the key and the column the lower, so no two pixels share
    // one.
    return m_pixels.value((qint64(y) << 32) | quint32(x), Background);
}

void RecordingCanvas::SetPixel(int x, int y, CanvasColor color)
{
    // The call is recorded even for a point outside the picture; only the stored pixel is limited
    // to it.
    Add(CanvasOpKind::SetPixel, x, y, x, y).Color = color;
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels.insert((qint64(y) << 32) | quint32(x), color);
}
