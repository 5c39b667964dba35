#include "terminal/reports/reportdocument.h"

#include "terminal/reports/reportdesign.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QFont reportFont(double points, bool bold, double deviceDpi)
{
    QFont f;
    f.setFamilies(ReportFontFamilies());
    // The painter is scaled to millimetres: a font of P points is P x dpi / 72 device pixels
    // before the scale, and must come out as the cell's size in millimetres after it.
    const double mm = points * 25.4 / 72.0;
    f.setPointSizeF(std::max(0.1, mm * 72.0 / deviceDpi));
    f.setBold(bold);
    return f;
}

constexpr double CellPadding = 0.6; // millimetres left and right inside a cell's box

// A figure as the statement formats it: digits with separators, a sign or parentheses.
bool isNumber(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringLiteral(",.-+()% ").contains(c))
            return false;
    }
    return digit;
}

} // namespace

// The families of every report text: the sans serif face for Latin letters and figures, then a
// Chinese face that has a bold of its own. A bold that the font system makes up is the regular
// face drawn twice a hair apart, which at the statement's 7 points smears the strokes of "合计"
// together on paper and in PDF. Without such a face the system's fallback serves as before.
QStringList ReportFontFamilies()
{
    static const QStringList families = [] {
        QStringList out{QStringLiteral("Sans Serif")};
        for (const char *cjk : {"Noto Sans CJK SC", "Noto Sans CJK TC", "Source Han Sans SC", "Source Han Sans CN"}) {
            const QString family = QString::fromLatin1(cjk);
            if (QFontDatabase::hasFamily(family) && QFontDatabase::bold(family, QStringLiteral("Bold"))) {
                out << family;
                break;
            }
        }
        return out;
    }();
    return families;
}

double ReportTextWidth(const QString &Text, double Points, bool Bold)
{
    // Measured at a fine resolution, where the hinting of glyph advances is negligible: the
    // width in millimetres is then the same at every zoom and on every printer.
    constexpr double MeasureDpi = 1200;
    QFont f;
    f.setFamilies(ReportFontFamilies());
    f.setPixelSize(std::max(1, int(std::lround(Points * MeasureDpi / 72.0))));
    f.setBold(Bold);
    const QFontMetricsF metrics(f);
    return metrics.horizontalAdvance(Text) / MeasureDpi * 25.4;
}

TReportCellFit FitReportCell(const TReportCell &Cell)
{
    TReportCellFit fit{Cell.Text, Cell.FontSize, false};
    if (Cell.WordWrap || Cell.Text.isEmpty())
        return fit;
    const double room = Cell.Rect.width() - 2 * CellPadding;
    const double width = ReportTextWidth(Cell.Text, Cell.FontSize, Cell.Bold);
    if (width <= room)
        return fit;
    const double floor = std::min(ReportMinFontSize, Cell.FontSize);
    // Rounded down to a tenth of a point, with a little room for the painter's own rounding.
    const double size = std::floor(Cell.FontSize * room / width * 0.98 * 10) / 10;
    if (size >= floor) {
        fit.FontSize = size;
        return fit;
    }
    fit.FontSize = floor;
    fit.Cut = true;
    if (isNumber(Cell.Text)) {
        const double hash = std::max(0.01, ReportTextWidth(QStringLiteral("#"), floor, Cell.Bold));
        fit.Text = QString(std::max(1, int(room / hash)), u'#');
        return fit;
    }
    // The longest start of the text that fits with the mark.
    const QString mark = QStringLiteral("…");
    int lo = 0, hi = int(Cell.Text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (ReportTextWidth(Cell.Text.left(mid) + mark, floor, Cell.Bold) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    fit.Text = Cell.Text.left(lo) + mark;
    return fit;
}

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
                const TReportCellFit fit = FitReportCell(c);
                Painter.setFont(reportFont(fit.FontSize, c.Bold, dpi));
                const QRectF inner = c.Rect.adjusted(CellPadding, 0, -CellPadding, 0);
                int flags = c.Align;
                if (c.WordWrap)
                    flags |= Qt::TextWordWrap;
                Painter.save();
                Painter.setClipRect(c.Rect);
                Painter.drawText(inner, flags, fit.Text);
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
            std::stable_sort(cells.begin(), cells.end(), [](const TReportCell *a, const TReportCell *b) {
                return a->Rect.left() < b->Rect.left();
            });
            lines.push_back(std::move(cells));
        }
    }
    return lines;
}
