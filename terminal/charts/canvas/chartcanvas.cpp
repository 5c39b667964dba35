/*
 * Builds connected lines out of single DrawLine calls and makes one colour of a bitmap
 * transparent. The stored pen position links the line calls: LineTo starts there and leaves it at
 * its end point.
 */
#include "terminal/charts/canvas/chartcanvas.h"

ChartCanvas::~ChartCanvas() = default;

void ChartCanvas::SetPen(CanvasColor color, int width, PenStyle style)
{
    Pen = {color, width, style};
}

void ChartCanvas::LineTo(int x, int y)
{
    DrawLine(m_penPos.x(), m_penPos.y(), x, y);
    m_penPos = QPoint(x, y);
}

void ChartCanvas::Line(int x1, int y1, int x2, int y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void ChartCanvas::Polyline(const std::vector<QPoint> &points)
{
    if (points.empty())
        return;
    MoveTo(points.front().x(), points.front().y());
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
}

QImage TransparentOnBottomLeft(const QImage &bitmap)
{
    if (bitmap.isNull())
        return {};
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Alpha is set to 255 on both sides of the comparison, so pixels match the bottom-left one by
    // colour alone.
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
        }
    }
    return out;
}
