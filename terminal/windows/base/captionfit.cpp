/*
 * Widens labels and buttons whose size hint exceeds their current width. FitCaptions picks the
 * captioned widgets that belong to the form's own window, and fit measures the free room among the
 * siblings and sets the new geometry. Widgets are handled one after another, so one already grown
 * counts at its new size for the next.
 */
#include "terminal/windows/base/captionfit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kGap = 4; // kept free between a grown caption and its neighbour

bool sameLine(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool hasCaption(const QWidget *w)
{
    // A word-wrapping label is left out because it can break its text over lines instead of
    // growing sideways.
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return !button->text().isEmpty();
    return false;
}

void fit(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return;
    const int need = w->sizeHint().width();
    QRect r = w->geometry();
    if (need <= r.width())
        return;

    int rightLimit = parent->width();
    int leftLimit = 0;
    for (QObject *o : parent->children()) {
        auto *s = qobject_cast<QWidget *>(o);
        if (!s || s == w || s->isWindow())
            continue;
        const QRect g = s->geometry();
        // A background that covers the widget is no neighbour.
        if (g.contains(r) || !sameLine(g, r))
            continue;
        if (g.left() >= r.right())
            rightLimit = std::min(rightLimit, g.left() - kGap);
        else if (g.right() <= r.left())
            leftLimit = std::max(leftLimit, g.right() + 1 + kGap);
    }

    // Taking the maximum with the old edge keeps a widget from shrinking when its neighbour is
    // already closer than the gap. Example: left 10, width 40, need 90 and a neighbour at 80 give
    // a limit of 76, so the width becomes 66; the left edge then moves to 0 and the width ends at
    // 76.
    const int right = std::max(r.right() + 1, std::min(rightLimit, r.left() + need));
    r.setRight(right - 1);
    if (r.width() < need) {
        const int left = std::min(r.left(), std::max(leftLimit, right - need));
        if (left < r.left()) {
            r.setLeft(left);
            if (auto *label = qobject_cast<QLabel *>(w))
                label->setAlignment((label->alignment() & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight);
        }
    }
    w->setGeometry(r);
}

} // namespace

void FitCaptions(QWidget *Form)
{
    if (!Form)
        return;
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        if (!w->isWindow() && w->window() == Form && hasCaption(w))
            fit(w);
    }
}
