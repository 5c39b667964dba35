// The quote board: rows from the product list, ticks into one row, the highlight and its
// ageing, trade/chart/selection events, and rebuilding after a product push.
#include "terminal/windows/grids/zkrategrid.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using gridtest::Bgr;
using gridtest::Gbk;
using gridtest::ModelCheck;

namespace {

struct ProductData
{
    const char *symbol;
    const char *name; // UTF-8 here, GBK in the product
    int state;
    int digit;
};

// The board's fixture: two tradable products, one suspended (State 0), one in a third state,
// and the two symbols that have no chart.
const ProductData kProducts[] = {
    {"EURUSD", "欧元美元", 1, 5}, {"USDJPY", "美元日元", 1, 3}, {"XAUUSD", "黄金", 0, 2},
    {"HKG33", "恒指", 2, 0},      {"USDX", "美元指数", 1, 3},   {"USDCNY", "美元人民币", 1, 4},
};

void addProduct(TProducts &products, const ProductData &item)
{
    TProductItem *p = products.Add();
    p->Symbol = item.symbol;
    p->sName = Gbk(item.name);
    p->State = item.state;
    p->Digit = item.digit;
    p->dUnit = 0.0001;
}

TTickRec tick(const QByteArray &symbol, double bid, double ask, int direction)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = ask;
    t.Direction = qint8(direction);
    return t;
}

QString cell(const TZKRateGrid &board, int col, int row)
{
    QString text;
    board.GetDataCell(col, row, text);
    return text;
}

class QuoteBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const ProductData &item : kProducts)
            addProduct(products, item);
        board.ApplyStandardLook();
        board.SetSYSResources(&resources);
        board.SetProducts(&products);
        board.ApplyTitles();
    }

    TCellColors colors(int dataCol, int dataRow, TGridDrawState state = {})
    {
        return board.CellColors(dataCol + TZKColGrid::FixedCols, dataRow + TZKColGrid::FixedRows, state);
    }

    // Sixty products "S0" .. "S59", more than the board shows at once.
    void fillMany()
    {
        for (int i = 0; i < 60; ++i) {
            const QByteArray symbol = "S" + QByteArray::number(i);
            addProduct(many, {symbol.constData(), "品种", 1, 4});
        }
    }

    // The part of the viewport that a data row's cells cover, from the arrow to the chart column.
    QRect rowRect(int firstRow, int lastRow) const
    {
        return board.visualRect(board.model()->index(firstRow, TZKRateGridModel::colArrow))
            .united(board.visualRect(board.model()->index(lastRow, TZKRateGridModel::colChart)))
            .intersected(board.viewport()->rect());
    }

    TProducts products;
    TProducts many;
    TSYSResources resources;
    TZKRateGrid board;
};

enum { colArrow = TZKRateGridModel::colArrow, colName, colBid, colAsk, colChart };

} // namespace

TEST_F(QuoteBoard, FreshBoardShowsNamesAndIconsButNoPrices)
{
    ASSERT_EQ(board.DataRowCount(), 6);
    ASSERT_EQ(board.Rows().size(), 6u);
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(kProducts[r].symbol);
        EXPECT_EQ(cell(board, colName, r), QString::fromUtf8(kProducts[r].name));
        EXPECT_TRUE(cell(board, colBid, r).isEmpty());
        EXPECT_TRUE(cell(board, colAsk, r).isEmpty());
        EXPECT_EQ(board.Rows()[size_t(r)].Direction, 0);
        const bool hasIcon = !board.GridModel()->Cell(colChart, r)->Picture.isNull();
        EXPECT_EQ(hasIcon, r < 4); // USDX and USDCNY have none
    }
    EXPECT_TRUE(board.FlickerActive());
    EXPECT_TRUE(board.FlickerTimer().isActive());
    EXPECT_EQ(board.FlickerTimer().interval(), 500);
    EXPECT_EQ(board.SelectedSymbol(), "EURUSD");
    EXPECT_EQ(board.currentIndex().row(), 0);
    EXPECT_TRUE(board.IsColumnFlicker(colBid));
    EXPECT_TRUE(board.IsColumnFlicker(colAsk));
    EXPECT_FALSE(board.IsColumnFlicker(colName));
}

TEST(QuoteBoardLoad, FirstRowIsReportedOnceAndABoardWithoutProductsStaysIdle)
{
    TZKRateGrid board;
    QSignalSpy selected(&board, &TZKRateGrid::OnSymbolSelected);
    board.LoadProducts(); // no product list yet
    EXPECT_FALSE(board.FlickerActive());
    EXPECT_FALSE(board.FlickerTimer().isActive());
    EXPECT_EQ(selected.count(), 0);

    TProducts products;
    for (const ProductData &item : kProducts)
        addProduct(products, item);
    ModelCheck check(board.model());
    board.SetProducts(&products);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<QObject *>(), &board);
    EXPECT_EQ(selected[0][1].toByteArray(), "EURUSD");

    // An empty list: no rows, no selection report, the blank row stays.
    TProducts none;
    board.SetProducts(&none);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(board.DataRowCount(), 0);
    EXPECT_EQ(board.RowCount(), 2);
    EXPECT_TRUE(board.SelectedSymbol().isEmpty());
}

TEST_F(QuoteBoard, TitlesComeFromTheTextTableUnderTheBoardsSection)
{
    const char *defaults[] = {"", "商品", "卖价", "买价", "图表"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(board.model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(defaults[c]));
        // Each lookup left its key behind, with the built-in title.
        const QByteArray key = "TZKRateGrid_GridTitle(" + QByteArray::number(c) + ")";
        EXPECT_EQ(resources.GetResource("TZKRateGrid", key, "missing"), Gbk(defaults[c])) << key.constData();
    }
    // A translated table renames a column.
    resources.AddResource("TZKRateGrid", "TZKRateGrid_GridTitle(2)", "Bid", true);
    resources.AddResource("tzkrategrid", "TZKRateGrid_GridTitle(4)", "Chart", true);
    board.ApplyTitles();
    EXPECT_EQ(board.model()->headerData(2, Qt::Horizontal).toString(), "Bid");
    EXPECT_EQ(board.model()->headerData(4, Qt::Horizontal).toString(), "Chart");
    EXPECT_EQ(board.model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("商品"));
    const auto align = board.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align.testFlag(Qt::AlignHCenter));

    // Without a text table the built-in titles are used.
    TZKRateGrid bare;
    bare.ApplyTitles();
    EXPECT_EQ(bare.model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("买价"));
}

TEST_F(QuoteBoard, TickUpdatesExactlyItsRow)
{
    ModelCheck check(board.model());
    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(board.model(), &QAbstractItemModel::modelReset);
    board.UpdateTick(tick("USDJPY", 110.12349, 110.1478, 1));

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().column(), colArrow);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), colChart);
    EXPECT_EQ(reset.count(), 0);

    EXPECT_EQ(cell(board, colBid, 1), "110.123");
    EXPECT_EQ(cell(board, colAsk, 1), "110.148");
    EXPECT_EQ(board.Rows()[1].Direction, 1);
    EXPECT_EQ(board.Rows()[1].FlickerTime, 1200);
    for (int r : {0, 2, 3, 4, 5}) {
        EXPECT_TRUE(cell(board, colBid, r).isEmpty());
        EXPECT_EQ(board.Rows()[size_t(r)].FlickerTime, 0);
    }
}

TEST_F(QuoteBoard, PricesUseTheProductsDecimalsAndAZeroAskIsBlank)
{
    struct Case
    {
        const char *symbol;
        double bid, ask;
        const char *bidText, *askText;
    };
    const Case cases[] = {
        {"EURUSD", 1.1, 1.10002, "1.10000", "1.10002"},
        {"EURUSD", 0, 0, "0.00000", ""},               // a zero bid prints as zeros, a zero ask as nothing
        {"HKG33", 22450.4, 22452.5, "22450", "22452"}, // no decimals: ties go to even
        {"XAUUSD", 1931.125, 0, "1931.12", ""},        // an exact tie goes to the even neighbour
    };
    for (const Case &c : cases) {
        board.UpdateTick(tick(c.symbol, c.bid, c.ask, 0));
        const int row = board.IndexOfSymbol(c.symbol);
        EXPECT_EQ(cell(board, colBid, row), c.bidText) << c.symbol << " " << c.bid;
        EXPECT_EQ(cell(board, colAsk, row), c.askText) << c.symbol << " " << c.ask;
    }
}

TEST_F(QuoteBoard, PricesFollowTheDefaultLocaleWhenItChanges)
{
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    board.UpdateTick(tick("EURUSD", 1.1, 1.10002, 0));
    const int row = board.IndexOfSymbol("EURUSD");
    EXPECT_EQ(cell(board, colBid, row), "1.10000");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    board.UpdateTick(tick("EURUSD", 1.1, 1.10002, 0));
    EXPECT_EQ(cell(board, colBid, row), "1,10000");
    EXPECT_EQ(cell(board, colAsk, row), "1,10002");
    QLocale::setDefault(kept);
}

TEST_F(QuoteBoard, TicksFindTheirSymbolWithoutRegardToCaseAndIgnoreUnknownOnes)
{
    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    board.UpdateTick(tick("GBPUSD", 1.25, 1.26, 1));
    board.UpdateTick(tick("EURUSDX", 1.25, 1.26, 1));
    board.UpdateTick(tick("", 1.25, 1.26, 1));
    EXPECT_EQ(changed.count(), 0);
    for (const TRowDatas &row : board.Rows())
        EXPECT_EQ(row.FlickerTime, 0);

    board.UpdateTick(tick("eurUSD", 1.2, 1.3, -1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(board.Rows()[0].Direction, -1);

    EXPECT_EQ(board.IndexOfSymbol("usdx"), 4);
    EXPECT_EQ(board.IndexOfSymbol("USD"), -1);
    EXPECT_EQ(board.IndexOfSymbol(""), -1);
}

TEST(QuoteBoardSymbols, FullEightByteTickSymbolsAndLongSymbolsMatchExactly)
{
    TProducts products;
    addProduct(products, {"ABCDEFGH", "八字符", 1, 2});
    addProduct(products, {"LONGSYMBOL", "长代码", 1, 2});
    addProduct(products, {"abcdefgh", "重复", 1, 2}); // the first row of a symbol wins
    TZKRateGrid board;
    board.SetProducts(&products);

    TTickRec t = tick("ABCDEFGH", 1.5, 1.6, 1); // all 8 bytes used, no NUL
    ASSERT_EQ(t.Symbol[7], 'H');
    board.UpdateTick(t);
    EXPECT_EQ(board.Rows()[0].FlickerTime, 1200);
    EXPECT_EQ(board.Rows()[2].FlickerTime, 0);

    EXPECT_EQ(board.IndexOfSymbol("longsymbol"), 1);
    EXPECT_EQ(board.IndexOfSymbol("LONGSYMBO"), -1);
    // A tick carries at most 8 bytes: "LONGSYMB" is not "LONGSYMBOL".
    board.UpdateTick(tick("LONGSYMBOL", 1, 1, 1));
    EXPECT_EQ(board.Rows()[1].FlickerTime, 0);
}

TEST_F(QuoteBoard, RisingTickIsInvertedThenAgesIntoTheRiseColour)
{
    ModelCheck check(board.model());
    const int row = 0;
    board.UpdateTick(tick("EURUSD", 1.1, 1.2, 1));
    for (int col : {colBid, colAsk}) {
        const TCellColors c = colors(col, row);
        EXPECT_EQ(c.Brush, board.FlickerUpColor());
        EXPECT_EQ(c.FontColor, board.Color());
    }

    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    board.OnFlickerTimer(); // 700 ms left: still inverted, nothing to repaint
    EXPECT_EQ(board.Rows()[0].FlickerTime, 700);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(colors(colBid, row).Brush, board.FlickerUpColor());

    board.OnFlickerTimer(); // 200: the inversion ends, the two price cells are repainted
    EXPECT_EQ(board.Rows()[0].FlickerTime, 200);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), board.model()->index(row, colBid));
    EXPECT_EQ(changed[0][1].toModelIndex(), board.model()->index(row, colAsk));
    EXPECT_EQ(colors(colBid, row).Brush, 0xFBE6C8);
    EXPECT_EQ(colors(colAsk, row).Brush, 0xE8E8FF);
    EXPECT_EQ(colors(colBid, row).FontColor, board.FlickerUpColor());

    board.OnFlickerTimer(); // the highlight rests at 200
    EXPECT_EQ(board.Rows()[0].FlickerTime, 200);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(QuoteBoard, FallingAndUnchangedTicksInvertInTheFallColour)
{
    board.UpdateTick(tick("USDJPY", 110, 110.02, -1));
    board.UpdateTick(tick("EURUSD", 1.1, 1.2, 0));
    EXPECT_EQ(colors(colBid, 1).Brush, board.FlickerDownColor());
    EXPECT_EQ(colors(colBid, 0).Brush, board.FlickerDownColor());

    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    board.OnFlickerTimer();
    // Unchanged: the highlight is gone after the first timer event, and repainted.
    EXPECT_EQ(board.Rows()[0].FlickerTime, 0);
    EXPECT_EQ(colors(colBid, 0).Brush, 0xFBE6C8);
    EXPECT_EQ(colors(colBid, 0).FontColor, clWindowText);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    // Fallen: still inverted for one more step.
    EXPECT_EQ(board.Rows()[1].FlickerTime, 700);
    board.OnFlickerTimer();
    EXPECT_EQ(colors(colBid, 1).FontColor, board.FlickerDownColor());
    EXPECT_EQ(colors(colBid, 1).Brush, 0xFBE6C8);
}

TEST_F(QuoteBoard, AgeingRepaintsNeighbouringRowsAsOneRange)
{
    for (const ProductData &item : kProducts)
        board.UpdateTick(tick(item.symbol, 1, 2, 1));
    board.OnFlickerTimer();
    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    board.OnFlickerTimer();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), board.model()->index(0, colBid));
    EXPECT_EQ(changed[0][1].toModelIndex(), board.model()->index(5, colAsk));
}

TEST_F(QuoteBoard, WireDirectionsBeyondOneCountByTheirSign)
{
    board.UpdateTick(tick("EURUSD", 1, 2, 100));
    EXPECT_EQ(board.Rows()[0].Direction, 1);
    EXPECT_EQ(board.GetRowDirection(0), 1);
    board.UpdateTick(tick("EURUSD", 1, 2, -128));
    EXPECT_EQ(board.Rows()[0].Direction, -1);
}

TEST_F(QuoteBoard, RowDirectionAndColoursFollowTheProductState)
{
    board.UpdateTick(tick("XAUUSD", 1900, 1901, 1));   // State 0
    board.UpdateTick(tick("HKG33", 22000, 22001, -1)); // State 2
    board.UpdateTick(tick("EURUSD", 1.1, 1.2, -1));
    EXPECT_EQ(board.GetRowDirection(0), -1);
    EXPECT_EQ(board.GetRowDirection(2), 100);
    EXPECT_EQ(board.GetRowDirection(3), 100);
    EXPECT_EQ(board.GetRowDirection(6), 0);
    EXPECT_EQ(board.GetRowDirection(-1), 0);

    board.OnFlickerTimer();
    board.OnFlickerTimer();
    // Prices of a symbol that cannot trade are greyed; its other columns only when State is 0.
    EXPECT_EQ(colors(colBid, 2).FontColor, clInactiveCaption);
    EXPECT_EQ(colors(colBid, 3).FontColor, clInactiveCaption);
    for (int col : {colArrow, colName, colChart}) {
        EXPECT_EQ(colors(col, 2).FontColor, clInactiveCaption) << col;
        EXPECT_EQ(colors(col, 3).FontColor, clWindowText) << col;
    }
}

TEST_F(QuoteBoard, DoubleClicksRaiseTradeAndChartRequests)
{
    struct Case
    {
        const char *symbol;
        int col;
        bool chartHandler;
        std::optional<TTradeType> trade; // the trade request, if any
        bool chart;                      // a chart request
    };
    const Case cases[] = {
        {"EURUSD", colBid, false, ttSell, false},
        {"EURUSD", colAsk, true, ttBuy, false},
        {"EURUSD", colName, true, ttAll, false},
        {"XAUUSD", colBid, false, std::nullopt, false}, // State 0: nothing
        {"XAUUSD", colName, false, std::nullopt, false},
        {"HKG33", colName, false, ttAll, false}, // State 2 still asks
        {"HKG33", colBid, false, ttSell, false},
        {"USDJPY", colChart, true, std::nullopt, true},
        {"USDJPY", colChart, false, ttAll, false}, // no chart handler: a trade request
        {"USDX", colChart, true, std::nullopt, false},
        {"USDCNY", colChart, true, std::nullopt, false},
        {"XAUUSD", colChart, true, std::nullopt, true}, // charts do not depend on the state
    };
    for (const Case &c : cases) {
        TZKRateGrid grid;
        grid.SetProducts(&products);
        QSignalSpy trade(&grid, &TZKRateGrid::OnSymbolTrade);
        std::optional<QSignalSpy> chartSpy;
        if (c.chartHandler)
            chartSpy.emplace(&grid, &TZKRateGrid::OnSymbolNewChart);
        grid.DataCellDblClick(grid.IndexOfSymbol(c.symbol), c.col);
        SCOPED_TRACE(std::string(c.symbol) + " column " + std::to_string(c.col));
        if (c.trade) {
            ASSERT_EQ(trade.count(), 1);
            EXPECT_EQ(trade[0][0].value<QObject *>(), &grid);
            EXPECT_EQ(trade[0][1].toByteArray(), c.symbol);
            EXPECT_EQ(trade[0][2].value<TTradeType>(), *c.trade);
        } else {
            EXPECT_EQ(trade.count(), 0);
        }
        if (chartSpy) {
            ASSERT_EQ(chartSpy->count(), c.chart ? 1 : 0);
            if (c.chart) {
                EXPECT_EQ((*chartSpy)[0][1].toByteArray(), c.symbol);
            }
        }
    }
}

TEST_F(QuoteBoard, DoubleClickOutsideTheRowsOrOnTheArrowRaisesNothing)
{
    QSignalSpy trade(&board, &TZKRateGrid::OnSymbolTrade);
    board.DataCellDblClick(6, colBid);
    board.DataCellDblClick(-1, colBid);
    board.DblClickCell(&board, 1, colArrow); // grid coordinates: data column 0
    board.DblClickCell(&board, 0, colBid);   // header
    EXPECT_EQ(trade.count(), 0);
}

TEST_F(QuoteBoard, MouseDoubleClickOnTheAskAsksToBuy)
{
    board.resize(260, 300);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    QSignalSpy trade(&board, &TZKRateGrid::OnSymbolTrade);
    const QRect ask = board.visualRect(board.model()->index(1, colAsk));
    gridtest::DoubleClick(board, ask.center());
    ASSERT_EQ(trade.count(), 1);
    EXPECT_EQ(trade[0][1].toByteArray(), "USDJPY");
    EXPECT_EQ(trade[0][2].value<TTradeType>(), ttBuy);
}

TEST_F(QuoteBoard, SelectingARowReportsItsSymbol)
{
    QSignalSpy selected(&board, &TZKRateGrid::OnSymbolSelected);
    board.setCurrentIndex(board.model()->index(3, colName));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].toByteArray(), "HKG33");
    EXPECT_EQ(board.SelectedSymbol(), "HKG33");

    board.ClearData();
    EXPECT_TRUE(board.SelectedSymbol().isEmpty());
    EXPECT_TRUE(board.Rows().empty());
    EXPECT_EQ(board.DataRowCount(), 0);
    EXPECT_EQ(board.IndexOfSymbol("EURUSD"), -1);
}

TEST_F(QuoteBoard, TicksKeepSelectionAndScrollPosition)
{
    fillMany();
    board.SetProducts(&many);
    board.resize(260, 300);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    board.setCurrentIndex(board.model()->index(45, colName));
    board.scrollTo(board.model()->index(45, colName));
    const int scroll = board.verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    QSignalSpy reset(board.model(), &QAbstractItemModel::modelReset);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 60; ++i)
            board.UpdateTick(tick("S" + QByteArray::number(i), 1.0 + i, 1.1 + i, round % 2 ? 1 : -1));
        board.OnFlickerTimer();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(board.currentIndex().row(), 45);
    EXPECT_EQ(board.SelectedSymbol(), "S45");
    EXPECT_EQ(board.verticalScrollBar()->value(), scroll);
}

namespace {

// One frame of the grids' repaint pacing, in whole milliseconds rounded up.
constexpr int kFrameMs = int((TFramePacer::FrameNs + 999999) / 1000000);

} // namespace

namespace {

// Records the regions the board's cells are repainted in.
class PaintSpy final : public QObject
{
public:
    QList<QRegion> regions;
    std::vector<qint64> starts; // the monotonic clock as each paint began
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            regions << static_cast<QPaintEvent *>(event)->region();
            starts.push_back(TPreciseTimer::Now());
        }
        return false;
    }
};

} // namespace

TEST_F(QuoteBoard, ATickRepaintsItsRowOnlyAndAHiddenRowNothing)
{
    fillMany();
    board.SetProducts(&many);
    board.resize(300, 300);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    QTest::qWait(2 * kFrameMs);
    PaintSpy spy;
    board.viewport()->installEventFilter(&spy);

    board.UpdateTick(tick("S2", 1.5, 1.6, 1));
    board.UpdateTick(tick("S3", 1.5, 1.6, 1));
    EXPECT_TRUE(spy.regions.isEmpty()); // gathered, not painted per tick
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.regions.isEmpty(); }, 1000));
    QRegion painted;
    for (const QRegion &r : spy.regions)
        painted += r;
    const QRect rows = rowRect(2, 3);
    EXPECT_EQ(painted.boundingRect(), rows);

    spy.regions.clear();
    board.UpdateTick(tick("S50", 1.5, 1.6, 1)); // far below the visible rows
    QTest::qWait(4 * kFrameMs);
    EXPECT_TRUE(spy.regions.isEmpty());
    EXPECT_EQ(cell(board, colBid, 50), "1.5000");

    // A scroll while a repaint is pending repaints the whole viewport, so the moved cells
    // are not left with their old prices.
    spy.regions.clear();
    board.UpdateTick(tick("S4", 2.5, 2.6, -1));
    board.verticalScrollBar()->setValue(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.regions.isEmpty(); }, 1000));
    QTest::qWait(2 * kFrameMs);
    QRegion afterScroll;
    for (const QRegion &r : spy.regions)
        afterScroll += r;
    EXPECT_EQ(afterScroll.boundingRect(), board.viewport()->rect());
    board.viewport()->removeEventFilter(&spy);
}

// A lone tick after a quiet spell is painted on the next pass of the event loop, without the
// gathering interval; a stream of ticks is gathered into about one paint per interval, never two
// within a frame, and the last tick of the stream still reaches the screen.
TEST_F(QuoteBoard, ALoneTickIsPaintedAtOnceAndAStreamIsGathered)
{
    fillMany();
    board.SetProducts(&many);
    board.resize(300, 300);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    // The stream's prices keep the width these have, so no column grows during it (a wider
    // column repaints the grid whatever the pace).
    for (int row = 2; row < 10; ++row)
        board.UpdateTick(tick("S" + QByteArray::number(row), 1000.0, 1000.1, 1));
    QTest::qWait(3 * kFrameMs);
    PaintSpy spy;
    board.viewport()->installEventFilter(&spy);
    const auto paintedSince = [&](qsizetype first) {
        QRegion painted;
        for (qsizetype i = first; i < spy.regions.size(); ++i)
            painted += spy.regions[i];
        return painted;
    };

    // A stream: one tick a millisecond on the visible rows for 200 ms.
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    qsizetype paintsBeforeLastTick = 0;
    while (clock.elapsed() < 200) {
        const int row = 2 + ticks % 8;
        paintsBeforeLastTick = spy.regions.size();
        board.UpdateTick(tick("S" + QByteArray::number(row), 1000.0 + ticks, 1000.1 + ticks, 1));
        ++ticks;
        QTest::qWait(1);
    }
    const qint64 streamMs = clock.elapsed();
    const int lastRow = 2 + (ticks - 1) % 8;
    const qsizetype paintsInStream = spy.regions.size();
    EXPECT_GT(ticks, 20);
    EXPECT_GE(paintsInStream, 1);
    EXPECT_LE(paintsInStream, streamMs * 1000000 / TFramePacer::FrameNs + 2) << ticks << " ticks";
    // No two paints within a frame, the first of the stream (asked for at once, made on the next
    // pass of the event loop) and the gathered one after it included.
    for (qsizetype i = 1; i < paintsInStream; ++i)
        EXPECT_GE(spy.starts[size_t(i)] - spy.starts[size_t(i - 1)], TFramePacer::FrameNs) << i;
    // The gathered rest of the stream is painted at the end of its frame (possibly already
    // while the stream's last wait ran).
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedSince(paintsBeforeLastTick).contains(rowRect(lastRow, lastRow)); },
                                10 * kFrameMs));
    for (int row = 2; row < 10; ++row)
        EXPECT_FALSE(cell(board, colBid, row).isEmpty()) << row;
    EXPECT_EQ(cell(board, colBid, lastRow), QString::number(999.0 + ticks, 'f', 4));

    // Quiet again: a lone tick is painted on the next pass of the event loop, and so are all
    // the ticks of one price message (no pass of the event loop between them).
    QTest::qWait(3 * kFrameMs);
    spy.regions.clear();
    board.UpdateTick(tick("S4", 7.5, 7.6, -1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(paintedSince(0).contains(rowRect(4, 4)));
    QTest::qWait(3 * kFrameMs);
    spy.regions.clear();
    for (int row = 5; row < 9; ++row)
        board.UpdateTick(tick("S" + QByteArray::number(row), 8.5, 8.6, 1));
    QCoreApplication::processEvents();
    for (int row = 5; row < 9; ++row)
        EXPECT_TRUE(paintedSince(0).contains(rowRect(row, row))) << row;
    board.viewport()->removeEventFilter(&spy);
}

// The paint asked for at once may be made late, behind other work of the event loop; the next,
// gathered paint still keeps a frame from it.
TEST_F(QuoteBoard, APaintMadeLateStillKeepsAFrameFromTheNext)
{
    fillMany();
    board.SetProducts(&many);
    board.resize(300, 300);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    for (int row = 2; row < 4; ++row) // the widths the ticks below need
        board.UpdateTick(tick("S" + QByteArray::number(row), 1000.0, 1000.1, 1));
    QTest::qWait(3 * kFrameMs);
    PaintSpy spy;
    board.viewport()->installEventFilter(&spy);

    board.UpdateTick(tick("S2", 1001.0, 1001.1, 1));           // after a quiet spell: its paint is queued
    const qint64 busyUntil = TPreciseTimer::Now() + 3'000'000; // other work runs first
    while (TPreciseTimer::Now() < busyUntil) {}
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.starts.size(), 1u);
    board.UpdateTick(tick("S3", 1002.0, 1002.1, 1)); // waits for the frame
    // The event loop wakes for the pacer's timer (QTest's waits sleep in steps).
    const QDeadlineTimer limit(1000);
    while (spy.starts.size() < 2 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ASSERT_EQ(spy.starts.size(), 2u);
    EXPECT_GE(spy.starts[1] - spy.starts[0], TFramePacer::FrameNs);
    EXPECT_TRUE(spy.regions[1].contains(rowRect(3, 3)));
    board.viewport()->removeEventFilter(&spy);
}

TEST_F(QuoteBoard, ProductPushRebuildsTheBoardConsistently)
{
    ModelCheck check(board.model());
    board.UpdateTick(tick("EURUSD", 1.1, 1.2, 1));
    board.UpdateTick(tick("XAUUSD", 1900, 1901, -1));
    board.setCurrentIndex(board.model()->index(2, colName));
    ASSERT_EQ(board.SelectedSymbol(), "XAUUSD");

    // The server pushes a new list: XAUUSD gone, GBPUSD new, USDJPY now suspended, order changed.
    products.Clear();
    addProduct(products, {"GBPUSD", "英镑美元", 1, 5});
    addProduct(products, {"USDJPY", "美元日元", 0, 3});
    addProduct(products, {"EURUSD", "欧元美元", 1, 5});
    QSignalSpy selected(&board, &TZKRateGrid::OnSymbolSelected);
    QSignalSpy reset(board.model(), &QAbstractItemModel::modelReset);
    board.LoadProducts();

    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(board.DataRowCount(), 3);
    ASSERT_EQ(board.model()->rowCount(), 3);
    const char *order[] = {"GBPUSD", "USDJPY", "EURUSD"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(board.Rows()[size_t(r)].Symbol, order[r]);
        EXPECT_EQ(board.IndexOfSymbol(order[r]), r);
        EXPECT_TRUE(cell(board, colBid, r).isEmpty());
        EXPECT_EQ(board.Rows()[size_t(r)].FlickerTime, 0);
    }
    EXPECT_EQ(cell(board, colName, 0), QString::fromUtf8("英镑美元"));
    EXPECT_EQ(board.IndexOfSymbol("XAUUSD"), -1);
    EXPECT_EQ(board.Rows()[1].State, 0);

    // The first row is current and reported once.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].toByteArray(), "GBPUSD");
    EXPECT_EQ(board.SelectedSymbol(), "GBPUSD");
    EXPECT_EQ(board.currentIndex().row(), 0);

    // Ticks land in the new rows; one for the removed symbol changes nothing.
    QSignalSpy changed(board.model(), &QAbstractItemModel::dataChanged);
    board.UpdateTick(tick("XAUUSD", 1900, 1901, 1));
    EXPECT_EQ(changed.count(), 0);
    board.UpdateTick(tick("EURUSD", 1.3, 1.4, 1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(cell(board, colBid, 2), "1.30000");

    // The suspended product no longer trades from the board.
    QSignalSpy trade(&board, &TZKRateGrid::OnSymbolTrade);
    board.DataCellDblClick(1, colAsk);
    EXPECT_EQ(trade.count(), 0);
}

TEST_F(QuoteBoard, StandardLookOfTheBoard)
{
    EXPECT_EQ(board.DefaultRowHeight(), 30);
    EXPECT_EQ(board.FixedRowHeight(), 18);
    EXPECT_EQ(board.SelectionColor(), 0xECECFF);
    for (int c = 0; c < 5; ++c) {
        const QFont f = board.GridModel()->Column(c).Font;
        EXPECT_TRUE(f.bold());
        EXPECT_EQ(f.pointSize(), 12);
    }
    // The design widths; the price columns may take room from the name column for their prices.
    EXPECT_EQ(board.ColumnWidth(0), 16);
    EXPECT_EQ(board.ColumnWidth(4), 25);
    EXPECT_GE(board.ColumnWidth(2), 50);
    EXPECT_EQ(board.ColumnWidth(3), board.ColumnWidth(2));
    EXPECT_EQ(board.ColumnWidth(1) + board.ColumnWidth(2) + board.ColumnWidth(3), 90 + 50 + 50);
    EXPECT_EQ(board.ColumnsWidth(2), 233);
    EXPECT_EQ(board.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(QuoteBoard, PaintedBoardAfterTicks)
{
    board.resize(300, 260); // about the width of the main window's quote panel
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    {
        // Before its first tick a row shows the down arrow.
        const QImage fresh = gridtest::PaintedCells(board);
        const QRect r = board.visualRect(board.model()->index(0, colArrow));
        const QPoint c(r.left() + r.width() / 2, r.top() + r.height() / 2);
        EXPECT_EQ(Bgr(fresh.pixelColor(c.x(), c.y() - 4)), board.FlickerDownColor());
        EXPECT_NE(Bgr(fresh.pixelColor(c.x() - 4, c.y() + 4)), board.FlickerDownColor());
    }
    board.UpdateTick(tick("EURUSD", 1.08512, 1.08527, 1));
    board.UpdateTick(tick("USDJPY", 151.123, 151.141, -1));
    board.UpdateTick(tick("XAUUSD", 2031.15, 2031.65, 1));
    board.UpdateTick(tick("HKG33", 16950, 16958, 1));
    board.OnFlickerTimer();
    board.OnFlickerTimer(); // the first three have aged
    board.UpdateTick(tick("USDX", 104.125, 104.135, 1));
    board.UpdateTick(tick("USDCNY", 7.2301, 7.2311, -1));
    board.setCurrentIndex(board.model()->index(3, colName));
    QCoreApplication::processEvents();

    const QImage image = gridtest::PaintedCells(board);
    const QString dir = QStringLiteral(VLM_BINARY_DIR) + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(board.grab().save(dir + "/quote_board.png"));

    // Away from text and lines: the top-right corner of a cell.
    const auto background = [&](int row, int col) {
        const QRect r = board.visualRect(board.model()->index(row, col));
        return Bgr(image.pixelColor(r.right() - 2, r.top() + 2));
    };
    EXPECT_EQ(background(0, colBid), 0xFBE6C8); // aged
    EXPECT_EQ(background(0, colAsk), 0xE8E8FF);
    EXPECT_EQ(background(4, colBid), board.FlickerUpColor());   // fresh rise: inverted
    EXPECT_EQ(background(5, colAsk), board.FlickerDownColor()); // fresh fall: inverted
    EXPECT_EQ(background(1, colName), 0xF5F2EE);                // second row banded
    EXPECT_EQ(background(3, colName), 0xECECFF);                // current row

    // Arrows: up in the rise colour for EURUSD, down in the fall colour for USDJPY. The tip of
    // an up triangle is at the top centre, the tip of a down one at the bottom centre.
    const QRect up = board.visualRect(board.model()->index(0, colArrow));
    const QPoint c0(up.left() + up.width() / 2, up.top() + up.height() / 2);
    EXPECT_EQ(Bgr(image.pixelColor(c0.x(), c0.y() + 4)), board.FlickerUpColor());
    EXPECT_NE(Bgr(image.pixelColor(c0.x() - 4, c0.y() - 4)), board.FlickerUpColor());
    const QRect down = board.visualRect(board.model()->index(1, colArrow));
    const QPoint c1(down.left() + down.width() / 2, down.top() + down.height() / 2);
    EXPECT_EQ(Bgr(image.pixelColor(c1.x(), c1.y() - 4)), board.FlickerDownColor());
    EXPECT_NE(Bgr(image.pixelColor(c1.x() - 4, c1.y() + 4)), board.FlickerDownColor());
}

namespace {

// At its narrowest, the board's own width (the design widths), a price keeps its last digits:
// the price columns take the room from the name column, also when a price grows a digit.
TEST(QuoteBoardPrices, ShowEveryDigitAtTheNarrowestWidth)
{
    TProducts products;
    addProduct(products, {"EURUSD", "欧元美元", 1, 5});
    addProduct(products, {"USDJPY", "美元日元", 1, 3});
    TSYSResources resources;
    TZKRateGrid board;
    board.ApplyStandardLook();
    board.SetSYSResources(&resources);
    board.SetProducts(&products);
    board.ApplyTitles();
    const int designWidth = 16 + 90 + 50 + 50 + 25 + 2;
    board.resize(designWidth, 300);
    board.show();

    const QFontMetrics fm(board.RateModel()->Column(TZKRateGridModel::colBid).Font);
    auto showsWhole = [&](int col, int row) {
        const QString text = cell(board, col, row);
        // The cell's text area: 2 pixels in from the left, 3 from the right.
        const int room = board.horizontalHeader()->sectionSize(col) - 5;
        return fm.horizontalAdvance(text) <= room;
    };
    struct Case
    {
        const char *symbol;
        double bid, ask;
        int row;
    };
    const Case cases[] = {
        {"EURUSD", 1.08123, 1.08135, 0},
        {"USDJPY", 148.123, 148.139, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bid);
        board.UpdateTick(tick(c.symbol, c.bid, c.ask, 1));
        QCoreApplication::processEvents();
        EXPECT_TRUE(showsWhole(TZKRateGridModel::colBid, c.row))
            << cell(board, TZKRateGridModel::colBid, c.row).toStdString();
        EXPECT_TRUE(showsWhole(TZKRateGridModel::colAsk, c.row))
            << cell(board, TZKRateGridModel::colAsk, c.row).toStdString();
        EXPECT_EQ(board.ColumnsWidth(2), designWidth);
    }
}

} // namespace
