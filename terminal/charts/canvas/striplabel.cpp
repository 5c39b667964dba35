/*
 * Fits a text into a fixed range of columns by trying three things in turn: the current font,
 * smaller sizes down to the minimum, then a row of '#'. The left and right strip functions only
 * choose the columns and the alignment.
 */
#include "terminal/charts/canvas/striplabel.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/panedrawing.h"

#include <algorithm>

namespace {

// The widest row of '#' that fits room pixels in the canvas font ("" when not even one does).
QString OverflowMark(ChartCanvas &canvas, int room)
{
    // The minimum of 1 keeps the division below valid if the measured width is 0.
    const int hash = std::max(1, canvas.TextWidth(QStringLiteral("#")));
    QString mark(room / hash, u'#');
    // A row can measure wider than the sum of its single characters, so the whole text is measured
    // again.
    while (!mark.isEmpty() && canvas.TextWidth(mark) > room)
        mark.chop(1);
    return mark;
}

} // namespace

void DrawStripLabel(ChartCanvas &canvas, int left, int right, LabelAlign align, const QString &text, int y)
{
    const int room = right - left;
    if (room <= 0 || text.isEmpty())
        return;
    const int points = canvas.Font.Size;
    // Taken before the font shrinks: a 16-pixel line with text reduced to 10 pixels is written 3
    // pixels lower, which keeps it centred.
    const int lineHeight = canvas.TextHeight(text);
    QString shown = text;
    int width = canvas.TextWidth(shown);
    while (width > room && canvas.Font.Size > StripLabelMinPoints) {
        --canvas.Font.Size;
        width = canvas.TextWidth(shown);
    }
    if (width > room) {
        shown = OverflowMark(canvas, room);
        width = canvas.TextWidth(shown);
    }
    if (!shown.isEmpty()) {
        const int x = align == LabelAlign::Start ? left
            : align == LabelAlign::End           ? right - width
                                                 : left + (room - width) / 2;
        canvas.TextOut(x, y + (lineHeight - canvas.TextHeight(shown)) / 2, shown);
    }
    canvas.Font.Size = points;
}

void DrawLeftStripLabel(ChartCanvas &canvas, const PaneGeometry &g, const QString &text, int y)
{
    DrawStripLabel(canvas, 1, g.L - 2, LabelAlign::End, text, y);
}

void DrawRightStripLabel(ChartCanvas &canvas, const PaneGeometry &g, int x, const QString &text, int y)
{
    DrawStripLabel(canvas, x, g.W - 1, LabelAlign::Start, text, y);
}
