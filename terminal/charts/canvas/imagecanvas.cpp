/*
 * Draws chart primitives into an image by two routes. Thin lines, plain fills and single pixels go
 * straight into the image memory, while wide pens, curves, text and pictures go through the
 * painter. Both routes take their colours from the current Pen, Brush and Font, which the Apply
 * methods hand to the painter only after a change. Both are also held to the same clip, so m_clip
 * and the painter's clip have to change together.
 */
#include "terminal/charts/canvas/imagecanvas.h"

#include "terminal/charts/canvas/pixelline.h"

#include <QFontMetrics>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Shapes whose box is larger than this in either direction are not drawn: no chart makes
// them, and the rasteriser gains nothing from curves a hundred pictures wide.
constexpr int64_t MaxShapeExtent = 1 << 16;

// Dash patterns of one-pixel lines, in pixels on and off along the line.
struct DashPattern
{
    // Lengths alternate on and off, starting with on. Only the first Count entries are used, and
    // Period has to be their sum, as DashOn relies on it to wrap.
    std::array<int, 6> Runs{};
    int Count = 0;
    int Period = 0;
};

DashPattern PatternOf(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return {{18, 6}, 2, 24};
    case PenStyle::Dot: return {{3, 3}, 2, 6};
    case PenStyle::DashDot: return {{9, 6, 3, 6}, 4, 24};
    case PenStyle::DashDotDot: return {{9, 3, 3, 3, 3, 3}, 6, 24};
    // Period stays 0 here and DashOn divides by it, so DrawLine deals with Clear and Solid before
    // it asks for a pattern.
    default: return {};
    }
}

// True when step (counted from the line's start) falls on an "on" run of the pattern.
bool DashOn(const DashPattern &p, int64_t step)
{
    // Walks the runs until the position falls inside one; even indexes are on. For DashDot, step
    // 40 wraps to 16, less 9 and 6 leaves 1, which lies in the third run (index 2), so the pixel
    // is on.
    int pos = int(step % p.Period);
    for (int k = 0; k < p.Count; ++k) {
        if (pos < p.Runs[size_t(k)])
            return k % 2 == 0;
        pos -= p.Runs[size_t(k)];
    }
    return false;
}

Qt::PenStyle ToQtPenStyle(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Cuts the segment to box (Liang-Barsky); false when nothing of it lies inside.
bool ClipSegment(double &x1, double &y1, double &x2, double &y2, const QRectF &box)
{
    // The visible part is the stretch from t0 to t1 of the segment. For x from 0 to 10 and a box
    // from 2 to 8, the left side raises t0 to 0.2 and the right side lowers t1 to 0.8.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left(), box.right() - x1, y1 - box.top(), box.bottom() - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is either wholly outside it, or the side sets no
        // limit.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    // Both new ends are measured from the old x1 and y1, so these are overwritten last.
    const double nx1 = x1 + t0 * dx;
    const double ny1 = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = nx1;
    y1 = ny1;
    return true;
}

} // namespace

ImageCanvas::ImageCanvas(QImage &image) : m_image(image)
{
    const QImage::Format f = m_image.format();
    // Replaces the caller's image itself. It has to come before the size, stride and bits are
    // read, since the conversion allocates new memory.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_width = m_image.width();
    m_height = m_image.height();
    // bits() detaches the image from shared copies, so it is called before the painter begins;
    // every direct write then relies on this pointer staying valid.
    m_bits = m_image.isNull() ? nullptr : m_image.bits();
    m_stride = m_image.bytesPerLine();
    m_clip = QRect(0, 0, m_width, m_height);
    if (!m_image.isNull()) {
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
}

ImageCanvas::~ImageCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

QFont ImageCanvas::ToQFont(const CanvasFont &font)
{
    QFont f;
    f.setFamilies({font.Name, QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Sans Serif")});
    // Integer arithmetic drops the fraction: size 9 gives 12 pixels, size 10 gives 13. Zero or
    // negative sizes count as 1.
    f.setPixelSize(std::max(1, std::clamp(font.Size, 1, 500) * 96 / 72));
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

void ImageCanvas::ApplyPen()
{
    // Skips building a QPen when nothing changed. Code that sets the painter's pen directly has to
    // clear m_penApplied, as TextOut does, or the next shape would be outlined in the wrong
    // colour.
    if (m_penApplied && m_appliedPen == Pen)
        return;
    QPen pen(ToQtPenStyle(Pen.Style));
    pen.setColor(BgrToQColor(Pen.Color));
    pen.setWidth(std::clamp(Pen.Width, 1, 1000));
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(pen);
    m_appliedPen = Pen;
    m_penApplied = true;
}

void ImageCanvas::ApplyBrush()
{
    if (m_brushApplied && m_appliedBrush == Brush)
        return;
    if (Brush.Style == BrushStyle::Clear)
        m_painter.setBrush(Qt::NoBrush);
    else
        m_painter.setBrush(BgrToQColor(Brush.Color));
    m_appliedBrush = Brush;
    m_brushApplied = true;
}

void ImageCanvas::ApplyFont()
{
    // The colour is not compared, because TextOut passes it to the painter on each call.
    if (m_fontApplied && m_appliedFont.Name == Font.Name && m_appliedFont.Size == Font.Size)
        return;
    m_qfont = ToQFont(Font);
    m_painter.setFont(m_qfont);
    m_appliedFont = Font;
    m_fontApplied = true;
}

// Works in 64 bits so that differences of extreme coordinates cannot overflow. The right and
// bottom of the box are exclusive, and a box of zero width or height can still return true, so
// callers check for that themselves.
bool ImageCanvas::ShapeBox(int l, int t, int r, int b, QRect &box) const
{
    const int64_t x1 = std::min<int64_t>(l, r);
    const int64_t x2 = std::max<int64_t>(l, r);
    const int64_t y1 = std::min<int64_t>(t, b);
    const int64_t y2 = std::max<int64_t>(t, b);
    if (x2 - x1 > MaxShapeExtent || y2 - y1 > MaxShapeExtent)
        return false;
    if (x2 <= m_clip.left() - 1 || y2 <= m_clip.top() - 1 || x1 > m_clip.right() + 1 || y1 > m_clip.bottom() + 1)
        return false;
    box = QRect(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
    return true;
}

// Does no bounds check: x and y must already lie inside the image, which callers ensure through
// m_clip.
void ImageCanvas::PlotSpan(int x, int y, uint32_t argb)
{
    reinterpret_cast<uint32_t *>(m_bits + y * m_stride)[x] = argb;
}

void ImageCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!m_bits || Pen.Style == PenStyle::Clear)
        return;
    if (Pen.Width <= 1) {
        const uint32_t on = BgrToArgb(Pen.Color);
        if (Pen.Style == PenStyle::Solid) {
            if (x1 == x2 || y1 == y2) {
                StraightLine(x1, y1, x2, y2, on);
                return;
            }
            ForEachLinePixel(x1, y1, x2, y2, m_clip, [&](int x, int y, int64_t) { PlotSpan(x, y, on); });
            return;
        }
        const DashPattern pattern = PatternOf(Pen.Style);
        // A solid brush colours the gaps between dashes; with a clear one the picture shows
        // through.
        const bool fillGaps = Brush.Style == BrushStyle::Solid;
        const uint32_t gap = BgrToArgb(Brush.Color);
        ForEachLinePixel(x1, y1, x2, y2, m_clip, [&](int x, int y, int64_t step) {
            if (DashOn(pattern, step))
                PlotSpan(x, y, on);
            else if (fillGaps)
                PlotSpan(x, y, gap);
        });
        return;
    }
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    // Cuts a wide line a little beyond the clip, by the pen width plus 2, so that its round caps
    // at the cut ends stay out of sight and the painter gets moderate coordinates.
    const double margin = double(std::clamp(Pen.Width, 1, 1000)) + 2.0;
    const QRectF box(m_clip.left() - margin, m_clip.top() - margin, m_clip.width() + 2 * margin,
                     m_clip.height() + 2 * margin);
    if (!ClipSegment(fx1, fy1, fx2, fy2, box))
        return;
    ApplyPen();
    ApplyBrush();
    m_painter.drawLine(QPointF(fx1, fy1), QPointF(fx2, fy2));
}

void ImageCanvas::StraightLine(int x1, int y1, int x2, int y2, uint32_t argb)
{
    // The pixels ForEachLinePixel gives a level or upright line: from the first end up to, not
    // including, the second, inside the clip.
    const auto span = [](int64_t from, int64_t to, int64_t lo, int64_t hi, int64_t &first, int64_t &last) {
        // From 2 to 5 covers 2, 3, 4; from 5 to 2 covers 5, 4, 3, kept in rising order. Equal ends
        // give first > last, so nothing is drawn.
        first = from < to ? from : to + 1;
        last = from < to ? to - 1 : from;
        first = std::max(first, lo);
        last = std::min(last, hi);
        return first <= last;
    };
    int64_t first = 0, last = 0;
    if (y1 == y2) {
        if (y1 < m_clip.top() || y1 > m_clip.bottom() || !span(x1, x2, m_clip.left(), m_clip.right(), first, last))
            return;
        auto *row = reinterpret_cast<uint32_t *>(m_bits + y1 * m_stride);
        std::fill(row + first, row + last + 1, argb);
        return;
    }
    if (x1 < m_clip.left() || x1 > m_clip.right() || !span(y1, y2, m_clip.top(), m_clip.bottom(), first, last))
        return;
    for (int64_t y = first; y <= last; ++y)
        reinterpret_cast<uint32_t *>(m_bits + y * m_stride)[x1] = argb;
}

void ImageCanvas::Rectangle(int l, int t, int r, int b)
{
    QRect box;
    if (!m_bits || !ShapeBox(l, t, r, b, box) || box.isEmpty())
        return;
    const int x1 = box.left();
    const int y1 = box.top();
    const int x2 = box.left() + box.width(); // outside, like r
    const int y2 = box.top() + box.height();
    if (Pen.Style == PenStyle::Clear) {
        FillRect(x1, y1, x2, y2);
        return;
    }
    if (Pen.Width > 1) {
        ApplyPen();
        ApplyBrush();
        // Qt's outline reaches one pixel beyond the rectangle's width and height, hence the size
        // less 1 to keep r and b outside.
        m_painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        return;
    }
    if (x2 - x1 <= 2 || y2 - y1 <= 2) {
        // Nothing inside: the outline covers every pixel.
        const CanvasBrush kept = Brush;
        // FillRect paints with Brush, so the pen colour is lent to it and the brush put back
        // afterwards.
        Brush = {Pen.Color, BrushStyle::Solid};
        FillRect(x1, y1, x2, y2);
        Brush = kept;
        return;
    }
    // The sides run round the box, each leaving out its second end, which the next side starts
    // with, so every corner is covered once. For (0, 0, 10, 5) the fill takes columns 1 to 8 and
    // rows 1 to 3.
    FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    DrawLine(x1, y1, x2 - 1, y1);
    DrawLine(x2 - 1, y1, x2 - 1, y2 - 1);
    DrawLine(x2 - 1, y2 - 1, x1, y2 - 1);
    DrawLine(x1, y2 - 1, x1, y1);
}

void ImageCanvas::FillRect(int l, int t, int r, int b)
{
    if (!m_bits || Brush.Style == BrushStyle::Clear)
        return;
    const int64_t x1 = std::max<int64_t>(std::min(l, r), m_clip.left());
    // QRect's right() is the last column inside, while r is the first one outside, hence the + 1:
    // with a clip of columns 0 to 99, filling 90 to 120 paints 90 to 99.
    const int64_t x2 = std::min<int64_t>(std::max(l, r), int64_t(m_clip.right()) + 1);
    const int64_t y1 = std::max<int64_t>(std::min(t, b), m_clip.top());
    const int64_t y2 = std::min<int64_t>(std::max(t, b), int64_t(m_clip.bottom()) + 1);
    if (x1 >= x2 || y1 >= y2)
        return;
    const uint32_t argb = BgrToArgb(Brush.Color);
    for (int64_t y = y1; y < y2; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(m_bits + y * m_stride);
        std::fill(row + x1, row + x2, argb);
    }
}

void ImageCanvas::Ellipse(int l, int t, int r, int b)
{
    QRect box;
    if (!ShapeBox(l, t, r, b, box) || box.width() < 1 || box.height() < 1)
        return;
    ApplyPen();
    ApplyBrush();
    m_painter.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void ImageCanvas::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH)
{
    QRect box;
    if (!ShapeBox(l, t, r, b, box) || box.width() < 1 || box.height() < 1)
        return;
    ApplyPen();
    ApplyBrush();
    // cornerW and cornerH are full corner diameters and Qt takes radii, so 10 becomes 5.
    m_painter.drawRoundedRect(box.adjusted(0, 0, -1, -1), std::clamp(cornerW, 0, 1 << 16) / 2.0,
                              std::clamp(cornerH, 0, 1 << 16) / 2.0, Qt::AbsoluteSize);
}

void ImageCanvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    QRect box;
    // At least 2 pixels each way keeps ax and ay above zero, as angleOf divides by them.
    if (!ShapeBox(l, t, r, b, box) || box.width() < 2 || box.height() < 2)
        return;
    const QRectF ell(box.left(), box.top(), box.width() - 1, box.height() - 1);
    const double cx = ell.center().x();
    const double cy = ell.center().y();
    const double ax = ell.width() / 2.0;
    const double ay = ell.height() / 2.0;
    // The ellipse's own angle of the point where the ray through (x, y) meets it; screen rows
    // grow downwards, angles counter-clockwise.
    const auto angleOf = [&](int x, int y) {
        return std::atan2(-(double(y) - cy) / ay, (double(x) - cx) / ax) * 180.0 / M_PI;
    };
    const double start = angleOf(x3, y3);
    double span = angleOf(x4, y4) - start;
    // Makes the arc run counter-clockwise from the first ray to the second. From the top (90) to
    // the right (0) gives -90, which becomes 270; two equal rays give the whole ellipse.
    while (span <= 0.0)
        span += 360.0;
    ApplyPen();
    // Qt counts angles in sixteenths of a degree, so a span of 270 is passed as 4320.
    m_painter.drawArc(ell, int(std::lround(start * 16.0)), int(std::lround(span * 16.0)));
}

void ImageCanvas::TextOut(int x, int y, const QString &text)
{
    if (!m_bits || text.isEmpty() || x >= m_clip.right() + 1 || y >= m_clip.bottom() + 1)
        return;
    ApplyFont();
    const QFontMetrics fm(m_qfont);
    const int h = fm.height();
    if (int64_t(y) + h <= m_clip.top())
        return;
    // Measuring shapes the text once more than drawing it does: only a background to fill, or
    // a start left of the clip, needs the width.
    const bool filled = Brush.Style != BrushStyle::Clear;
    if (filled || x < m_clip.left()) {
        const int w = fm.horizontalAdvance(text);
        if (int64_t(x) + w <= m_clip.left())
            return;
        FillRect(x, y, x + w, y + h); // the background, when the brush is not clear
    }
    m_painter.setPen(BgrToQColor(Font.Color));
    // The painter now holds the text colour, so the next shape has to set its own pen again.
    m_penApplied = false;
    // y is the top of the text, but Qt places the baseline, which lies one ascent lower.
    m_painter.drawText(QPointF(x, double(y) + fm.ascent()), text);
}

int ImageCanvas::TextWidth(const QString &text)
{
    ApplyFont();
    return QFontMetrics(m_qfont).horizontalAdvance(text);
}

int ImageCanvas::TextHeight(const QString &)
{
    ApplyFont();
    return QFontMetrics(m_qfont).height();
}

// ShapeBox puts the corners in order, so swapped corners give the same picture, not a mirrored
// one.
void ImageCanvas::StretchDraw(int l, int t, int r, int b, const QImage &image)
{
    QRect box;
    if (image.isNull() || !ShapeBox(l, t, r, b, box) || box.isEmpty())
        return;
    m_painter.drawImage(box, image);
}

void ImageCanvas::Draw(int x, int y, const QImage &image)
{
    // The sums are made in 64 bits so that a position near the integer limit does not wrap round.
    if (image.isNull() || x > m_clip.right() || y > m_clip.bottom() || int64_t(x) + image.width() <= m_clip.left()
        || int64_t(y) + image.height() <= m_clip.top())
        return;
    m_painter.drawImage(QPoint(x, y), image);
}

// Checks against the whole picture rather than the clip, so pixels outside the clip can still be
// read; outside the picture the result is 0.
CanvasColor ImageCanvas::Pixel(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return ArgbToBgr(reinterpret_cast<const uint32_t *>(m_bits + y * m_stride)[x]);
}

void ImageCanvas::SetPixel(int x, int y, CanvasColor color)
{
    if (!m_bits || !m_clip.contains(x, y))
        return;
    PlotSpan(x, y, BgrToArgb(color));
}

// The row is not limited by the clip. Whoever writes through it has to keep x within the width, as
// SmoothPlotter does.
uint32_t *ImageCanvas::ScanLine(int y)
{
    if (!m_bits || y < 0 || y >= m_height)
        return nullptr;
    return reinterpret_cast<uint32_t *>(m_bits + y * m_stride);
}

void ImageCanvas::SetClipRect(const QRect &r)
{
    // Direct writes test only m_clip, so cutting it to the picture is what keeps them inside the
    // image memory. A rectangle wholly outside leaves an empty clip, and those writes then do
    // nothing.
    m_clip = r.normalized() & QRect(0, 0, m_width, m_height);
    if (m_painter.isActive())
        m_painter.setClipRect(m_clip);
}

void ImageCanvas::ClearClip()
{
    m_clip = QRect(0, 0, m_width, m_height);
    if (m_painter.isActive())
        m_painter.setClipping(false);
}
