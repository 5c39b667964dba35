/*
 * Computes where quote tiles stand, which part of a tile a point hits, and how a price is cut into
 * its differently sized pieces. Everything is worked out from the arguments, so painting and hit
 * testing agree as long as both use TileAreaRect with the same size.
 */
#include "terminal/windows/grids/tilegeometry.h"

#include "public/numeric.h"

namespace {

QPoint cellPosition(int column, int row)
{
    return QPoint(column * TileColumnStep + TileMargin, row * TileRowStep + TileMargin);
}

} // namespace

std::vector<QPoint> TilePositions(int ClientWidth, const std::vector<bool> &Tradable, bool GroupTradable)
{
    // The number of whole tiles that fit side by side.
    const int n = ClientWidth > 0 ? ClientWidth / TileWidth : 0;
    std::vector<QPoint> positions(Tradable.size());
    if ((n == 2 && GroupTradable) || n == 1) {
        // Tradable tiles first; the others in the second column or below them.
        int row = 0;
        // Positions keep the index of their tile; only the places are regrouped. For tradable,
        // other, tradable, one column gives rows 0, 2, 1, while two columns put the second tile at
        // the top of the right one.
        for (size_t i = 0; i < Tradable.size(); ++i)
            if (Tradable[i])
                positions[i] = cellPosition(0, row++);
        // With one column, row runs on, so the other tiles follow below the tradable ones.
        int otherColumn = 0;
        if (n == 2) {
            otherColumn = 1;
            row = 0;
        }
        for (size_t i = 0; i < Tradable.size(); ++i)
            if (!Tradable[i])
                positions[i] = cellPosition(otherColumn, row++);
        return positions;
    }
    int column = 0;
    int row = 0;
    for (size_t i = 0; i < Tradable.size(); ++i) {
        if (column > n - 1) {
            column = 0;
            ++row;
        }
        positions[i] = cellPosition(column, row);
        ++column;
    }
    return positions;
}

QRect TileAreaRect(TTileArea Area, const QSize &Size)
{
    const int w = Size.width();
    switch (Area) {
    case TTileArea::Sell: return EdgeRect(1, 20, w / 2, 70);
    case TTileArea::Buy: return EdgeRect(w / 2, 20, w - 1, 70);
    case TTileArea::Chart: return EdgeRect(w - 20, 1, w - 1, 20);
    case TTileArea::Title: return EdgeRect(1, 1, w - 21, 20);
    case TTileArea::None: break;
    }
    return {};
}

TTileArea TileAreaAt(const QPoint &Pos, const QSize &Size)
{
    // The order decides if areas share a pixel: the first match wins.
    for (const TTileArea area : {TTileArea::Sell, TTileArea::Buy, TTileArea::Chart, TTileArea::Title})
        if (TileAreaRect(area, Size).contains(Pos))
            return area;
    return TTileArea::None;
}

TTilePrice SplitTilePrice(int Digit, double Price)
{
    const QString text = FormatPrice(Digit, Price);
    // With Digit 4, "1.2345" splits into "1.2", "34" and "5". Below 2 digits the last two
    // characters are all Large and Small stays empty. A text shorter than k leaves Head empty.
    const qsizetype k = Digit >= 2 ? 3 : 2;
    TTilePrice split;
    split.Head = text.left(qMax<qsizetype>(0, text.size() - k));
    const QString tail = text.mid(split.Head.size());
    if (k == 3) {
        split.Large = tail.left(qMax<qsizetype>(0, tail.size() - 1));
        split.Small = tail.right(qMin<qsizetype>(1, tail.size()));
    } else {
        split.Large = tail;
    }
    return split;
}
