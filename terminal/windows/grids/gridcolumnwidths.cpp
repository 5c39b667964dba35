/*
 * Keeps four equally long arrays, with one entry per column for the set width, the maximum, the
 * texts' need and whether the user dragged it, and turns them into the widths to show. The static
 * measuring functions only return pixel needs, which take effect once passed to SetTextWidth or
 * GrowTextWidth. Layout takes each column's width from fitted and then hands out leftover room.
 * The setters ignore a column out of range, and the getters answer it with a neutral value.
 */
#include "terminal/windows/grids/gridcolumnwidths.h"

#include "terminal/windows/grids/zkcolgridmodel.h"

#include <QFontMetrics>
#include <QSet>

#include <algorithm>

namespace {

bool inside(int Col, size_t n)
{
    return Col >= 0 && size_t(Col) < n;
}

} // namespace

void TGridColumnWidths::Resize(int Count, int Width)
{
    // A negative count empties the arrays. All four must change size together, since Layout and
    // fitted index them by the length of m_set.
    const size_t n = size_t(std::max(0, Count));
    m_set.resize(n, Width);
    m_max.resize(n, 0);
    m_text.resize(n, 0);
    m_user.resize(n, false);
}

void TGridColumnWidths::Set(int Col, int Width, int MaxWidth)
{
    if (!inside(Col, m_set.size()))
        return;
    m_set[size_t(Col)] = Width;
    m_max[size_t(Col)] = MaxWidth;
    m_user[size_t(Col)] = false;
}

int TGridColumnWidths::Width(int Col) const
{
    return inside(Col, m_set.size()) ? m_set[size_t(Col)] : 0;
}

int TGridColumnWidths::MaxWidth(int Col) const
{
    return inside(Col, m_max.size()) ? m_max[size_t(Col)] : 0;
}

bool TGridColumnWidths::UserResized(int Col, int Width)
{
    // An unknown column reports true, so the caller has no width to put back.
    if (!inside(Col, m_set.size()))
        return true;
    const int max = m_max[size_t(Col)];
    // With a maximum of 100, a drag to 120 is refused and changes nothing, while 100 is accepted.
    if (max > 0 && Width > max)
        return false;
    m_set[size_t(Col)] = Width;
    m_user[size_t(Col)] = true;
    return true;
}

bool TGridColumnWidths::IsUserWidth(int Col) const
{
    return inside(Col, m_user.size()) && m_user[size_t(Col)];
}

int TGridColumnWidths::TextWidth(int Col) const
{
    // The stored need survives while fitting is off and counts again once it is switched on.
    return m_fit && inside(Col, m_text.size()) ? m_text[size_t(Col)] : 0;
}

void TGridColumnWidths::SetTextWidth(int Col, int Width)
{
    if (inside(Col, m_text.size()))
        m_text[size_t(Col)] = Width;
}

bool TGridColumnWidths::GrowTextWidth(int Col, int Width)
{
    if (!inside(Col, m_text.size()) || Width <= m_text[size_t(Col)])
        return false;
    m_text[size_t(Col)] = Width;
    return true;
}

int TGridColumnWidths::SetWidthSum(int Extra) const
{
    // Adds the raw set widths, neither capped by the maximum nor fitted to the texts.
    int sum = Extra;
    for (const int w : m_set)
        sum += w;
    return sum;
}

// Col must be valid, as nothing is checked here. The maximum caps the set width but not the texts'
// need: set 200, maximum 150 and text 300 give 300 with fitting on, and 150 with it off or after a
// drag.
int TGridColumnWidths::fitted(int Col) const
{
    const size_t c = size_t(Col);
    const int set = m_max[c] > 0 ? std::min(m_set[c], m_max[c]) : m_set[c];
    if (!m_fit || m_user[c] || m_text[c] <= set)
        return set;
    // The texts' need, up to the bound: past it a figure shows as marks.
    return std::max(set, std::min(m_text[c], MaxFitWidth));
}

std::vector<int> TGridColumnWidths::Layout(int Room) const
{
    const size_t n = m_set.size();
    std::vector<int> widths(n);
    int total = 0;
    int stretchable = 0;
    for (size_t c = 0; c < n; ++c) {
        widths[c] = fitted(int(c));
        total += widths[c];
        if (m_max[c] == 0)
            stretchable += widths[c];
    }
    const int room = Room - total;
    // Filling wins over stretching when both are on. Without spare room neither applies, and the
    // widths may add up to more than Room.
    if (m_fill && room > 0 && n > 0) {
        widths[n - 1] += room;
    } else if (m_stretch && room > 0 && stretchable > 0) {
        int given = 0;
        size_t last = n;
        for (size_t c = 0; c < n; ++c) {
            if (m_max[c] != 0)
                continue;
            // The product is taken in 64 bits so that it cannot overflow an int. Three columns of
            // 100 without a maximum in a room of 400 get 33 each, and the last takes the missing
            // pixel: 133, 133, 134.
            const int extra = int(qint64(room) * widths[c] / stretchable);
            widths[c] += extra;
            given += extra;
            last = c;
        }
        if (last < n)
            widths[last] += room - given; // the rounding remainder
    }
    return widths;
}

int TGridColumnWidths::HeaderNeed(const QString &Header, const QFont &Font)
{
    // A header cell has the style's margins on both sides.
    constexpr int headerMargin = 12;
    return Header.isEmpty() ? 0 : QFontMetrics(Font).horizontalAdvance(Header) + headerMargin;
}

namespace {

int pictureWidth(const TGridCell &Cell)
{
    if (Cell.Picture.isNull())
        return 0;
    // The device-independent size keeps a high-resolution picture in the same units as the text. A
    // picture before the text adds a gap of 2 pixels.
    return Cell.Picture.deviceIndependentSize().toSize().width()
        + (Cell.PicturePos == TCellPicturePos::BeforeText ? 2 : 0);
}

} // namespace

int TGridColumnWidths::CellNeed(const TGridCell &Cell, const QFontMetrics &Metrics)
{
    const int picture = pictureWidth(Cell);
    const int widest = Cell.Text.isEmpty() ? picture : Metrics.horizontalAdvance(Cell.Text) + picture;
    return widest > 0 ? widest + CellTextMargin : 0;
}

int TGridColumnWidths::ColumnNeed(const TZKColGridModel &Model, int DataCol, const QFont &CellFont)
{
    const QFontMetrics fm(CellFont);
    // The width of a text of ASCII characters is the sum of its characters' advances (figures
    // do not kern): only a text whose sum beats every sum measured so far is shaped, and a
    // text of other characters only once, so a history of thousands of rows costs about one
    // pass of additions.
    int advances[128];
    for (int ch = 0; ch < 128; ++ch)
        advances[ch] = fm.horizontalAdvance(QChar(ch));
    int widest = 0;
    // Starts below zero so that the first ASCII text is measured even if its sum is 0.
    int widestSum = -1;
    QSet<QString> shaped;
    // Row 0 is looked at even when the model reports no data rows; a null cell is skipped.
    const int rows = std::max(1, Model.DataRowCount());
    for (int r = 0; r < rows; ++r) {
        const TGridCell *cell = Model.Cell(DataCol, r);
        if (!cell)
            continue;
        const int picture = pictureWidth(*cell);
        if (cell->Text.isEmpty()) {
            widest = std::max(widest, picture);
            continue;
        }
        int sum = 0;
        bool ascii = true;
        for (const QChar ch : cell->Text) {
            if (ch.unicode() >= 128) {
                ascii = false;
                break;
            }
            sum += advances[ch.unicode()];
        }
        if (ascii) {
            // The picture is part of the sum, so a shorter text beside a wide picture can still
            // win. Sums of 40, 35 and 52 lead to two measurements, the first and the third.
            sum += picture;
            if (sum <= widestSum)
                continue;
            widestSum = sum;
        } else if (picture == 0) {
            // Only texts without a picture are remembered: the set knows the text alone, and the
            // same text with a picture needs more room.
            if (shaped.contains(cell->Text))
                continue;
            shaped.insert(cell->Text);
        }
        widest = std::max(widest, fm.horizontalAdvance(cell->Text) + picture);
    }
    return widest > 0 ? widest + CellTextMargin : 0;
}
