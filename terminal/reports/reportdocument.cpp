#include "terminal/reports/reportdocument.h"

#include "terminal/reports/reportdesign.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// One family for every report text; Chinese glyphs come from the system's fallback fonts.
QFont cellFont(const TReportCell &c, double deviceDpi)
{
    QFont f(QStringLiteral("Sans Serif"));
    // The painter is scaled to millimetres: a font of P points is P x dpi / 72 device pixels
    // before the scale, and must come out as the cell's size in millimetres after it.
    const double mm = c.FontSize * 25.4 / 72.0;
    f.setPointSizeF(std::max(0.1, mm * 72.0 / deviceDpi));
    f.setBold(c.Bold);
    return f;
}

} // namespace

void TReportDocument::DrawPage(QPainter &Painter, int Page, const QRectF &Target) const
{
    if (Page < 0 || Page >= PageCount() || PageSize.isEmpty() || Target.isEmpty())
        return;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter.translate(Target.topLeft());
    const double sx = Target.width() / PageSize.width();
    const double sy = Target.height() / PageSize.height();
    Painter.scale(sx, sy);
    const double dpi = Painter.device() ? Painter.device()->logicalDpiY() : 96.0;
    QPen pen(Qt::black);
    pen.setWidthF(0.2);
    Painter.setPen(pen);
    for (const TReportRow &row : Pages[size_t(Page)].Rows) {
        for (const TReportCell &c : row.Cells) {
            if (!c.Text.isEmpty()) {
                Painter.setFont(cellFont(c, dpi));
                const QRectF inner = c.Rect.adjusted(0.6, 0, -0.6, 0);
                int flags = c.Align;
                if (c.WordWrap)
                    flags |= Qt::TextWordWrap;
                Painter.save();
                Painter.setClipRect(c.Rect);
                Painter.drawText(inner, flags, c.Text);
                Painter.restore();
            }
            const QRectF &r = c.Rect;
            if (c.Frame & FrameLeft)
                Painter.drawLine(r.topLeft(), r.bottomLeft());
            if (c.Frame & FrameTop)
                Painter.drawLine(r.topLeft(), r.topRight());
            if (c.Frame & FrameRight)
                Painter.drawLine(r.topRight(), r.bottomRight());
            if (c.Frame & FrameBottom)
                Painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    Painter.restore();
}

QImage TReportDocument::RenderPage(int Page, double Dpi) const
{
    const int w = std::clamp(int(std::lround(PageSize.width() / 25.4 * Dpi)), 1, 20000);
    const int h = std::clamp(int(std::lround(PageSize.height() / 25.4 * Dpi)), 1, 20000);
    QImage image(w, h, QImage::Format_RGB32);
    const int dpm = int(std::lround(Dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawPage(p, Page, QRectF(0, 0, w, h));
    return image;
}

std::vector<std::vector<const TReportCell *>> TReportDocument::PageLines(int Page) const
{
    std::vector<std::vector<const TReportCell *>> lines;
    if (Page < 0 || Page >= PageCount())
        return lines;
    for (const TReportRow &row : Pages[size_t(Page)].Rows) {
        // Tops within a tenth of a millimetre are one line.
        std::map<long, std::vector<const TReportCell *>> byTop;
        for (const TReportCell &c : row.Cells)
            byTop[std::lround(c.Rect.top() * 10)].push_back(&c);
        for (auto &[top, cells] : byTop) {
            std::stable_sort(cells.begin(), cells.end(),
                             [](const TReportCell *a, const TReportCell *b) { return a->Rect.left() < b->Rect.left(); });
            lines.push_back(std::move(cells));
        }
    }
    return lines;
}
