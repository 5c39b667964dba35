/*
 * Drives the whole chart control: loading and live updates, scrolling and zooming, the sharing of
 * indicators among panes, and the spread of properties to the engines. Series are written one by
 * one, and only the last write of a group carries true, which starts the evaluation and drawing.
 * Live updates go through LivePacer, which may put that work off, so a test that reads indicator
 * values or the view waits until nothing is pending. Changes made through SetShownIndicators take
 * effect with RebuildPanes.
 */
#include "chartfixture.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <cstdint>
#include <random>

namespace {

QByteArray Gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// The program text an engine was given, upper-cased.
QString Program(const TGS &gs)
{
    // The engine writes its text into the string passed in. Upper case makes the searches in the
    // tests independent of how a program was typed.
    std::string text;
    gs.GetSourceText(text);
    return QString::fromStdString(text).toUpper();
}

using ChartView = ChartFixture;

TEST_F(ChartView, ALoadShowsTheNewestBarsAndALiveUpdateReturnsThere)
{
    // (743 - 55 - 50) / 5 is 127.6, and only whole bars count.
    LoadBars(1000);
    // 743 pixels, right axis 55, 50 kept free, 5 pixels a bar: 127 bars.
    EXPECT_EQ(gp->LeftBar(), 1000 - 127);
    gp->SetLeftBar(10);
    EXPECT_EQ(gp->LeftBar(), 10);
    // The second argument tells whether a bar is added: false overwrites the newest value, true
    // appends one. The last argument marks the end of the group, which also brings the view back
    // to the newest bars.
    gp->UpdateSeries("close", false, 1200, true);
    EXPECT_EQ(gp->LeftBar(), 1000 - 127);
    gp->SetLeftBar(10);
    // The new bar reaches the other five series first and close last, so the evaluation sees
    // series of equal length.
    for (const char *name : {"date", "time", "open", "high", "low"})
        gp->UpdateSeries(name, true, 1201, false);
    gp->UpdateSeries("close", true, 1201, true);
    // A second live update within the frame of the first is shown with the next frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gp->LivePacer().Pending(); }, 2000));
    EXPECT_EQ(gp->LeftBar(), 1001 - 127);
    EXPECT_EQ(gp->MainEngine().BarCount(), 1001);
}

// A price stream of any rate: each update changes the series at once, but the panes are
// evaluated and drawn once per frame, and the last update is the one evaluated in the end.
TEST_F(ChartView, ABurstOfLiveUpdatesIsEvaluatedOncePerFrameAndEndsOnTheLastOne)
{
    auto defs = Definitions();
    gp->SetIndicators(defs.get());
    gp->AddIndicator("MA", false);
    gp->AddIndicator("MACD", true);
    LoadBars(1489);
    const Tbian *diff = gp->PaneEngine(1).FindSeries("macdx");
    ASSERT_NE(diff, nullptr);
    // Bar 1488 opens at 1588, and the test indicator is close minus open. The first update
    // therefore gives 5000 - 1588 = 3412 and the last one 10000 - 1588 = 8412.
    const double lastOpen = 100 + 1488;
    const auto last = [](const Tbian *series) { return series->Value(series->Count() - 1); };

    const quint64 before = gp->LivePacer().Runs();
    gp->UpdateSeries("close", false, 5000, true);
    EXPECT_EQ(gp->LivePacer().Runs(), before + 1) << "a lone update after a quiet spell is drawn at once";
    EXPECT_EQ(last(gp->PaneEngine(1).FindSeries("macdx")), 5000 - lastOpen);

    // Scrolled away on purpose, so that the return to bar 1489 - 127 = 1362 can be seen.
    gp->SetLeftBar(10);
    for (int i = 1; i <= 5000; ++i)
        gp->UpdateSeries("close", false, 5000 + i, true);
    // One run belongs to the lone update above, which leaves at most one for the 5000 updates of
    // the loop.
    EXPECT_LE(gp->LivePacer().Runs(), before + 2) << "a burst is not evaluated per update";
    EXPECT_EQ(last(gp->MainEngine().FindSeries("close")), 10000) << "the series itself changes at once";
    // qWaitFor processes events while it waits, which lets the delayed frame run. Before this
    // point only the series is sure to hold the newest value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gp->LivePacer().Pending(); }, 2000));
    EXPECT_EQ(gp->LeftBar(), 1489 - 127) << "the view went back to the newest bar";
    // Looked up again rather than taken from the pointer found at the start, so the check does not
    // depend on the series object surviving an evaluation.
    EXPECT_EQ(last(gp->PaneEngine(1).FindSeries("macdx")), 10000 - lastOpen) << "the last update is evaluated";
    // The changed bar and the four closes before it: (10000 + 1587 + 1586 + 1585 + 1584) / 5 =
    // 3268.4.
    EXPECT_EQ(last(gp->MainEngine().FindSeries("ma5")),
              (10000 + 100 + 1487 + 100 + 1486 + 100 + 1485 + 100 + 1484) / 5.0);

    // A full evaluation on its own (a history load) takes the gathered update with it.
    for (int i = 0; i < 3; ++i)
        gp->UpdateSeries("close", false, 7000 + i, true);
    // Several updates are needed here, as a first one may be drawn at once and leave nothing
    // waiting for the load to take along.
    ASSERT_TRUE(gp->LivePacer().Pending());
    LoadBars(1489);
    EXPECT_FALSE(gp->LivePacer().Pending());
}

// Ticks that move only the newest bar bring only the newest indicator values up to date; the
// chart must end on exactly the values a whole evaluation gives, new bars in between or not.
TEST_F(ChartView, TheLivePathEndsOnTheValuesOfAWholeEvaluation)
{
    TIndicators defs;
    const auto add = [&defs](const char *name, bool separate, const char *program) {
        defs.AddFromText(name, QByteArray(separate ? "TECHWIN:=1;\r\n" : "TECHWIN:=0;\r\n") + program);
    };
    // Two indicators over the price pane with the same parameter name.
    add("MA", false, "M1:=INPUT(1,250,5,5);\r\nMA5:MA(CLOSE,M1);\r\nMA10:MA(CLOSE,10);\r\n");
    add("EXPMA", false, "M1:=INPUT(2,250,12,12);\r\nEXP1:EMA(CLOSE,M1);\r\n");
    add("MACD", true, "DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\r\nDEA:EMA(DIFF,9);\r\nMACD:(DIFF-DEA)*2,COLORSTICK;\r\n");
    add("KDJ", true,
        "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\r\nK:SMA(RSV,3,1);\r\nD:SMA(K,3,1);\r\n"
        "J:3*K-2*D;\r\n");
    add("WMA", true, "W:WMA(CLOSE,5);\r\n"); // needs all bars every time
    gp->SetIndicators(&defs);
    for (const char *name : {"MA", "EXPMA", "MACD", "KDJ"})
        gp->AddIndicator(name, false);
    gp->AddIndicator("WMA", true);
    LoadBars(1489);
    ASSERT_EQ(gp->TechWindows(), 4);

    // A fixed seed gives the same prices in each run, so a failure can be repeated.
    std::mt19937 rng(58);
    std::uniform_real_distribution<double> price(1500, 1700);
    // A bar is added at each 500th step, six in all. At such a step all six series must grow
    // together, and close comes last because its write starts the evaluation.
    for (int i = 1; i <= 3000; ++i) {
        const bool newBar = i % 500 == 0;
        const double p = price(rng);
        for (const char *name : {"date", "time", "open"})
            gp->UpdateSeries(name, newBar, newBar ? 20250101 : p, false);
        gp->UpdateSeries("high", newBar, p + 1, false);
        gp->UpdateSeries("low", newBar, p - 1, false);
        gp->UpdateSeries("close", newBar, p, true);
        // Forces evaluations in the middle of the stream, 30 in all. As 97 and 500 share no
        // factor, they fall at changing distances from the last new bar and never on the step that
        // adds one.
        if (i % 97 == 0)
            gp->FlushLive();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gp->LivePacer().Pending(); }, 2000));

    for (int pane = 0; pane < gp->TechWindows(); ++pane) {
        TGS &gs = gp->PaneEngine(pane);
        // The values left by the live path have to be copied first, because Run writes its results
        // into the same engine.
        std::vector<std::vector<double>> live;
        for (int s = 0; s < gs.CalcSeries().Size(); ++s) {
            const Tbian *series = gs.CalcSeries().At(s);
            live.emplace_back();
            for (int b = 0; b < series->Count(); ++b)
                live.back().push_back(series->Value(b));
        }
        gs.Run();
        ASSERT_EQ(gs.CalcSeries().Size(), static_cast<int>(live.size()));
        for (int s = 0; s < gs.CalcSeries().Size(); ++s) {
            const Tbian *series = gs.CalcSeries().At(s);
            ASSERT_EQ(series->Count(), 1489 + 6) << series->Name();
            // Compared bit by bit: NaN is not equal to itself, so a plain comparison would fail on
            // bars without a value, and it would also take 0.0 and -0.0 for the same.
            for (int b = 0; b < series->Count(); ++b)
                ASSERT_EQ(std::bit_cast<uint64_t>(series->Value(b)),
                          std::bit_cast<uint64_t>(live[size_t(s)][size_t(b)]))
                    << "pane " << pane << " " << series->Name() << " bar " << b;
        }
    }
    // RunLastBar tells by its result whether the newest bar could be done alone. Without these
    // checks the comparison above would also pass if each update fell back to the whole
    // evaluation.
    EXPECT_TRUE(gp->PaneEngine(0).RunLastBar()) << "MA and EXPMA take the newest-bar path";
    EXPECT_TRUE(gp->PaneEngine(1).RunLastBar()) << "MACD takes the newest-bar path";
    EXPECT_FALSE(gp->PaneEngine(3).RunLastBar()) << "WMA takes the whole evaluation";
}

TEST_F(ChartView, FewBarsStartAtTheFirst)
{
    gp->SetScale(7);
    LoadBars(50);
    EXPECT_EQ(gp->LeftBar(), 0);
    EXPECT_EQ(gp->Scale(), 7);
}

// Narrower or zoomed in, the chart shows fewer bars, and the left one moves on so that the right
// end of the view stays in sight. The bar at the edge is kept with the 50 free pixels in front of
// it.
TEST_F(ChartView, ResizeAndZoomKeepTheViewNearItsRightEdge)
{
    LoadBars(1000);
    gp->SetScale(7);
    gp->SetLeftBar(100);
    gp->resize(643, 406);
    // Before, (743 - 55) / 7 gives 98 bars up to the axis; after, (643 - 55 - 50) / 7 gives 76.
    // 100 + 98 - 76 = 122.
    EXPECT_EQ(gp->LeftBar(), 122);

    gp->resize(743, 406);
    gp->SetScale(5);
    gp->SetLeftBar(200);
    gp->ZoomIn();
    EXPECT_EQ(gp->Scale(), 10);
    // The same sum with zooming: 688 / 5 = 137 and 638 / 10 = 63, so 200 + 137 - 63 = 274.
    EXPECT_EQ(gp->LeftBar(), 274);
}

// Zooming doubles or halves the pixels per bar in whole numbers, so 3 becomes 1 and 1 stays 1. A
// width of 1 is reached only by ZoomOut here; SetScale(1) leaves 5.
TEST_F(ChartView, ZoomAndScaleLimits)
{
    gp->SetScale(1);
    EXPECT_EQ(gp->Scale(), 5);
    gp->SetScale(3);
    gp->ZoomOut();
    EXPECT_EQ(gp->Scale(), 1);
    gp->ZoomOut();
    EXPECT_EQ(gp->Scale(), 1);

    gp->resize(400, 406);
    gp->SetScale(70);
    gp->ZoomIn(); // 70 * 6 is not below 400
    EXPECT_EQ(gp->Scale(), 70);
    gp->SetScale(30);
    gp->ZoomIn();
    // 30 * 6 = 180 is below the width of 400, so the step is allowed.
    EXPECT_EQ(gp->Scale(), 60);

    gp->SetShowFs(true); // intraday mode: no zooming
    gp->ZoomOut();
    EXPECT_EQ(gp->Scale(), 60);
}

TEST_F(ChartView, LeftBarWritesOutsideTheDataAreRefused)
{
    LoadBars(300);
    const int shown = gp->LeftBar();
    // Bars are numbered from 0, which makes 300 the first index past the end. A bad value must
    // leave the view where it was instead of being moved to the nearest valid bar.
    for (int refused : {-1, 300, 5000}) {
        gp->SetLeftBar(refused);
        EXPECT_EQ(gp->LeftBar(), shown) << refused;
    }
}

// The price pane is pane 0, and indicators with a window of their own fill panes 1, 2 and so on in
// the order they were added. MA and BOLL take no pane, as they are drawn over the prices.
TEST_F(ChartView, IndicatorsGoToThePanesInOrder)
{
    auto defs = Definitions();
    gp->SetIndicators(defs.get());
    gp->AddIndicator("ma", true);
    gp->AddIndicator("macd", true);
    gp->AddIndicator("MACD", true); // already shown
    gp->AddIndicator("nosuch", true);
    // Names are kept in upper case and once only. A name without a definition stays in the list
    // but gets no pane, hence three names and two panes.
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{"MA", "MACD", "NOSUCH"}));
    EXPECT_EQ(gp->TechWindows(), 2);
    gp->AddIndicator("boll", true);
    gp->AddIndicator("kdj", true);
    EXPECT_EQ(gp->TechWindows(), 3);
    EXPECT_TRUE(Program(gp->PaneEngine(1)).contains("MACDX:"));
    EXPECT_TRUE(Program(gp->PaneEngine(2)).contains("KDJX:"));
    // The price pane runs the joined programs of MA and BOLL.
    LoadBars(60);
    EXPECT_NE(gp->MainEngine().FindSeries("ma5"), nullptr);
    EXPECT_NE(gp->MainEngine().FindSeries("mid"), nullptr);

    gp->AddIndicator("rsi", true);
    EXPECT_EQ(gp->TechWindows(), 4);
    gp->AddIndicator("CCI", true); // four panes: even a price-pane indicator is refused
    gp->AddIndicator("BOLL2", false);
    // Six names: MA, MACD, NOSUCH, BOLL, KDJ and RSI. The two refused ones are not remembered
    // either.
    EXPECT_EQ(gp->ShownIndicators().size(), 6);
    EXPECT_EQ(gp->TechWindows(), 4);

    // A pane whose indicator left drops the old program.
    gp->SetShownIndicators({"KDJ"});
    gp->RebuildPanes();
    EXPECT_EQ(gp->TechWindows(), 2);
    // KDJ moves up from pane 2 to pane 1, so the program of MACD there must be replaced. The price
    // pane has lost both of its indicators and must run no code at all.
    EXPECT_TRUE(Program(gp->PaneEngine(1)).contains("KDJX:"));
    EXPECT_TRUE(gp->MainEngine().Code().empty());
}

// The limit of four panes holds for AddIndicator, not for a list set as a whole. Here nine
// indicators get a pane, ten with the price pane, and the other three of twelve are logged.
TEST_F(ChartView, ASavedListLongerThanThePanesFillsNine)
{
    std::vector<QByteArray> names;
    QList<QByteArray> shown;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("IND" + QByteArray::number(i));
        shown.append(names.back());
    }
    auto defs = Definitions(names);
    gp->SetIndicators(defs.get());
    gp->SetShownIndicators(shown);
    vlmtest::ScratchDir dir;
    // Declared after the directory, so it is destroyed first and the log is no longer redirected
    // there when the directory goes.
    LogFileRedirect log(dir.file("chart.log"));
    gp->RebuildPanes();
    EXPECT_EQ(gp->TechWindows(), 10);
    EXPECT_TRUE(Program(gp->PaneEngine(9)).contains("IND9X:"));
    QFile f(dir.file("chart.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("no pane left"), 3);
}

TEST_F(ChartView, AChineseNameIsUpperCasedAsText)
{
    // The name is held as GBK bytes, where the second byte of a character can have the value of a
    // Latin letter. Changing case byte by byte could turn one character into another, so it has to
    // be done on decoded text.
    const QByteArray gbk = Gbk("均线a");
    gp->AddIndicator(gbk, false);
    ASSERT_EQ(gp->ShownIndicators().size(), 1);
    EXPECT_EQ(gp->ShownIndicators()[0], Gbk("均线A"));
}

// One property: how it is written to the chart, how to tell that an engine has it, and which
// engines should get it.
struct PropagationCase
{
    const char *Name;
    std::function<void(TGP &)> Write;
    std::function<bool(const TGS &)> Holds;
    std::vector<int> Engines; // indexes into AllEngines: 0 intraday, 1 volume, 2 main, 3.. panes 1 ..
};

TEST_F(ChartView, PropertiesReachTheirEngines)
{
    std::vector<int> all;
    for (int i = 0; i < TGP::EngineCount; ++i)
        all.push_back(i);
    const std::vector<PropagationCase> cases = {
        {"PrevClose", [](TGP &g) { g.SetPrevClose(12.5); }, [](const TGS &s) { return s.PrevClose() == 12.5; }, all},
        {"High", [](TGP &g) { g.SetHigh(true); }, [](const TGS &s) { return s.Display().HighDetail; }, all},
        {"ShowCursor", [](TGP &g) { g.SetShowCursor(true); }, [](const TGS &s) { return s.Display().ShowCursor; }, all},
        {"ShowHighLow", [](TGP &g) { g.SetShowHighLow(false); }, [](const TGS &s) { return !s.Display().ShowHighLow; },
         all},
        {"ShowBar3d", [](TGP &g) { g.SetShowBar3d(false); }, [](const TGS &s) { return !s.Display().ShowBar3d; }, all},
        {"LineColor", [](TGP &g) { g.SetLineColor(0x123456); },
         [](const TGS &s) { return s.Display().LineColor == 0x123456; }, all},
        {"KStyle", [](TGP &g) { g.SetKStyle(ksAmericia); },
         [](const TGS &s) { return s.Display().KStyle == ksAmericia; }, all},
        {"ZhouQi", [](TGP &g) { g.SetZhouQi(wsWeek); }, [](const TGS &s) { return s.Period() == wsWeek; }, all},
        {"ShowTop", [](TGP &g) { g.SetShowTop(false); }, [](const TGS &s) { return !s.Display().ShowTop; }, {0, 2}},
        {"ShowLeft", [](TGP &g) { g.SetShowLeft(false); }, [](const TGS &s) { return !s.Display().ShowLeft; }, {0, 1}},
        {"ShowRight",
         [](TGP &g) { g.SetShowRight(false); },
         [](const TGS &s) { return !s.Display().ShowRight; },
         {0, 1}},
        {"FsAll", [](TGP &g) { g.SetFsAll(true); }, [](const TGS &s) { return s.Display().FsAll; }, {0}},
        {"FsFull", [](TGP &g) { g.SetFsFull(true); }, [](const TGS &s) { return s.Display().FsFull; }, {0}},
    };
    for (const PropagationCase &c : cases) {
        // A new chart per case, so that a property written earlier cannot pass for one that has
        // arrived. It is destroyed at the end of the round and then leaves its parent by itself.
        TGP fresh(&host);
        const auto engines = fresh.AllEngines();
        std::vector<bool> before;
        for (TGS *gs : engines)
            before.push_back(c.Holds(*gs));
        c.Write(fresh);
        for (int i = 0; i < TGP::EngineCount; ++i) {
            const bool reached = std::find(c.Engines.begin(), c.Engines.end(), i) != c.Engines.end();
            // An engine in the list must have the value now, and one outside it must be as it was
            // before. Reading the state first keeps a default that already matches from counting
            // as a wrong spread.
            EXPECT_EQ(c.Holds(*engines[size_t(i)]), reached || before[size_t(i)]) << c.Name << " engine " << i;
        }
    }
    gp->SetZhouQi(wsMin5);
    EXPECT_EQ(gp->Week(), Gbk("5分钟"));
}

TEST_F(ChartView, ClearChartEmptiesTheDataButKeepsTheObjects)
{
    LoadBars(100);
    gp->SetStkName("ABC");
    gp->SetPrevClose(99);
    // A drawn line, put in directly, stands for what the user added. ClearChart leaves it in
    // place, and only DeleteDrawings removes it.
    gp->MainEngine().XXLines().push_back(XXLine{});
    gp->SetTechWindows(1);
    gp->ClearChart();
    EXPECT_EQ(gp->SelectedPane(), 1);
    EXPECT_EQ(gp->MainEngine().BarCount(), 0);
    EXPECT_EQ(gp->LeftBar(), 0);
    EXPECT_TRUE(gp->StkName().isEmpty());
    EXPECT_TRUE(gp->StkLabel().isEmpty());
    for (TGS *gs : gp->AllEngines())
        EXPECT_EQ(gs->PrevClose(), NoPrevClose);
    EXPECT_EQ(gp->MainEngine().XXLines().size(), 1u);
    // The figures are reset to 101 zeros rather than to an empty array, so code that reads them by
    // index still finds its entries.
    EXPECT_EQ(gp->MainEngine().DynaInfo(), TArrayOfSingle(101, 0.0f));
    gp->DeleteDrawings();
    EXPECT_TRUE(gp->MainEngine().XXLines().empty());
}

TEST_F(ChartView, OverflowIsLoggedOncePerChart)
{
    vlmtest::ScratchDir dir;
    LogFileRedirect log(dir.file("chart.log"));
    std::vector<double> many(19999, 1.0);
    // A load that is too large is refused as a whole: the bar count stays 0, not a shortened
    // number. The second load fails the same way but must not write to the log again.
    gp->LoadSeries("close", many.data(), int(many.size()), true); // more than one load may add
    gp->LoadSeries("close", many.data(), int(many.size()), true);
    EXPECT_EQ(gp->MainEngine().BarCount(), 0);
    QFile f(dir.file("chart.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("TGP"), 1);
}

TEST_F(ChartView, LockPaintHoldsTheDrawingBack)
{
    // The event fires when the chart is drawn, so its count serves as a count of drawings.
    QSignalSpy bars(gp, &TGP::OnShowKLineEvent);
    LoadBars(20);
    const int drawn = int(bars.count());
    EXPECT_GT(drawn, 0);
    gp->LockPaint();
    // Both setters would redraw on their own. Under the lock the two requests are held and become
    // a single drawing when it is released.
    gp->SetShowBoard(true);
    gp->SetZiXuan(true);
    EXPECT_EQ(bars.count(), drawn);
    gp->UnlockPaint();
    EXPECT_EQ(bars.count(), drawn + 1);
}

} // namespace
