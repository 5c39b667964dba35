/*
 * Paints popup menu entries by hand and leaves everything else to the Fusion style. drawControl
 * lays down the background, then the check mark, the caption with its shortcut, and the submenu
 * arrow, each over the one before. sizeFromContents widens the entries by the same IconStrip that
 * drawControl keeps free at the left, so the two must change together.
 */
#include "terminal/charts/control/chartmenustyle.h"

#include "public/gfx/tcolor.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int IconStrip = 20;

} // namespace

ChartMenuStyle::ChartMenuStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

void ChartMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // The cast gives null when the option is not a menu item, so those calls go to the base style
    // as well.
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QColor face = ToQColor(clBtnFace);
    const QRect r = item->rect;
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    // A separator is never drawn as highlighted, even when its state says it is selected.
    const bool highlighted = (item->state & State_Selected) && !separator;
    painter->save();
    if (!highlighted) {
        painter->fillRect(r, face);
        painter->fillRect(QRect(r.left() + IconStrip, r.top(), r.width() - IconStrip, r.height()), Qt::white);
        if (separator) {
            const int y = r.top() + r.height() / 2;
            painter->setPen(face);
            painter->drawLine(r.left() + IconStrip, y, r.right(), y);
        }
    } else {
        painter->setPen(QColor(49, 105, 198));
        painter->setBrush(QColor(198, 211, 239));
        // An outline one pixel wide falls just outside the right and bottom of its rectangle, so
        // the rectangle is made one pixel smaller to stay inside the entry.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!separator) {
        if (item->checked) {
            const int side = r.height() - 2;
            const QRect box(r.left() + 1, r.top() + 1, side, side);
            painter->fillRect(box, highlighted ? face : QColor(231, 231, 231));
            painter->setPen(Qt::white);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::red);
            // The same two-stroke tick is drawn three times, each one pixel lower, which makes it
            // three pixels thick.
            for (int i = 0; i < 3; ++i) {
                const int l = r.left();
                const int t = r.top();
                painter->drawLine(l + 5, t + 8 + i, l + 7, t + 10 + i);
                painter->drawLine(l + 7, t + 10 + i, l + 12, t + 5 + i);
            }
        }
        QString caption = item->text;
        QString shortcut;
        // Qt puts the shortcut after a tab in the entry's text: "Save\tCtrl+S" is split into
        // "Save" and "Ctrl+S".
        if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
            shortcut = caption.mid(tab + 1);
            caption.truncate(tab);
        }
        // The 11 pixels taken off the right leave room for the arrow. In an entry 200 wide
        // starting at 0, the text covers 23 to 188 and the arrow 189 to 198.
        const QRect text(r.left() + IconStrip + 3, r.top(), r.width() - IconStrip - 3 - 11, r.height());
        // A disabled entry (an indicator that cannot be added now) reads as one.
        painter->setPen((item->state & State_Enabled) ? QColor(Qt::black) : ToQColor(clGrayText));
        painter->setFont(item->font);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
        if (!shortcut.isEmpty())
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, shortcut);
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            // A copy of the option keeps the entry's state for the arrow while only the rectangle
            // changes.
            QStyleOptionMenuItem arrow = *item;
            arrow.rect = QRect(r.right() - 10, r.top(), 10, r.height());
            proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
        }
    }
    painter->restore();
}

QSize ChartMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator)
        s.rwidth() += IconStrip;
    return s;
}
