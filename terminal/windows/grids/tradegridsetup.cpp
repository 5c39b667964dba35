/*
 * Gives the trade grids one common set-up and fetches their titles and side names from the text
 * table, with built-in texts as the fallback. The table is read and answered in GBK bytes, so each
 * text is converted on the way in and again on the way out.
 */
#include "terminal/windows/grids/tradegridsetup.h"

#include "public/gbktext.h"
#include "terminal/windows/grids/gridtexts.h"
#include "terminal/windows/grids/zkcolgrid.h"

void SetUpTradeGrid(TZKColGrid &Grid, std::span<const int> Widths, int Extra)
{
    Grid.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Columns as wide as their texts may not fit a narrow window: it scrolls then.
    Grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns must exist before the loop below, since SetColumnWidth ignores a column past the
    // count.
    Grid.SetDataColCount(int(Widths.size()));
    // Changing a copy of the bands switches them on and keeps the colours the grid already has.
    TGridBands bands = Grid.Bands();
    bands.Active = true;
    Grid.SetBands(bands);
    for (int c = 0; c < int(Widths.size()); ++c) {
        Grid.SetColumnAlignment(c, BillGridAlignment(c), BillGridAlignment(c));
        Grid.SetColumnWidth(c, Widths[size_t(c)]);
    }
    Grid.resize(Grid.ColumnsWidth(Extra), Grid.height());
    // The design widths are minimums; the trade grids take the window's width.
    Grid.SetFitColumnsToText(true);
    Grid.SetFillWidth(true);
}

void ApplyTradeGridTitles(TZKColGrid &Grid, QString (*Title)(int DataCol))
{
    for (int i = 0; i < Grid.DataColCount(); ++i) {
        Grid.SetColumnHeader(i, FromGbk(Grid.GetClassResText(Grid.GridTitleKey(i), ToGbk(Title(i)))));
        Grid.SetColumnAlignment(i, BillGridAlignment(i), BillGridAlignment(i));
    }
}

TSideTexts ReadSideTexts(const TZKColGrid &Grid)
{
    const TGridText sell = SideText(0);
    const TGridText buy = SideText(1);
    return {FromGbk(Grid.GetResText(sell.Key, ToGbk(sell.Default))),
            FromGbk(Grid.GetResText(buy.Key, ToGbk(buy.Default)))};
}
