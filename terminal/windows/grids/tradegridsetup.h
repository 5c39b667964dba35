#pragma once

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
