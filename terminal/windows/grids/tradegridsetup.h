#pragma once

#include <QString>
#include <QtGlobal>

#include <span>

class TZKColGrid;

// The columns the positions and pending-order grids share, in their order on screen.
struct TTradeGridColumns
{
    enum TColumn {
        colBillId,
        colName,
        colType,
        colLots,
        colOpenPrice,
        colClosePrice,
        colStop,
        colLimit,
        colMargin,
        colProfit,
        colComm,
        colPrms,
        colTime,
        ColumnCount
    };
};

// The set-up the trade grids (positions, pending orders, history) share: scroll bars as needed,
// alternate-row bands, the trade grids' alignment of each column, the design widths as
// minimums that the texts may widen, the last column taking the window's remaining width, and
// the grid as wide as its columns plus Extra.
void SetUpTradeGrid(TZKColGrid &Grid, std::span<const int> Widths, int Extra);

// Each column's title from the grid's section of the text table, with Title(column) as the
// built-in text, and the trade grids' alignment of each column.
void ApplyTradeGridTitles(TZKColGrid &Grid, QString (*Title)(int DataCol));

// The texts of the two sides of a trade, read from the text table once for a whole reload.
struct TSideTexts
{
    QString Sell;
    QString Buy;
    // itype 0 sells, any other value buys.
    const QString &Of(qint32 itype) const { return itype == 0 ? Sell : Buy; }
};
TSideTexts ReadSideTexts(const TZKColGrid &Grid);
