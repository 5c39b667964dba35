/*
 * Paints a flat button by hand and turns a left click into a dialog result and a signal. The
 * setters here store a value and schedule a repaint; those that shape the gradient go through
 * RebuildGradient, which renders a thin strip that paintEvent stretches over the whole button.
 * Mouse, focus and enabled changes meet in SetHighlighted, whose flag picks the fill colour. Press
 * and release are paired through a second flag before Click runs.
 */
#include "terminal/charts/dialogs/flatgp.h"

#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// One channel of gradient line k of n: start - k * (start - end) / n, halves to even.
int GradientChannel(int start, int end, int k, int n)
{
    return static_cast<int>(std::nearbyint(start - static_cast<double>(k) * (start - end) / n));
}

QColor Mix(TColor from, TColor to, int k, int n)
{
    const TColor a = ColorToRGB(from);
    const TColor b = ColorToRGB(to);
    // Red sits in the low byte, green in the next and blue in the third: 0x8396A0 splits into red
    // A0, green 96 and blue 83.
    auto part = [](TColor c, int shift) { return (static_cast<quint32>(c) >> shift) & 0xFF; };
    const int r = GradientChannel(int(part(a, 0)), int(part(b, 0)), k, n);
    const int g = GradientChannel(int(part(a, 8)), int(part(b, 8)), k, n);
    const int bl = GradientChannel(int(part(a, 16)), int(part(b, 16)), k, n);
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(bl, 0, 255));
}

} // namespace

TFlatGP::TFlatGP(QWidget *parent) : QWidget(parent)
{
    resize(185, 41);
    // Neither Tab nor a click gives the button the focus, so the focus handlers below matter only
    // when setFocus is called or the policy is changed from outside.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
}

void TFlatGP::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TFlatGP::SetStretch(bool on)
{
    m_stretch = on;
    update();
}

void TFlatGP::SetEdgeBorders(int edges)
{
    // Bits outside the four edges are dropped, because paintEvent compares the value with AllEdges
    // to choose the rounded outline: 31 becomes 15 and still counts as all four.
    m_edges = edges & AllEdges;
    update();
}

void TFlatGP::SetTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TFlatGP::SetColor(TColor color)
{
    m_color = color;
    update();
}

void TFlatGP::SetColorShadow(TColor color)
{
    m_colorShadow = color;
    update();
}

void TFlatGP::SetColorBorder(TColor color)
{
    m_colorBorder = color;
    update();
}

void TFlatGP::SetBeginColor(TColor color)
{
    m_beginColor = color;
    RebuildGradient();
}

void TFlatGP::SetOverColor(TColor color)
{
    m_overColor = color;
    RebuildGradient();
}

void TFlatGP::SetFlatStyle(TFlatStyle style)
{
    m_flatStyle = style;
    RebuildGradient();
}

void TFlatGP::SetFlatX(TFlatX side)
{
    m_flatX = side;
    // RebuildGradient leaves the picture alone under fsNone, so a strip made for the former side
    // is dropped here. Switching back to fsColor builds a new one.
    if (m_flatStyle == fsNone)
        m_gradient = QImage();
    RebuildGradient();
}

void TFlatGP::SetMouseFlat(bool on)
{
    m_mouseFlat = on;
    update();
}

void TFlatGP::SetRound(bool on)
{
    m_round = on;
    update();
}

void TFlatGP::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TFlatGP::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// Lines of one pixel from BeginColor on the start side to OverColor: rows for a gradient that
// starts at the top or bottom (5 pixels wide, as high as the button), columns for one that
// starts at the left or right (as wide as the button, 5 pixels high). Lines count from 0 at a
// top or left start and from 1 at a bottom or right start.
void TFlatGP::RebuildGradient()
{
    // Other styles need no new strip, and paintEvent tests the style before it draws one, so only
    // a repaint is due.
    if (m_flatStyle != fsColor) {
        update();
        return;
    }
    const bool rows = m_flatX == FxTop || m_flatX == FxBottom;
    // At least one line, since n is the divisor in GradientChannel and an image of size 0 would be
    // null. The count is the button's size at this moment; a later resize only scales the strip
    // until the next rebuild.
    const int n = std::max(rows ? height() : width(), 1);
    m_gradient =
        rows ? QImage(GradientThickness, n, QImage::Format_RGB32) : QImage(n, GradientThickness, QImage::Format_RGB32);
    for (int line = 0; line < n; ++line) {
        int k = line;
        if (m_flatX == FxBottom || m_flatX == FxRight)
            k = n - line;
        const QRgb rgb = Mix(m_beginColor, m_overColor, k, n).rgb();
        for (int across = 0; across < GradientThickness; ++across) {
            if (rows)
                m_gradient.setPixel(across, line, rgb);
            else
                m_gradient.setPixel(line, across, rgb);
        }
    }
    // In paintEvent this flag affects only the glyph, as the gradient is stretched anyway. A
    // caller that wants the glyph at (1, 1) must call SetStretch(false) after the gradient
    // setters.
    m_stretch = true;
    update();
}

void TFlatGP::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = rect();
    const int right = client.width();
    const int bottom = client.height();

    // Background: the fill, or nothing (the parent shows through) when transparent.
    if (m_hovered || !m_transparent) {
        const QColor fill = ToQColor(m_hovered ? m_colorShadow : m_color);
        if (m_round) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            QPainterPath path;
            path.addRoundedRect(QRectF(client), 4, 4);
            painter.fillPath(path, fill);
        } else {
            painter.fillRect(client, fill);
        }
    }

    // Picture, then the gradient over it.
    if (!m_glyph.isNull()) {
        m_imageWidth = m_glyph.width();
        m_imageHeight = m_glyph.height();
        if (m_stretch)
            painter.drawImage(client, m_glyph);
        else
            painter.drawImage(QPoint(1, 1), m_glyph);
    }
    if (m_flatStyle == fsColor && !m_gradient.isNull())
        painter.drawImage(client, m_gradient);

    // Border: the rounded outline only with all four edges; otherwise a line per edge, each
    // leaving out its last pixel.
    const QColor border = ToQColor(m_colorBorder);
    if (m_round && m_edges == AllEdges) {
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        // One pixel smaller each way, because the pen would otherwise draw the right and bottom
        // lines just outside the widget.
        painter.drawRoundedRect(QRectF(client).adjusted(0, 0, -1, -1), 4, 4);
    } else {
        auto line = [&](int x1, int y1, int x2, int y2) {
            // From (x1, y1) towards (x2, y2), horizontal or vertical, without the end pixel.
            if (y1 == y2) {
                // Clipping to the button makes the overlong calls below harmless: at a width of
                // 185, the top line from -1 to 186 fills pixels 0 to 184.
                const int from = std::max(std::min(x1, x2), 0);
                const int to = std::min(std::max(x1, x2) - 1, right - 1);
                if (from <= to)
                    painter.fillRect(QRect(from, y1, to - from + 1, 1), border);
            } else {
                const int from = std::max(std::min(y1, y2), 0);
                const int to = std::min(std::max(y1, y2) - 1, bottom - 1);
                if (from <= to)
                    painter.fillRect(QRect(x1, from, 1, to - from + 1), border);
            }
        };
        if (m_edges & ebLeft)
            line(0, 0, 0, bottom);
        if (m_edges & ebTop)
            line(-1, 0, right + 1, 0);
        if (m_edges & ebRight)
            line(right - 1, 0, right - 1, bottom);
        if (m_edges & ebBottom)
            line(-1, bottom - 1, right + 1, bottom - 1);
    }

    // Caption on a clear brush, single line, vertically centred; a disabled button embossed.
    if (!m_caption.isEmpty()) {
        QFont captionFont = font();
        captionFont.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(captionFont);
        // Only the horizontal part of the alignment counts. Centre is tested before right, and a
        // value with neither goes left.
        const int flags = Qt::TextSingleLine | Qt::AlignVCenter
            | (m_alignment & Qt::AlignHCenter     ? Qt::AlignHCenter
                   : m_alignment & Qt::AlignRight ? Qt::AlignRight
                                                  : Qt::AlignLeft);
        if (isEnabled()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(client, flags, m_caption);
        } else {
            // The light copy, one pixel down and to the right, must come first so that the dark
            // text lies on top of it.
            painter.setPen(ToQColor(clBtnHighlight));
            painter.drawText(client.translated(1, 1), flags, m_caption);
            painter.setPen(ToQColor(clBtnShadow));
            painter.drawText(client, flags, m_caption);
        }
    }
}

void TFlatGP::SetHighlighted(bool on)
{
    // enterEvent calls this for every other flat button of the window, so an unchanged state must
    // not cost a repaint.
    if (m_hovered == on)
        return;
    m_hovered = on;
    update();
}

void TFlatGP::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The highlight moves here from any other flat button of the window.
    if (QWidget *top = window()) {
        // The search covers all nesting levels. A button highlighted by focus loses its highlight
        // here too and does not get it back when the mouse leaves this one.
        for (TFlatGP *other : top->findChildren<TFlatGP *>()) {
            if (other != this)
                other->SetHighlighted(false);
        }
    }
    SetHighlighted(true);
}

void TFlatGP::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    SetHighlighted(false);
}

void TFlatGP::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (isEnabled())
        SetHighlighted(true);
}

void TFlatGP::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    SetHighlighted(false);
}

void TFlatGP::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            SetHighlighted(false);
        // Needed even when the highlight did not change, since the enabled state decides whether
        // the caption is embossed.
        update();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
}

void TFlatGP::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void TFlatGP::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press and a left release, both on this button; dragging out before
    // letting go cancels it. The flag is read before it is cleared, and releasing another button
    // in between clears it as well.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        Click();
}

void TFlatGP::Click()
{
    if (m_modalResult != 0) {
        // Only the nearest dialog above the button gets the result. A result of 0 means that the
        // button closes nothing, so 0, which is QDialog::Rejected, cannot be handed on this way.
        // The dialog's result is already set when the slots of clicked run.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(w)) {
                dialog->done(m_modalResult);
                break;
            }
        }
    }
    emit clicked();
}
