/*
 * Lays pages of equal size out in one column and draws those in view. Zoom changes and viewport
 * resizes go through relayout, which works out the page size, drops pictures of another size and
 * sets the scroll bars; painting relies on these values. Scrolling picks the page that shows most
 * as the current one, while SetCurrentPage scrolls to a page, and m_settingPage keeps the second
 * from setting off the first. The current page is 1-based; drawing, layout and the picture map
 * count from 0.
 */
#include "terminal/windows/reports/reportpageview.h"

#include "terminal/reports/reportdocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 12;  // desk around the pages
constexpr int Spacing = 12; // desk between two pages
// Has to stay below Spacing: painting starts at the page whose slot, gap included, holds the
// viewport's top, and the shadow must end within that gap.
constexpr int ShadowOffset = 3;
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 8;
// Pictures kept at once: the pages on screen and a few neighbours for scrolling back.
constexpr size_t MaxPictures = 6;
// A page picture larger than this (about 24 MB) is not made: at such zooms only the part of a
// page that the viewport shows is drawn, at every paint.
constexpr qint64 MaxPicturePixels = 6'000'000;

} // namespace

TReportPageView::TReportPageView(const TReportDocument &Document, QWidget *Parent)
    : QAbstractScrollArea(Parent)
    , m_doc(Document)
{
    setObjectName(QStringLiteral("Preview"));
    // Always there, so that fitting the page to the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    // Set before relayout, which reads it.
    m_current = PageCount() > 0 ? 1 : 0;
    relayout();
}

int TReportPageView::PageCount() const
{
    return m_doc.PageCount();
}

// Converts millimetres at the screen's logical dpi: 210 mm at 96 dpi and factor 1 is 210 / 25.4 *
// 96 = 793.7, so 794 pixels. The lower bound of 1 keeps fitFactor from dividing by zero.
QSize TReportPageView::pageSize(double Factor) const
{
    const auto pixels = [Factor](double Mm, int Dpi) {
        return std::clamp(int(std::lround(Mm / 25.4 * Dpi * Factor)), 1, 20000);
    };
    return {pixels(m_doc.PageSize.width(), logicalDpiX()), pixels(m_doc.PageSize.height(), logicalDpiY())};
}

// Room inside the desk margin divided by the page's size at factor 1. A 794 x 1123 page in a 900 x
// 700 viewport gives 876 / 794 = 1.10 by width and 676 / 1123 = 0.60 by height; FitInView takes
// the smaller.
double TReportPageView::fitFactor(TZoomMode Mode) const
{
    const QSize one = pageSize(1);
    const double byWidth = double(std::max(1, viewport()->width() - 2 * Margin)) / one.width();
    if (Mode == TZoomMode::FitToWidth)
        return byWidth;
    const double byHeight = double(std::max(1, viewport()->height() - 2 * Margin)) / one.height();
    return std::min(byWidth, byHeight);
}

void TReportPageView::SetZoomFactor(double Factor)
{
    // Clamping would not catch NaN.
    if (!std::isfinite(Factor))
        return;
    // Leaves the fit modes, so later resizes keep this factor.
    m_mode = TZoomMode::Custom;
    m_zoom = std::clamp(Factor, MinZoom, MaxZoom);
    relayout();
}

void TReportPageView::ZoomIn(double Step)
{
    // relayout stores fitted factors in m_zoom too, so zooming goes on from what is seen: a fitted
    // 0.8 becomes 1.0 with the default step.
    SetZoomFactor(m_zoom * Step);
}

void TReportPageView::ZoomOut(double Step)
{
    if (Step > 0)
        SetZoomFactor(m_zoom / Step);
}

void TReportPageView::FitToWidth()
{
    m_mode = TZoomMode::FitToWidth;
    relayout();
}

void TReportPageView::FitInView()
{
    m_mode = TZoomMode::FitInView;
    relayout();
}

QRect TReportPageView::PageRect(int Page) const
{
    const int room = viewport()->width() - m_page.width();
    // The horizontal range is above zero exactly when room is under two margins, so a centred page
    // never has a scroll offset to subtract.
    const int left = room >= 2 * Margin ? room / 2 : Margin - horizontalScrollBar()->value();
    const int top = Margin + Page * (m_page.height() + Spacing) - verticalScrollBar()->value();
    return {left, top, m_page.width(), m_page.height()};
}

void TReportPageView::relayout()
{
    // Where the reader is: the current page and how far into it the viewport's top lies, kept
    // across the change of size.
    const int stride = m_page.height() + Spacing;
    // Taken before the page size and ranges change below, since the old position is lost then.
    const int page = std::max(0, m_current - 1);
    // With pages 1000 high the stride is 1012; page index 2 at scroll 2530 gives 506 / 1012 = 0.5,
    // and at a new stride of 2012 the value becomes 2.5 * 2012 = 5030. It is negative when the
    // current page starts below the viewport's top. On the first call m_page is still invalid,
    // with height -1, and the test yields 0.
    const double into = stride > Spacing ? double(verticalScrollBar()->value() - page * stride) / stride : 0;

    if (m_mode != TZoomMode::Custom)
        m_zoom = std::clamp(fitFactor(m_mode), MinZoom, MaxZoom);
    const QSize size = pageSize(m_zoom);
    // The map is keyed by page alone, so pictures of another size may not stay in it.
    if (size != m_page) {
        m_pictures.clear();
        m_page = size;
    }

    const int n = PageCount();
    const int newStride = m_page.height() + Spacing;
    const int contentHeight = n > 0 ? 2 * Margin + n * m_page.height() + (n - 1) * Spacing : 0;
    const int contentWidth = m_page.width() + 2 * Margin;
    const QSize view = viewport()->size();

    // setRange can clamp the value and so scroll; the flag keeps m_current from changing through
    // such steps.
    m_settingPage = true;
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, std::max(0, contentHeight - view.height()));
    v->setPageStep(view.height());
    v->setSingleStep(std::max(1, m_page.height() / 20));
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - view.width()));
    h->setPageStep(view.width());
    h->setSingleStep(std::max(1, m_page.width() / 20));
    v->setValue(int(std::lround((page + into) * newStride)));
    m_settingPage = false;
    viewport()->update();
}

void TReportPageView::SetCurrentPage(int Page)
{
    const int n = PageCount();
    if (n == 0)
        return;
    Page = std::clamp(Page, 1, n);
    // Near the end the bar may stop short. Three pages of 1000 in a viewport 2500 high scroll to
    // 548 at most, where pages 2 and 3 both show whole and the scroll handler would choose 2; the
    // flag lets a request for 3 stand.
    m_settingPage = true;
    verticalScrollBar()->setValue((Page - 1) * (m_page.height() + Spacing));
    m_settingPage = false;
    // Asking for the current page again still scrolls to its top but sends no signal.
    if (Page != m_current) {
        m_current = Page;
        emit CurrentPageChanged(m_current);
    }
}

void TReportPageView::updateCurrentPage()
{
    const int n = PageCount();
    if (n == 0 || m_settingPage)
        return;
    const int stride = m_page.height() + Spacing;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The page whose slot, gap included, holds the viewport's top; the clamp covers the margins at
    // both ends.
    const int first = std::clamp((top - Margin) / stride, 0, n - 1);
    int best = first, bestShown = -1;
    for (int p = first; p < n; ++p) {
        const int pageTop = Margin + p * stride;
        if (pageTop >= bottom)
            break;
        // Zero or negative when the viewport starts in the gap below this page; the next page in
        // view then wins.
        const int shown = std::min(bottom, pageTop + m_page.height()) - std::max(top, pageTop);
        // Strictly more, so the upper page wins a tie. At scroll 700 with a viewport 600 high,
        // pages of 1000 show 312 and 276 pixels and page 1 stays current.
        if (shown > bestShown) {
            best = p;
            bestShown = shown;
        }
    }
    if (best + 1 != m_current) {
        m_current = best + 1;
        emit CurrentPageChanged(m_current);
    }
}

void TReportPageView::scrollContentsBy(int, int)
{
    updateCurrentPage();
    viewport()->update();
}

void TReportPageView::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    relayout();
}

// Returns the kept picture or draws it first. The reference holds only until the picture is
// evicted or the map cleared, so it is for immediate use.
const QImage &TReportPageView::pagePicture(int Page, const QSize &Size)
{
    auto found = m_pictures.find(Page);
    if (found != m_pictures.end())
        return found->second;
    if (m_pictures.size() >= MaxPictures) {
        // The picture farthest from the page being read goes.
        const int here = m_current - 1;
        auto far = std::max_element(m_pictures.begin(), m_pictures.end(), [here](const auto &a, const auto &b) {
            return std::abs(a.first - here) < std::abs(b.first - here);
        });
        m_pictures.erase(far);
    }
    const double ratio = devicePixelRatioF();
    // Device pixels: 794 x 1123 at ratio 2 makes a 1588 x 2246 picture. The ratio set on it lets
    // DrawPage keep to logical units.
    QImage picture((QSizeF(Size) * ratio).toSize(), QImage::Format_RGB32);
    m_largestPicture = std::max(m_largestPicture, qint64(picture.width()) * picture.height());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    m_doc.DrawPage(painter, Page, QRectF(QPointF(0, 0), QSizeF(Size)));
    painter.end();
    ++m_drawn;
    return m_pictures.emplace(Page, std::move(picture)).first->second;
}

void TReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const int n = PageCount();
    if (n == 0)
        return;
    const int stride = m_page.height() + Spacing;
    const int top = verticalScrollBar()->value();
    const int first = std::clamp((top - Margin) / stride, 0, n - 1);
    const QRect area = viewport()->rect();
    for (int p = first; p < n; ++p) {
        const QRect r = PageRect(p);
        // QRect's bottom is the last row inside, hence the + 1.
        if (r.top() >= area.bottom() + 1)
            break;
        if (!r.adjusted(0, 0, ShadowOffset, ShadowOffset).intersects(area))
            continue;
        painter.fillRect(r.translated(ShadowOffset, ShadowOffset), palette().color(QPalette::Shadow));
        const double ratio = devicePixelRatioF();
        // Counted in device pixels: a 794 x 1123 page at ratio 1 passes the limit at a zoom of
        // about 2.6.
        if (qint64(m_page.width()) * m_page.height() * ratio * ratio <= MaxPicturePixels) {
            painter.drawImage(r.topLeft(), pagePicture(p, m_page));
            continue;
        }
        // High zoom: the visible part of the page alone, drawn now and not kept.
        const QRect shown = r.intersected(area);
        if (shown.isEmpty())
            continue;
        QImage part((QSizeF(shown.size()) * ratio).toSize(), QImage::Format_RGB32);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::white);
        m_largestPicture = std::max(m_largestPicture, qint64(part.width()) * part.height());
        QPainter partPainter(&part);
        partPainter.setClipRect(QRect(QPoint(0, 0), shown.size()));
        // Shifts the page so that its visible part falls on the picture: with the page's top at
        // -500 and the part's at 0, drawing starts at -500.
        m_doc.DrawPage(partPainter, p, QRectF(QPointF(r.topLeft() - shown.topLeft()), QSizeF(m_page)));
        partPainter.end();
        ++m_drawn;
        painter.drawImage(shown.topLeft(), part);
    }
}

void TReportPageView::wheelEvent(QWheelEvent *Event)
{
    if (Event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units, so 240 zooms by 1.1 squared, 1.21; turning back divides by
        // the same factor.
        const int steps = Event->angleDelta().y() / 120;
        if (steps > 0)
            ZoomIn(std::pow(1.1, steps));
        else if (steps < 0)
            ZoomOut(std::pow(1.1, -steps));
        Event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(Event);
}

void TReportPageView::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Home: SetCurrentPage(1); break;
    case Qt::Key_End: SetCurrentPage(PageCount()); break;
    // Other keys go to the base class, which decides itself whether to accept them.
    default: QAbstractScrollArea::keyPressEvent(Event); return;
    }
    Event->accept();
}
