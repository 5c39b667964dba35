// The data grid base: data coordinates, the blank row of an empty grid, double clicks and row
// changes, rise/fall colouring, the presets and titles from the text table.
#include "terminal/windows/grids/zkcolgrid.h"

#include "terminal/core/config/sysresources.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using gridtest::Bgr;
using gridtest::ModelCheck;

// A grid that records what its hooks receive and answers a direction per row.
class ProbeGrid final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProbeGrid)
public:
    explicit ProbeGrid(QWidget *owner = nullptr) : TZKColGrid(owner) {}

    // Counts the calls so that tests can prove the direction was not asked for. Rows beyond the
    // list answer 0, which leaves the colour alone, so a test need not fill in a direction for
    // each row.
    qint16 GetRowDirection(int DataRow) override
    {
        ++directionCalls;
        return DataRow < int(directions.size()) ? directions[size_t(DataRow)] : 0;
    }
    // The hook gets the row first, whereas SetDataCell and GetDataCell take the column first; the
    // recorded pairs are (row, column).
    void DataCellDblClick(int DataRow, int DataCol) override { dblClicks.push_back({DataRow, DataCol}); }
    void DataRowSelected(int DataRow) override { selected.push_back(DataRow); }

    // One entry per data row: 1 is a rise, -1 a fall, 100 the inactive colour; the colouring test
    // shows 0 and 7 changing nothing.
    std::vector<qint16> directions;
    int directionCalls = 0;
    std::vector<std::pair<int, int>> dblClicks;
    std::vector<int> selected;
};

namespace {

// Sizes the grid before writing, since writes outside it are dropped. Each text names its own
// address, row first, so a mix-up of row and column shows in the comparison.
void fill(TZKColGrid &grid, int cols, int rows)
{
    grid.SetDataColCount(cols);
    grid.SetDataRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetDataCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

} // namespace

TEST(ZKColGrid, EmptyGridKeepsOneBlankRowUnderTheHeader)
{
    TZKColGrid grid;
    ModelCheck check(grid.model());
    // DataRowCount and DataColCount tell the true size. RowCount and ColCount tell what is shown:
    // the header plus at least one row, and at least one column.
    EXPECT_EQ(grid.DataRowCount(), 0);
    EXPECT_EQ(grid.DataColCount(), 0);
    EXPECT_EQ(grid.RowCount(), 2); // header + one blank data row
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 1);

    // Growing to 4 rows gives 4 + 1 = 5 grid rows; the blank row is replaced, not kept as an extra
    // one.
    fill(grid, 3, 4);
    EXPECT_EQ(grid.RowCount(), 5);
    grid.SetDataRowCount(0);
    EXPECT_EQ(grid.DataRowCount(), 0);
    EXPECT_EQ(grid.RowCount(), 2);
    grid.SetDataColCount(0);
    EXPECT_EQ(grid.ColCount(), 1);
    // A negative count is an empty grid, not a broken one.
    grid.SetDataRowCount(-3);
    EXPECT_EQ(grid.DataRowCount(), 0);
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(ZKColGrid, CellsAreAddressedByDataColumnAndDataRow)
{
    TZKColGrid grid;
    ModelCheck check(grid.model());
    fill(grid, 3, 4);
    QString text;
    // Column 2 of row 1 here is index(1, 2) in the model below, because the model takes the row
    // first.
    grid.GetDataCell(2, 1, text);
    EXPECT_EQ(text, "r1c2");
    // Data row r is model row r (the header is the view's header, not a row of the model).
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), "r1c2");

    // Outside the grid: nothing written, nothing read, nothing thrown.
    grid.SetDataCell(3, 0, "x");
    grid.SetDataCell(0, 4, "x");
    grid.SetDataCell(-1, 0, "x");
    // The variable still holds "r1c2" from the read above, so this also proves that a read outside
    // the grid empties its argument.
    grid.GetDataCell(0, 4, text);
    EXPECT_TRUE(text.isEmpty());
    grid.GetDataCell(-1, -1, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(ZKColGrid, WritingACellSignalsThatCellOnly)
{
    TZKColGrid grid;
    fill(grid, 4, 6);
    // Both spies start after the fill, whose own signals would spoil the counts.
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    grid.SetDataCell(2, 3, "new");
    ASSERT_EQ(changed.count(), 1);
    // The first two arguments of dataChanged are the top left and bottom right index. Both being
    // model row 3, column 2 means the signal covers a single cell.
    EXPECT_EQ(changed[0][0].toModelIndex(), grid.model()->index(3, 2));
    EXPECT_EQ(changed[0][1].toModelIndex(), grid.model()->index(3, 2));
    // The same text again changes nothing.
    grid.SetDataCell(2, 3, "new");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
}

// Rebuild scopes may be nested. The model is reset when the outermost one ends, and in between no
// cell or row signal goes out, so a view never sees a half-built table.
TEST(ZKColGrid, RebuildIsOneResetWhateverChangesInside)
{
    TZKColGrid grid;
    ModelCheck check(grid.model());
    fill(grid, 3, 5);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    {
        TZKColGridModel::TRebuild outer(*grid.GridModel());
        // Clearing drops the rows but not the columns, otherwise the write to column 1 further
        // down would have no cell to go to.
        grid.ClearData();
        {
            TZKColGridModel::TRebuild inner(*grid.GridModel());
            grid.SetDataRowCount(8);
        }
        EXPECT_EQ(reset.count(), 0); // still inside the outer rebuild
        // Row 7 is there because the inner scope has set 8 rows. The write takes effect at once
        // and is announced by the reset, not by a signal of its own.
        grid.SetDataCell(1, 7, "last");
    }
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    QString text;
    grid.GetDataCell(1, 7, text);
    EXPECT_EQ(text, "last");
    EXPECT_EQ(grid.model()->rowCount(), 8);
}

TEST(ZKColGrid, ClearDataLeavesOneEmptyRow)
{
    TZKColGrid grid;
    ModelCheck check(grid.model());
    fill(grid, 3, 4);
    grid.ClearData();
    EXPECT_EQ(grid.DataRowCount(), 0);
    EXPECT_EQ(grid.RowCount(), 2);
    for (int c = 0; c < 3; ++c) {
        // Starts as "?" so that a read which left its argument untouched would fail the check.
        QString text = "?";
        grid.GetDataCell(c, 0, text);
        EXPECT_TRUE(text.isEmpty()) << "column " << c;
    }
}

TEST(ZKColGrid, DoubleClickReachesDataCellsRightOfColumnZeroOnly)
{
    struct Case
    {
        int ARow, ACol; // grid coordinates
        bool reported;
        int dataRow, dataCol;
    };
    // A reported cell loses the header from its row and keeps its column: grid cell (4, 2) becomes
    // data cell (3, 2).
    const Case cases[] = {
        {0, 1, false, 0, 0},                      // header row
        {0, 0, false, 0, 0}, {1, 0, false, 0, 0}, // data column 0: no fixed columns, so never reported
        {1, 1, true, 0, 1},                       // first data row
        {4, 2, true, 3, 2},
    };
    for (const Case &c : cases) {
        // A new grid for each case, so clicks recorded by an earlier one cannot be counted here.
        ProbeGrid grid;
        fill(grid, 3, 4);
        grid.DblClickCell(&grid, c.ARow, c.ACol);
        if (c.reported) {
            // Stops the test before the first entry of an empty list is read.
            ASSERT_EQ(grid.dblClicks.size(), 1u) << c.ARow << "," << c.ACol;
            EXPECT_EQ(grid.dblClicks[0], std::make_pair(c.dataRow, c.dataCol));
        } else {
            EXPECT_TRUE(grid.dblClicks.empty()) << c.ARow << "," << c.ACol;
        }
    }
}

TEST(ZKColGrid, MouseDoubleClickOnACellCallsTheHookWithDataCoordinates)
{
    ProbeGrid grid;
    fill(grid, 3, 4);
    grid.resize(300, 200);
    grid.show();
    // Cell rectangles and mouse events need a window that is really on screen, so the test waits
    // for it before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Model row 2 must arrive as data row 2: unlike DblClickCell, the mouse path starts from an
    // index that has no header row in it.
    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    gridtest::DoubleClick(grid, cell.center());
    ASSERT_EQ(grid.dblClicks.size(), 1u);
    EXPECT_EQ(grid.dblClicks[0], std::make_pair(2, 1));

    // Column 0 is not reported, so the count stays at the one click recorded before.
    const QRect first = grid.visualRect(grid.model()->index(2, 0));
    gridtest::DoubleClick(grid, first.center());
    EXPECT_EQ(grid.dblClicks.size(), 1u);
}

TEST(ZKColGrid, NewCurrentRowIsReportedForDataRowsOnly)
{
    ProbeGrid grid;
    ModelCheck check(grid.model());
    fill(grid, 2, 5);
    // Three moves give two reports, because the hook follows the row and not the cell.
    grid.setCurrentIndex(grid.model()->index(3, 1));
    grid.setCurrentIndex(grid.model()->index(3, 0)); // same row: no report
    grid.setCurrentIndex(grid.model()->index(0, 0));
    EXPECT_EQ(grid.selected, (std::vector<int>{3, 0}));

    // The blank row of an empty grid is no data row.
    ProbeGrid empty;
    empty.SetDataColCount(2);
    // The index is valid, since an empty grid still has one row in its model. The hook stays
    // silent because DataRowCount is 0.
    empty.setCurrentIndex(empty.model()->index(0, 1));
    EXPECT_TRUE(empty.selected.empty());
}

TEST(ZKColGrid, KeyboardMovesTheCurrentRowAndReportsIt)
{
    ProbeGrid grid;
    fill(grid, 2, 5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Key events are handled by the widget with the focus, and the starting row is set before the
    // key is sent.
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    // Forgets the report made by setting the start row, so the list holds just the move from row 1
    // to row 2.
    grid.selected.clear();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected, (std::vector<int>{2}));
    // The whole row is selected.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, QModelIndex()));
}

TEST(ZKColGrid, FlickerOffNeverAsksForTheDirection)
{
    ProbeGrid grid;
    fill(grid, 3, 3);
    // The column is marked and the directions would colour all three rows, so the switched-off
    // colouring is the one thing that can keep the hook from being called.
    grid.SetColumnFlicker(1, true);
    grid.directions = {1, -1, 100};
    ASSERT_FALSE(grid.FlickerActive());
    // Grid rows 1 to 3 are the data rows 0 to 2.
    for (int row = 1; row <= 3; ++row) {
        const TCellColors colors = grid.CellColors(1, row, {});
        EXPECT_EQ(colors.FontColor, clWindowText);
    }
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // repaint() paints before it returns, so the call count can be read straight after it. The
    // cells are drawn on the viewport, not on the grid widget itself.
    grid.viewport()->repaint();
    EXPECT_EQ(grid.directionCalls, 0);
    // The same painting with the colouring on does ask.
    grid.SetFlickerActive(true);
    grid.viewport()->repaint();
    EXPECT_GT(grid.directionCalls, 0);
}

TEST(ZKColGrid, DirectionColoursTheTextOfMarkedColumns)
{
    ProbeGrid grid;
    fill(grid, 3, 5);
    // Two conditions must hold before a direction colours a cell: its column is marked and the
    // colouring is on.
    grid.SetColumnFlicker(1, true);
    grid.SetFlickerActive(true);
    grid.SetFlickerUpColor(0x112233);
    grid.SetFlickerDownColor(0x445566);
    grid.directions = {-1, 1, 100, 0, 7};
    // In order: a fall, a rise, the inactive colour for 100, then 0 and 7, which leave the
    // column's own font colour.
    const TColor expected[] = {0x445566, 0x112233, clInactiveCaption, clWindowText, clWindowText};
    for (int r = 0; r < 5; ++r) {
        // FixedRows turns the data row into the grid row that CellColors expects.
        EXPECT_EQ(grid.CellColors(1, r + TZKColGrid::FixedRows, {}).FontColor, expected[r]) << "data row " << r;
        // An unmarked column keeps its colour whatever the direction.
        EXPECT_EQ(grid.CellColors(2, r + TZKColGrid::FixedRows, {}).FontColor, clWindowText);
    }
    // The header row is never coloured.
    grid.directionCalls = 0;
    EXPECT_EQ(grid.CellColors(1, 0, {}).FontColor, clWindowText);
    EXPECT_EQ(grid.directionCalls, 0);
}

TEST(ZKColGrid, StandardLookBandsTheRowsAndPaintsThem)
{
    TZKColGrid grid;
    grid.ApplyStandardLook();
    fill(grid, 2, 4);
    EXPECT_EQ(grid.DefaultRowHeight(), 21);
    EXPECT_EQ(grid.FixedRowHeight(), 18);
    EXPECT_EQ(grid.horizontalHeader()->height(), 18);
    // Colour values hold blue in the high byte and red in the low one, so 0x0000FF is red and not
    // blue.
    EXPECT_EQ(grid.FlickerUpColor(), 0x0000FF);   // a rise is red
    EXPECT_EQ(grid.FlickerDownColor(), 0x008000); // a fall is green
    EXPECT_EQ(grid.SelectionColor(), 0xF2EEDF);
    EXPECT_EQ(grid.Border(), gbNone);

    // Data rows 0, 1, 2 are grid rows 1, 2, 3: window colour, $F5F2EE, window colour.
    EXPECT_EQ(grid.CellColors(0, 1, {}).Brush, clWindow);
    EXPECT_EQ(grid.CellColors(0, 2, {}).Brush, 0xF5F2EE);
    EXPECT_EQ(grid.CellColors(0, 3, {}).Brush, clWindow);
    // Grid row 2 would have the band colour 0xF5F2EE; when the cell is selected, the selection
    // colour wins over it.
    EXPECT_EQ(grid.CellColors(1, 2, gdSelected).Brush, 0xF2EEDF);

    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // A selected row would be painted in the selection colour and hide the band that is sampled
    // below.
    grid.clearSelection();
    const QImage image = gridtest::PaintedCells(grid);
    // Takes model rows, so sample(1) is grid row 2, the banded one, and sample(2) the plain row
    // after it. The pixel is turned into the byte order of the grid's colours before it is
    // compared.
    const auto sample = [&](int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, 1));
        return Bgr(image.pixelColor(r.right() - 4, r.top() + 3)); // away from text and lines
    };
    EXPECT_EQ(sample(1), 0xF5F2EE);
    EXPECT_EQ(sample(2), 0xFFFFFF);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(0), 21);
}

TEST(ZKColGrid, PresetsSetTheirColours)
{
    struct Case
    {
        const char *name;
        // Each preset is called through a member pointer on a new grid, so no setting of an
        // earlier preset can carry over.
        void (TZKColGrid::*apply)();
        TGridLook look;
        TColor up, down, lines, cellColor, cellFont;
        bool bandsActive;
    };
    // Rise and fall colours depend on the preset: a rise is red in the standard, silver and system
    // looks and green in the two dark ones. The two dark looks also differ from each other in both
    // colours.
    const Case cases[] = {
        {"dark", &TZKColGrid::ApplyDarkLook, glOffice2007, 0x008000, 0x7BE3F2, 0x1B1B1B, 0x000000, 0xFFFFFF, false},
        {"silver", &TZKColGrid::ApplySilverLook, glSoft, 0x0000FF, 0x008000, 0x008080, 0xC0C0C0, 0xFF0000, true},
        {"system", &TZKColGrid::ApplySystemLook, glSoft, 0x0000FF, 0x008000, 0xC0C0C0, clWindow, clWindowText, true},
        {"dark large", &TZKColGrid::ApplyDarkLargeLook, glOffice2007, 0x00FF00, 0x0000FF, 0x1B1B1B, 0x000000, 0xFFFFFF,
         false},
        {"standard", &TZKColGrid::ApplyStandardLook, glTMS, 0x0000FF, 0x008000, 0xC0C0C0, clWindow, clWindowText, true},
    };
    for (const Case &c : cases) {
        TZKColGrid grid;
        // Columns exist before the preset is applied, so the checks on column 1 show that a preset
        // reaches columns already there.
        fill(grid, 2, 3);
        (grid.*c.apply)();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.Look(), c.look);
        EXPECT_EQ(grid.FlickerUpColor(), c.up);
        EXPECT_EQ(grid.FlickerDownColor(), c.down);
        EXPECT_EQ(grid.GridLineColor(), c.lines);
        EXPECT_EQ(grid.Bands().Active, c.bandsActive);
        EXPECT_EQ(grid.GridModel()->Column(1).Color, c.cellColor);
        EXPECT_EQ(grid.GridModel()->Column(1).FontColor, c.cellFont);
    }

    // The dark presets set band colours without switching the bands on.
    TZKColGrid dark;
    // The table above expects Bands().Active to be false for this look, yet both band colours are
    // set, so they are ready once the bands are switched on.
    dark.ApplyDarkLargeLook();
    EXPECT_EQ(dark.Bands().Primary, 0x090909);
    EXPECT_EQ(dark.Bands().Secondary, 0x151616);
    EXPECT_EQ(dark.DefaultRowHeight(), 21);
    EXPECT_EQ(dark.FontSize(), 9);
}

TEST(ZKColGrid, ConstructionDefaults)
{
    TZKColGrid grid;
    EXPECT_TRUE(grid.ReadOnly());
    EXPECT_FALSE(grid.FlickerActive());
    // These are the plain grid's colours; the standard look replaces them with red for a rise and
    // green for a fall.
    EXPECT_EQ(grid.FlickerUpColor(), 0xFF0000);   // blue
    EXPECT_EQ(grid.FlickerDownColor(), 0x0000FF); // red
    EXPECT_EQ(grid.DefaultRowHeight(), 19);
    EXPECT_EQ(grid.FixedRowHeight(), 19);
    EXPECT_EQ(grid.FontSize(), 8);
    EXPECT_EQ(grid.GridClassName(), "TZKColGrid");
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    fill(grid, 2, 2);
    // Being read-only shows in the item flags, so changing the switch takes effect on the next
    // request for flags, without rebuilding the cells.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    grid.SetReadOnly(false);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // An edit through the model lands in the same cell store that GetDataCell reads.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(1, 1), "typed"));
    QString text;
    grid.GetDataCell(1, 1, text);
    EXPECT_EQ(text, "typed");
}

TEST(ZKColGrid, ClassNameIsTheDescendantsAndTitlesComeFromItsSection)
{
    ProbeGrid grid;
    EXPECT_EQ(grid.GridClassName(), "ProbeGrid");
    // The key is the class name followed by "_GridTitle(n)", so each descendant has its own titles
    // without extra code.
    EXPECT_EQ(grid.GridTitleKey(2), "ProbeGrid_GridTitle(2)");

    // Without a text table the default comes back.
    EXPECT_EQ(grid.GetClassResText("ProbeGrid_GridTitle(2)", "Price"), "Price");

    TSYSResources resources;
    grid.SetSYSResources(&resources);
    // Taken before the first lookup, because asking for an unknown key adds it to the table.
    const int before = resources.Count();
    EXPECT_EQ(grid.GetClassResText("ProbeGrid_GridTitle(2)", "Price"), "Price");
    // The key is now in the table, in the grid's section, with the default as its text.
    EXPECT_EQ(resources.Count(), before + 1);
    EXPECT_EQ(resources.GetResource("ProbeGrid", "ProbeGrid_GridTitle(2)", "other"), "Price");
    // The default given first has become the stored text, so a later caller's "other" is ignored.
    EXPECT_EQ(grid.GetClassResText("ProbeGrid_GridTitle(2)", "other"), "Price");

    // GetResText reads the shared section: the built-in "Bid" text.
    EXPECT_EQ(grid.GetResText("bid", "x"), gridtest::Gbk("卖价"));
    resources.AddResource("ProbeGrid", "ProbeGrid_GridTitle(3)", "Ask price", true);
    EXPECT_EQ(grid.GetClassResText("ProbeGrid_GridTitle(3)", "x"), "Ask price");
    // The same key exists in the grid's own section, but GetResText does not look there and
    // returns the default.
    EXPECT_EQ(grid.GetResText("ProbeGrid_GridTitle(3)", "shared"), "shared");
}

TEST(ZKColGrid, FontSizeAndStylesReachEveryColumn)
{
    TZKColGrid grid;
    grid.SetDataColCount(3);
    grid.SetFontSize(13);
    // The styles are a set of flags; underline is left out and checked below, to show that the set
    // is taken over exactly.
    grid.SetFontStyles(TFontStyles(fsBold) | fsItalic);
    for (int c = 0; c < 3; ++c) {
        const QFont f = grid.GridModel()->Column(c).Font;
        EXPECT_EQ(f.pointSize(), 13);
        EXPECT_TRUE(f.bold());
        EXPECT_TRUE(f.italic());
        EXPECT_FALSE(f.underline());
    }
    // Columns added later get the same font.
    grid.SetDataColCount(4);
    EXPECT_EQ(grid.GridModel()->Column(3).Font.pointSize(), 13);
    EXPECT_TRUE(grid.GridModel()->Column(3).Font.bold());
}

TEST(ZKColGrid, ColumnWidthsKeepTheirLimitAndSurviveARebuild)
{
    TZKColGrid grid;
    fill(grid, 3, 2);
    // The third argument is the widest the column may become; the two columns set without it may
    // be widened by the user.
    grid.SetColumnWidth(0, 16, 16);
    grid.SetColumnWidth(1, 90);
    grid.SetColumnWidth(2, 50);
    // The widths add up to 16 + 90 + 50 = 156, and the argument adds 2 more.
    EXPECT_EQ(grid.ColumnsWidth(2), 158);
    // A column that may not grow stays at its limit; another takes the user's width.
    grid.horizontalHeader()->resizeSection(0, 40);
    grid.horizontalHeader()->resizeSection(1, 120);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 16);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 120);
    EXPECT_EQ(grid.ColumnWidth(1), 120);
    {
        // The rebuild ends in a model reset, and the header must come out of it with the same
        // widths, the dragged 120 among them.
        TZKColGridModel::TRebuild rebuild(*grid.GridModel());
        grid.ClearData();
        grid.SetDataRowCount(5);
    }
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 16);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 120);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 50);
}

TEST(ZKColGrid, StretchSharesTheRoomAmongColumnsWithoutALimit)
{
    TZKColGrid grid;
    // Without frame and scroll bars the viewport is as wide as the grid, so the widths in the
    // table are the room that is shared out.
    grid.setFrameShape(QFrame::NoFrame);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill(grid, 3, 2);
    grid.SetColumnWidth(0, 16, 16);
    grid.SetColumnWidth(1, 90);
    grid.SetColumnWidth(2, 50);
    grid.SetStretchColumns(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    struct Case
    {
        int width;
        int expected[3];
    };
    // At 234 the room left is 234 - 156 = 78. Column 1 gets 78 * 90 / 140, cut to 50, and becomes
    // 140. The last column takes the remaining 28 and becomes 78, so the sum is 16 + 140 + 78 =
    // 234 with no pixel lost to rounding. Column 0 is at its limit and gets nothing.
    const Case cases[] = {
        {234, {16, 140, 78}}, // 78 more: 90/140 and 50/140 of it, the remainder to the last
        {156, {16, 90, 50}},  // exactly the widths
        {100, {16, 90, 50}},  // narrower: the widths as they are
    };
    for (const Case &c : cases) {
        grid.resize(c.width, 120);
        // Lets pending resize and layout events run before the sections are measured.
        QCoreApplication::processEvents();
        ASSERT_EQ(grid.viewport()->width(), c.width);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.horizontalHeader()->sectionSize(col), c.expected[col]) << c.width << " column " << col;
        // The widths of the columns themselves do not change.
        EXPECT_EQ(grid.ColumnWidth(1), 90);
    }
}

TEST(ZKColGrid, CellChangesKeepSelectionAndScrollPosition)
{
    TZKColGrid grid;
    fill(grid, 3, 60);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentIndex(grid.model()->index(40, 1));
    grid.scrollTo(grid.model()->index(40, 1));
    const int scroll = grid.verticalScrollBar()->value();
    // Row 40 must really have scrolled the view; at position 0 the comparison at the end would
    // prove nothing.
    ASSERT_GT(scroll, 0);
    // All rows are written, the selected one included, and each new text differs from the old one,
    // so each write does signal a change.
    for (int r = 0; r < 60; ++r)
        grid.SetDataCell(2, r, QStringLiteral("v%1").arg(r));
    // Work the view has put off is done here, so a late jump of the scroll position would still be
    // caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 40);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(40, QModelIndex()));
    EXPECT_EQ(grid.verticalScrollBar()->value(), scroll);
}

TEST(ZKColGrid, HeaderTextsAndAlignmentComeFromTheColumns)
{
    TZKColGrid grid;
    ModelCheck check(grid.model());
    grid.SetDataColCount(2);
    QSignalSpy header(grid.model(), &QAbstractItemModel::headerDataChanged);
    grid.SetColumnHeader(1, QStringLiteral("卖价"));
    // The second argument aligns the cells, the third the header. With the header text set just
    // before, that makes the two header signals expected next.
    grid.SetColumnAlignment(1, Qt::AlignRight, Qt::AlignHCenter);
    EXPECT_EQ(header.count(), 2);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("卖价"));
    const auto headerAlign = grid.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    // The caller gives the horizontal part; the vertical centring is added by the model.
    EXPECT_EQ(headerAlign, Qt::AlignHCenter | Qt::AlignVCenter);
    // Adds a real data row, so the alignment is read from an ordinary cell and not from the blank
    // row of an empty grid.
    grid.SetDataRowCount(1);
    // Every cell is centred vertically.
    const auto cellAlign = grid.model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_EQ(cellAlign, Qt::AlignRight | Qt::AlignVCenter);
}

#include "test_zkcolgrid.moc"
