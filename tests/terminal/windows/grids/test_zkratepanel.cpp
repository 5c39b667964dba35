// The quote tiles: loading from the product list, ticks, painting sampled pixel by pixel,
// clicks and the cursor, and tiles that outlive the product records they were loaded from.
#include "terminal/windows/grids/zkratepanel.h"
#include "terminal/windows/grids/zktickcontrol.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

using gridtest::Gbk;

namespace {

struct ProductData
{
    const char *symbol;
    const char *name;
    int state;
    int digit;
    double bid, ask;
};

// Six products: two that cannot trade (State 0 and 2), the two symbols without a chart, and one
// symbol listed twice.
const ProductData kProducts[] = {
    {"EURUSD", "欧元美元", 1, 5, 1.23456, 1.23476},
    {"XAUUSD", "黄金", 2, 2, 2000.5, 2001},
    {"USDJPY", "美元日元", 1, 3, 150.25, 150.28},
    {"USDX", "美元指数", 1, 3, 104.5, 104.6},
    {"HKG33", "恒指", 0, 0, 17235, 17240},
    {"USDCNY", "美元人民币", 1, 4, 7.1, 7.2},
    {"eurusd", "again", 1, 5, 9, 9},
};

void fill(TProducts &products)
{
    for (const ProductData &d : kProducts) {
        TProductItem *p = products.Add();
        p->Symbol = d.symbol;
        p->sName = Gbk(d.name);
        p->State = d.state;
        p->Digit = d.digit;
        p->Bid = d.bid;
        p->Ask = d.ask;
    }
}

TTickRec tick(const char *symbol, double bid, int direction)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = bid + 0.0002;
    t.High = bid + 0.01;
    t.Low = bid - 0.01;
    t.Time = 3600 * 9 + 60 * 30 + 15;
    t.Direction = qint8(direction);
    return t;
}

QImage picture(TZKTickControl *tile)
{
    return tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isWhite(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(255, 255, 255);
}

// Whether some pixel of the area passes the test (text is anti-aliased: its colour shows as a
// blend with the dark face, so the tests look at the character of a colour, not its exact value).
template <class Test> bool hasPixel(const QImage &image, const QRect &area, Test test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

bool oliveish(const QColor &c)
{
    return c.red() > 80 && c.green() > 80 && c.blue() < 50;
}

bool whiteish(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

class QuoteTiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fill(products);
        panel.SetSYSResources(&resources);
        panel.resize(420, 800);
        panel.SetProducts(&products);
        panel.show();
    }

    TZKTickControl *tile(const char *symbol) { return panel.Tile(panel.IndexOfSymbol(symbol)); }

    TProducts products;
    TSYSResources resources;
    TZKRatePanel panel;
};

} // namespace

TEST_F(QuoteTiles, OneTilePerSymbolWithItsProductCopied)
{
    ASSERT_EQ(panel.TileCount(), 6); // "eurusd" is EURUSD again
    EXPECT_EQ(panel.SelectedSymbol(), "EURUSD");
    EXPECT_EQ(panel.IndexOfSymbol("usdjpy"), 2);
    EXPECT_EQ(panel.IndexOfSymbol("GBPUSD"), -1);
    EXPECT_EQ(panel.GridClassName(), "TZKRatePanel");

    const TZKTickControl *eur = tile("EURUSD");
    EXPECT_EQ(eur->CaptionText(), "欧元美元");
    EXPECT_EQ(eur->Digit(), 5);
    EXPECT_TRUE(eur->CanTrade());
    EXPECT_FALSE(tile("XAUUSD")->CanTrade());
    EXPECT_EQ(eur->BidLabel(), "卖");
    EXPECT_EQ(eur->AskLabel(), "买");
    EXPECT_EQ(eur->size(), QSize(198, 112));
    // Two columns grouped by tradability: XAUUSD and HKG33 in the second.
    EXPECT_EQ(tile("XAUUSD")->pos(), QPoint(202, 3));
    EXPECT_EQ(tile("HKG33")->pos(), QPoint(202, 116));
    EXPECT_EQ(tile("USDCNY")->pos(), QPoint(3, 342));
    panel.SetGroupTradable(false);
    EXPECT_EQ(tile("XAUUSD")->pos(), QPoint(202, 3));
    EXPECT_EQ(tile("USDJPY")->pos(), QPoint(3, 116));

    // A loaded panel reports no selection event; a second load replaces the tiles.
    QSignalSpy selected(&panel, &TZKRatePanel::OnSymbolSelected);
    panel.LoadProducts();
    EXPECT_EQ(panel.TileCount(), 6);
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(QuoteTiles, TheLowAndHighLinesShowTheTicksLowAndHigh)
{
    TZKTickControl *eur = tile("EURUSD");
    panel.UpdateTick(tick("EURUSD", 1.3, 1)); // low 1.29, high 1.31
    EXPECT_EQ(eur->LowText(), "最低:  1.29000");
    EXPECT_EQ(eur->HighText(), "最高:  1.31000");
}

TEST_F(QuoteTiles, BeforeAnyTickAndAfterTicks)
{
    // No zone is applied to the time of a tick: Unix time 0 shows as midnight even here.
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();

    TZKTickControl *eur = tile("EURUSD");
    EXPECT_EQ(eur->LastTick().Low, 1.23456);
    EXPECT_EQ(eur->LastTick().High, 1.23456);
    EXPECT_EQ(eur->TimeText(), "00:00:00");
    EXPECT_EQ(eur->LowText(), "最低:  1.23456");
    EXPECT_EQ(eur->HighText(), "最高:  1.23456");
    EXPECT_FALSE(eur->ShowsRise());

    // Face, frame, picture and arrows, pixel by pixel: rising picture reddish, falling greenish;
    // down arrows have a flat top edge, up arrows a flat bottom edge.
    struct Case
    {
        int direction;
        bool rise;
    };
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.direction);
        panel.UpdateTick(tick("eurusd", 1.3, c.direction));
        EXPECT_EQ(eur->ShowsRise(), c.rise);
        const QImage image = picture(eur);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
        EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 255));
        EXPECT_EQ(image.pixelColor(196, 110), QColor(255, 0, 255));
        EXPECT_EQ(image.pixelColor(197, 111), QColor(0, 0, 0));
        const QColor back = image.pixelColor(4, 106);
        EXPECT_EQ(back.red() > back.green(), c.rise) << back.name().toStdString();
        for (const int x : {77, 176}) {
            EXPECT_EQ(isWhite(image, x, 31), !c.rise) << x;
            EXPECT_EQ(isWhite(image, x, 37), c.rise) << x;
        }
    }
    EXPECT_EQ(eur->TimeText(), "09:30:15");
    EXPECT_EQ(eur->LastTick().Low, 1.29);
    // Other tiles and unknown symbols are left alone.
    panel.UpdateTick(tick("GBPUSD", 2, 1));
    EXPECT_EQ(tile("USDJPY")->LastTick().Bid, 150.25);

    qputenv("TZ", savedZone);
    if (savedZone.isEmpty())
        qunsetenv("TZ");
    tzset();
}

TEST_F(QuoteTiles, TitleColourShowsWhetherTheProductTrades)
{
    const QRect titleBand(2, 7, 95, 13);
    const QImage tradable = picture(tile("EURUSD"));
    const QImage suspended = picture(tile("XAUUSD"));
    // $008080 is olive: red and green, no blue.
    EXPECT_TRUE(hasPixel(suspended, titleBand, oliveish));
    EXPECT_FALSE(hasPixel(suspended, titleBand, whiteish));
    EXPECT_TRUE(hasPixel(tradable, titleBand, whiteish));
    EXPECT_FALSE(hasPixel(tradable, titleBand, oliveish));
}

TEST_F(QuoteTiles, ClicksAndCursor)
{
    QSignalSpy trade(&panel, &TZKRatePanel::OnSymbolTrade);
    QSignalSpy selected(&panel, &TZKRatePanel::OnSymbolSelected);
    QSignalSpy chart(&panel, &TZKRatePanel::OnSymbolNewChart);
    const QPoint sell(50, 30), buy(150, 30), title(50, 10), chartBox(188, 10), nowhere(50, 90);
    enum Event { None, Sell, Buy, Selected, Chart };
    struct Case
    {
        const char *symbol;
        QPoint pos;
        Event event;
        bool hand;
    };
    const Case cases[] = {
        {"EURUSD", sell, Sell, true},      {"EURUSD", buy, Buy, true},         {"EURUSD", title, Selected, false},
        {"EURUSD", chartBox, Chart, true}, {"EURUSD", nowhere, None, false},   {"XAUUSD", sell, None, false},
        {"XAUUSD", buy, None, false},      {"XAUUSD", title, Selected, false}, {"XAUUSD", chartBox, Chart, true},
        {"USDX", chartBox, None, true},    {"USDCNY", chartBox, None, true},   {"HKG33", buy, None, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbol << " at " << c.pos.x() << "," << c.pos.y());
        TZKTickControl *t = tile(c.symbol);
        panel.SetSelectedSymbol("BEFORE");
        trade.clear();
        selected.clear();
        chart.clear();
        QTest::mouseMove(t, c.pos);
        EXPECT_EQ(t->cursor().shape() == Qt::PointingHandCursor, c.hand);
        QTest::mouseClick(t, Qt::RightButton, {}, c.pos); // any button
        EXPECT_EQ(trade.size(), (c.event == Sell || c.event == Buy) ? 1 : 0);
        EXPECT_EQ(selected.size(), c.event == Selected ? 1 : 0);
        EXPECT_EQ(chart.size(), c.event == Chart ? 1 : 0);
        const QList<QVariant> args = !trade.isEmpty() ? trade[0]
            : !selected.isEmpty()                     ? selected[0]
            : !chart.isEmpty()                        ? chart[0]
                                                      : QList<QVariant>();
        if (!args.isEmpty()) {
            EXPECT_EQ(args[0].value<QObject *>(), t);
            EXPECT_EQ(args[1].toByteArray(), c.symbol);
        }
        if (!trade.isEmpty()) {
            EXPECT_EQ(trade[0][2].value<TTradeType>(), c.event == Sell ? ttSell : ttBuy);
        }
        const bool selects = c.event == Selected || c.event == Chart;
        EXPECT_EQ(panel.SelectedSymbol(), selects ? QByteArray(c.symbol) : QByteArray("BEFORE"));
    }
}

TEST_F(QuoteTiles, TilesOutliveTheProductRecords)
{
    // A push replaces the product list; the main window does not reload the tiles.
    products.Clear();
    TProductItem *p = products.Add();
    p->Symbol = "NEW";
    p->State = 1;
    QSignalSpy trade(&panel, &TZKRatePanel::OnSymbolTrade);
    QSignalSpy chart(&panel, &TZKRatePanel::OnSymbolNewChart);
    for (int i = 0; i < panel.TileCount(); ++i) {
        TZKTickControl *t = panel.Tile(i);
        EXPECT_FALSE(picture(t).isNull());
        for (const QPoint pos : {QPoint(50, 30), QPoint(150, 30), QPoint(50, 10), QPoint(188, 10)})
            QTest::mouseClick(t, Qt::LeftButton, {}, pos);
    }
    panel.UpdateTick(tick("EURUSD", 1.5, 1));
    EXPECT_EQ(tile("EURUSD")->CaptionText(), "欧元美元");
    EXPECT_EQ(trade.size(), 2 * 4); // the halves of the four tradable tiles
    EXPECT_EQ(chart.size(), 4);     // all but USDX and USDCNY
}

TEST(QuoteTilesGrab, SixTilesAtTwoWidths)
{
    TProducts products;
    fill(products);
    TSYSResources resources;
    TZKRatePanel panel;
    panel.SetSYSResources(&resources);
    panel.SetProducts(&products);
    panel.UpdateTick(tick("EURUSD", 1.23456, 1));
    panel.UpdateTick(tick("USDJPY", 150.125, -1));
    panel.show();
    const QString folder = QDir(QStringLiteral(VLM_BINARY_DIR)).filePath(QStringLiteral("test-artefacts"));
    QDir().mkpath(folder);
    for (const int width : {220, 420}) {
        panel.resize(width, 3 * 113 + 6);
        QApplication::processEvents();
        const QImage image = panel.grab().toImage();
        EXPECT_EQ(image.width(), width);
        image.save(QDir(folder).filePath(QStringLiteral("quote-tiles-%1.png").arg(width)));
    }
}

// A panel that is not shown makes no tile widgets: they are made when it is first shown, each
// with its product and the last tick its symbol had meanwhile.
TEST(QuoteTilesHidden, TilesAreMadeWhenThePanelIsFirstShown)
{
    TProducts products;
    fill(products);
    TSYSResources resources;
    QWidget window;
    window.resize(420, 800);
    auto *panel = new TZKRatePanel(&window);
    panel->resize(420, 800);
    panel->SetSYSResources(&resources);
    panel->SetProducts(&products);
    const auto made = [&] { return panel->Content()->findChildren<TZKTickControl *>().size(); };
    EXPECT_EQ(made(), 0);
    EXPECT_EQ(panel->TileCount(), 6);
    EXPECT_EQ(panel->IndexOfSymbol("usdjpy"), 2);
    EXPECT_EQ(panel->IndexOfSymbol("GBPUSD"), -1);
    EXPECT_EQ(panel->SelectedSymbol(), "EURUSD");

    panel->UpdateTick(tick("EURUSD", 1.3, 1));
    panel->UpdateTick(tick("eurusd", 1.31, -1));
    panel->UpdateTick(tick("GBPUSD", 2, 1));
    EXPECT_EQ(made(), 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(made(), 6);
    TZKTickControl *eur = panel->Tile(panel->IndexOfSymbol("EURUSD"));
    EXPECT_EQ(eur->LastTick().Bid, 1.31);
    EXPECT_EQ(eur->LastTick().Low, 1.30);
    EXPECT_FALSE(eur->ShowsRise());
    EXPECT_EQ(eur->CaptionText(), "欧元美元");
    TZKTickControl *jpy = panel->Tile(panel->IndexOfSymbol("USDJPY"));
    EXPECT_EQ(jpy->LastTick().Bid, 150.25);
    EXPECT_EQ(jpy->LastTick().Time, 0);
    // Laid out as a shown panel lays them out: side by side, none on another.
    QSet<QPair<int, int>> places;
    for (int i = 0; i < panel->TileCount(); ++i) {
        EXPECT_TRUE(panel->Tile(i)->isVisible()) << i;
        places.insert({panel->Tile(i)->x(), panel->Tile(i)->y()});
    }
    EXPECT_EQ(places.size(), 6);

    // A shown panel makes the tiles of a new load at once.
    panel->LoadProducts();
    EXPECT_TRUE(panel->TilesMade());
    EXPECT_EQ(panel->Tile(0)->LastTick().Bid, 1.23456);
}

// A tile asked for before the panel is shown is made then (with the others).
TEST(QuoteTilesHidden, ATileAskedForIsMade)
{
    TProducts products;
    fill(products);
    TZKRatePanel panel;
    panel.SetProducts(&products);
    panel.UpdateTick(tick("USDX", 104.7, 1));
    TZKTickControl *usdx = panel.Tile(panel.IndexOfSymbol("USDX"));
    ASSERT_NE(usdx, nullptr);
    EXPECT_EQ(usdx->LastTick().Bid, 104.7);
    EXPECT_TRUE(usdx->ShowsRise());
    EXPECT_EQ(panel.Tile(6), nullptr);
}
