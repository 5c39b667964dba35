/*
 * Drives the chart widget gp with synthetic mouse, key and wheel events and checks the state,
 * signals and stored drawing objects that result. The Interaction fixture first gives gp the
 * focus, since pointer moves are ignored without it, and hands it ScriptedDialogs, whose answers
 * each test sets before the action that asks for them. Tests on scrolling and drawing load bars
 * first. For drawing tools, At recomputes the expected bar and price from the layout of the pane's
 * last drawing, so it has to be called while that layout and the scroll position still apply.
 */
#include "chartfixture.h"

#include "public/gbktext.h"
#include "terminal/charts/control/chartdialogs.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Dialogs that answer as a test tells them.
class ScriptedDialogs final : public ChartDialogs
{
public:
    bool AddText(QWidget *, AddTextInput &input) override
    {
        // Counted before the answer is chosen, so cancelled requests count too.
        ++TextAsked;
        if (!TextOk)
            return false;
        input = Text;
        return true;
    }
    // Edits the list of shown names in place, as a user unticking entries would. An empty Remove
    // acts as a cancelled dialog and leaves the list alone.
    bool ObjectList(QWidget *, TIndicators *, QList<QByteArray> &shown) override
    {
        if (Remove.isEmpty())
            return false;
        shown.removeAll(Remove);
        return true;
    }
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }

    bool TextOk = true;
    // Copied whole into the caller's input when TextOk is set; on a cancel the input stays as it
    // was.
    AddTextInput Text;
    int TextAsked = 0;
    QByteArray Remove;
    QStringList Errors;
};

class Interaction : public ChartFixture
{
protected:
    // The order matters: a widget only reports hasFocus once its window is active, so the host is
    // activated and waited for before setFocus. A failed expectation here is recorded but does not
    // keep the test body from running.
    Interaction()
    {
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        gp->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(gp->hasFocus());
        gp->SetDialogs(&dialogs);
    }

    // Delivers the event synchronously, so its effect can be checked on the next line. A move
    // carries no held button, even within a drag: the widget has to remember the press itself. A
    // release also reports no held buttons, as Qt does once the last one is up.
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF local(x, y);
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent e(type, local, gp->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(gp, &e);
    }
    void Press(int x, int y) { Mouse(QEvent::MouseButtonPress, x, y); }
    void Move(int x, int y) { Mouse(QEvent::MouseMove, x, y); }
    void Release(int x, int y) { Mouse(QEvent::MouseButtonRelease, x, y); }
    // Presses at from, moves through each point and releases at the last one. The list must not be
    // empty, because the release point is read from its end.
    void Drag(QPoint from, std::initializer_list<QPoint> to)
    {
        Press(from.x(), from.y());
        for (QPoint p : to)
            Move(p.x(), p.y());
        Release(to.end()[-1].x(), to.end()[-1].y());
    }

    // Lent to gp by address. As a member of the derived class it is destroyed before the members
    // of ChartFixture.
    ScriptedDialogs dialogs;
};

TEST_F(Interaction, DragPansOneBarAPixel)
{
    LoadBars(1000);
    gp->SetLeftBar(100);
    // Left by 400 - 370 = 30 pixels gives 100 + 30 = 130. The step is one bar a pixel although a
    // bar is drawn 5 pixels wide at this scale.
    Drag({400, 100}, {{390, 100}, {370, 100}});
    EXPECT_EQ(gp->LeftBar(), 130);
    // 300 pixels to the right would give 130 - 300 = -170.
    Drag({100, 100}, {{400, 100}}); // limited at the first bar
    EXPECT_EQ(gp->LeftBar(), 0);
    // Past the data's end the paint pulls it back.
    gp->SetLeftBar(873);
    // Asks for 873 + 100 = 973, which leaves too few bars to fill the plot.
    Drag({400, 100}, {{300, 100}});
    EXPECT_EQ(gp->LeftBar(), 873);
}

TEST_F(Interaction, ADragInTheRightStripOrTheNeverShownTabStripPans)
{
    LoadBars(1000);
    gp->SetLeftBar(100);
    Drag({700, 100}, {{690, 100}});
    EXPECT_EQ(gp->LeftBar(), 110);
    Drag({300, 400}, {{290, 400}});
    EXPECT_EQ(gp->LeftBar(), 120);
    // The press in the bottom strip has panned only: it has neither added an indicator nor
    // selected another pane.
    EXPECT_EQ(gp->ShownIndicators().size(), 0);
    EXPECT_EQ(gp->SelectedPane(), 0);
}

TEST_F(Interaction, PaneBorderDragKeepsTwentyPixels)
{
    Press(100, 202);
    EXPECT_EQ(gp->WeiStyle(), TWeiStyle::wsKSize);
    EXPECT_EQ(gp->cursor().shape(), Qt::SplitVCursor);
    // A refused move changes neither height and is not cut down to the nearest allowed one. The
    // drag goes on, so the next move can succeed.
    Move(100, 292); // 101 - 90 = 11: refused
    EXPECT_EQ(gp->PaneHeight(0), 202);
    EXPECT_EQ(gp->PaneHeight(1), 101);
    Move(100, 252);
    Release(100, 252);
    // The 50 pixels go from the pane below to the pane above: 202 + 50 and 101 - 50. Their sum
    // stays 303, and the third pane is not touched.
    EXPECT_EQ(gp->PaneHeight(0), 252);
    EXPECT_EQ(gp->PaneHeight(1), 51);
    EXPECT_EQ(gp->PaneHeight(2), 103);
}

TEST_F(Interaction, BoardWidthAndIntradaySplitLimits)
{
    gp->SetShowBoard(true);
    Press(543, 100);
    EXPECT_EQ(gp->WeiStyle(), TWeiStyle::wsBSize);
    EXPECT_EQ(gp->cursor().shape(), Qt::SplitHCursor);
    // The steps run in one drag, and a refused one keeps the width of the step before. The width
    // is 743 - X: 592 gives 151, while 593 would give 150 and is refused, leaving 200. At the
    // other end X 150 gives 593 and X 149 is refused, leaving 443.
    const struct
    {
        int X;
        int Width;
    } steps[] = {{593, 200}, {592, 151}, {300, 443}, {149, 443}, {150, 593}, {160, 583}};
    for (const auto &s : steps) {
        Move(s.X, 100);
        EXPECT_EQ(gp->BoradWidth(), s.Width) << s.X;
    }
    Release(160, 100);

    gp->SetShowBoard(false);
    gp->SetShowFs(true);
    // The moves below are absolute y positions, so the split must start where the press at y 270
    // will hit it.
    ASSERT_EQ(gp->IntradayHeight(0), 270);
    Press(100, 270);
    EXPECT_EQ(gp->WeiStyle(), TWeiStyle::wsFSize);
    Move(100, 300);
    EXPECT_EQ(gp->IntradayHeight(0), 300);
    EXPECT_EQ(gp->IntradayHeight(1), 106);
    Move(100, 324); // four fifths of 406 is 324: refused
    EXPECT_EQ(gp->IntradayHeight(0), 300);
    Move(100, 100); // 100: refused
    EXPECT_EQ(gp->IntradayHeight(0), 300);
    Release(100, 100);
}

TEST_F(Interaction, PressesSelectPanesAndTrade)
{
    Press(100, 250);
    Release(100, 250);
    EXPECT_EQ(gp->SelectedPane(), 1);
    EXPECT_EQ(gp->ActiveEngine(), &gp->PaneEngine(1));
    Press(700, 100); // right axis strip: no pane
    Release(700, 100);
    // The two states part here: the selected pane survives a press outside the panes, but the
    // active engine becomes null, so users of ActiveEngine must allow for that.
    EXPECT_EQ(gp->SelectedPane(), 1);
    EXPECT_EQ(gp->ActiveEngine(), nullptr);

    gp->SetStkLabel("EURUSD");
    gp->SetShowBoard(true);
    QSignalSpy trade(gp, &TGP::OnTradeEvent);
    const QPoint sell = gp->SellArea().center();
    const QPoint buy = gp->BuyArea().center();
    Press(sell.x(), sell.y());
    Release(sell.x(), sell.y());
    Press(buy.x(), buy.y());
    Release(buy.x(), buy.y());
    Press(600, 400); // the board's bottom strip does nothing
    Release(600, 400);
    // Stops the test before the indexing below if a signal is missing. The third press, in the
    // bottom strip, must not have added one.
    ASSERT_EQ(trade.count(), 2);
    EXPECT_EQ(trade[0][1].toByteArray(), "EURUSD");
    // The third argument is true for a sell and false for a buy.
    EXPECT_TRUE(trade[0][2].toBool());
    EXPECT_FALSE(trade[1][2].toBool());
}

TEST_F(Interaction, AltDigitsSetThePaneCount)
{
    QTest::keyClick(gp, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(gp->TechWindows(), 5);
    // Zero stands for ten panes, as no single digit can.
    QTest::keyClick(gp, Qt::Key_0, Qt::AltModifier);
    EXPECT_EQ(gp->TechWindows(), 10);
    // Both the keypad digit and the digit without Alt must leave the count at 10.
    QTest::keyClick(gp, Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(gp->TechWindows(), 10);
    QTest::keyClick(gp, Qt::Key_2);
    EXPECT_EQ(gp->TechWindows(), 10);
}

TEST_F(Interaction, EnterReportsTheDateAndCloseOfTheBarUnderTheCrossHair)
{
    LoadBars(40);
    gp->SetShowCursor(true);
    QSignalSpy date(gp, &TGP::OnGPDate);
    // With -2 as the second value the first one is a bar index, not a pixel: this is the form the
    // keyboard cross-hair uses.
    gp->SetCross(0, -2);
    gp->DrawChart();
    QTest::keyClick(gp, Qt::Key_Return);
    EXPECT_EQ(date.count(), 0); // the first bar has no date to report
    gp->SetCross(5, -2);
    gp->DrawChart();
    QTest::keyClick(gp, Qt::Key_Return);
    ASSERT_EQ(date.count(), 1);
    // Bar 5 of the loaded data is dated 20240106 and closes at 105.
    EXPECT_EQ(date[0][1].toInt(), 20240106);
    EXPECT_EQ(date[0][2].toFloat(), 105.0f);
    // In the intraday view Enter reports nothing, so the count stays at 1.
    gp->SetShowFs(true);
    QTest::keyClick(gp, Qt::Key_Return);
    EXPECT_EQ(date.count(), 1);
}

TEST_F(Interaction, ArrowKeysMoveTheKeyboardCrossHairAndZoom)
{
    LoadBars(1000);
    gp->SetShowHintSwitch(true);
    QTest::keyClick(gp, Qt::Key_Left);
    // With no cross-hair shown, Left starts from the last bar, 999, and takes one step.
    EXPECT_EQ(gp->CrossX(), 998);
    EXPECT_EQ(gp->CrossY(), -2);
    EXPECT_TRUE(gp->ShowCursor());

    gp->SetShowCursor(false);
    const int left = gp->LeftBar();
    QTest::keyClick(gp, Qt::Key_Right);
    // Right starts from the first visible bar instead, so the first press gives left + 1.
    EXPECT_EQ(gp->CrossX(), left + 1);
    EXPECT_TRUE(gp->ShowCursor());
    QTest::keyClick(gp, Qt::Key_Right);
    EXPECT_EQ(gp->CrossX(), left + 2);

    // The scale moves through fixed steps: Up goes from 5 to 10, then two Downs go back to 5 and
    // on to 2.
    QTest::keyClick(gp, Qt::Key_Up);
    EXPECT_EQ(gp->Scale(), 10);
    QTest::keyClick(gp, Qt::Key_Down);
    QTest::keyClick(gp, Qt::Key_Down);
    EXPECT_EQ(gp->Scale(), 2);
    QTest::keyClick(gp, Qt::Key_F5);
    EXPECT_TRUE(gp->ShowFs());
    // The intraday view ignores the zoom keys.
    QTest::keyClick(gp, Qt::Key_Down);
    EXPECT_EQ(gp->Scale(), 2);

    // Without the switch the arrows do not touch the cross-hair.
    gp->SetShowHintSwitch(false);
    gp->SetShowCursor(false);
    QTest::keyClick(gp, Qt::Key_Left);
    EXPECT_FALSE(gp->ShowCursor());
}

TEST_F(Interaction, TabKeepsTheFocus)
{
    // A second widget that accepts the focus gives Tab somewhere to go; without one the check
    // would pass whatever gp did with the key.
    auto *other = new QWidget(&host);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    gp->setFocus();
    QTest::keyClick(gp, Qt::Key_Tab);
    EXPECT_TRUE(gp->hasFocus());
}

TEST_F(Interaction, WheelFiresOnlyForOneNotch)
{
    // Only a delta of exactly 120 or -120 fires. A double notch of 240 is not split into two
    // signals but gives none.
    const struct
    {
        int Delta;
        int Up;
        int Down;
    } cases[] = {{120, 1, 0}, {-120, 0, 1}, {240, 0, 0}, {-240, 0, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        // New spies for each case let the counts start at zero.
        QSignalSpy up(gp, &TGP::ONMouseWheelUp);
        QSignalSpy down(gp, &TGP::ONMouseWheelDown);
        QWheelEvent e(QPointF(100, 100), gp->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, c.Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gp, &e);
        EXPECT_EQ(up.count(), c.Up) << c.Delta;
        EXPECT_EQ(down.count(), c.Down) << c.Delta;
    }
}

TEST_F(Interaction, DoubleClickTogglesTheCrossHairWithTheSwitch)
{
    QSignalSpy clicks(gp, &TGP::ONGPDBClick);
    Press(100, 100);
    Mouse(QEvent::MouseButtonDblClick, 100, 100);
    EXPECT_FALSE(gp->ShowCursor());
    gp->SetShowHintSwitch(true);
    Mouse(QEvent::MouseButtonDblClick, 100, 100);
    EXPECT_TRUE(gp->ShowCursor());
    // The signal is sent on both double clicks, with or without the switch; the switch only
    // decides whether the cross-hair toggles.
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[1][1].value<TWeiStyle>(), TWeiStyle::wsGS1);
}

TEST_F(Interaction, FocusLossClearsTheCrossHair)
{
    Move(100, 100);
    // For the pointer CrossX is a pixel position, unlike the bar index of the keyboard cross-hair.
    EXPECT_EQ(gp->CrossX(), 100);
    auto *other = new QWidget(&host);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(gp->CrossX(), -1);
    EXPECT_EQ(gp->CrossY(), -1);
    Move(120, 100); // without the focus moves are ignored
    EXPECT_EQ(gp->CrossX(), -1);
}

// --- drawing tools ----------------------------------------------------------------------------

struct Expected
{
    // Counted from the start of the data.
    int Bar;
    float Value;
};

// Bar and price of a pixel by the rule of the tools, from the pane's last drawing.
Expected At(const TGP &gp, const TGS &gs, int x, int y)
{
    const PaneLayout &l = gs.Layout();
    const PaneRect &r = l.PlotRect;
    // With Left 0, scale 5 and left bar 0, x 220 gives bar 44, and x 223 gives 44.6, cut to 44.
    // The price falls linearly from ValueMax at Top to ValueMin at Bottom, so the plot needs a
    // height other than zero. Pixels outside the plot are extrapolated, which the tests use for
    // the point (0, 0).
    return {int((x - r.Left) / double(gp.Scale())) + gp.LeftBar(),
            float(l.ValueMax - (y - r.Top) * (double(l.ValueMax) - l.ValueMin) / (r.Bottom - r.Top))};
}

TEST_F(Interaction, ATrendLineIsStoredWithTheBarsAndPricesOfItsPoints)
{
    LoadBars(100);
    gp->StartDrawing(2, 0);
    Press(100, 100);
    EXPECT_EQ(gp->PointCount(), 1);
    Move(200, 150);
    Move(210, 160);
    // Each move overwrites the second point, and the release at (220, 170) replaces it once more
    // before the line is stored.
    EXPECT_EQ(gp->ToolPoint(1), QPoint(210, 160));
    Release(220, 170);
    EXPECT_FALSE(gp->Drawing());
    const auto &lines = gp->MainEngine().XXLines();
    ASSERT_EQ(lines.size(), 1u);
    const XXLine &line = lines[0];
    EXPECT_EQ(line.Kind, 2);
    EXPECT_EQ(line.Color, gp->LineColor());
    EXPECT_EQ(line.PenWidth, 1);
    EXPECT_EQ(line.FontSize, 0);
    EXPECT_TRUE(line.Text.empty());
    // This tool sets two points. The third stays at pixel (0, 0) and is converted like the others,
    // so its stored value is the price at that pixel and not simply zero.
    const QPoint points[] = {{100, 100}, {220, 170}, {0, 0}};
    for (int k = 0; k < 3; ++k) {
        const Expected e = At(*gp, gp->MainEngine(), points[k].x(), points[k].y());
        EXPECT_EQ(line.BarIndex[size_t(k)], e.Bar) << k;
        EXPECT_FLOAT_EQ(line.Value[size_t(k)], e.Value) << k;
    }
    EXPECT_EQ(line.BarIndex[1], 44); // (220 - 0) / 5
}

TEST_F(Interaction, PointsFollowingThePointerStayInThePlot)
{
    LoadBars(100);
    gp->StartDrawing(10, 0xC0C0C0);
    Press(100, 100);
    Move(730, 390); // over the axis strip and the lower panes
    const PaneRect r = gp->MainEngine().Layout().PlotRect;
    // Right and Bottom lie just outside the plot, so the last pixel inside is one less in each
    // direction.
    EXPECT_EQ(gp->ToolPoint(1), QPoint(r.Right - 1, r.Bottom - 1));
    Release(730, 390);
    ASSERT_EQ(gp->MainEngine().XXLines().size(), 1u);
    // The release was over the third pane, but the object belongs to the pane that took the first
    // point.
    EXPECT_TRUE(gp->PaneEngine(2).XXLines().empty());
}

TEST_F(Interaction, AReleaseWhileArmedStoresInThePaneUnderThePointer)
{
    LoadBars(100);
    gp->StartDrawing(19, 0xC0C0C0);
    Press(300, 350); // the third pane: no point is placed there
    EXPECT_EQ(gp->PointCount(), 0);
    EXPECT_TRUE(gp->Drawing());
    Release(300, 350);
    EXPECT_FALSE(gp->Drawing());
    const auto &lines = gp->PaneEngine(2).XXLines();
    ASSERT_EQ(lines.size(), 1u);
    const Expected p0 = At(*gp, gp->PaneEngine(2), 300, 350);
    // The second point was never placed and is still pixel (0, 0), converted with the third pane's
    // layout.
    const Expected p1 = At(*gp, gp->PaneEngine(2), 0, 0);
    EXPECT_EQ(lines[0].BarIndex[0], p0.Bar);
    EXPECT_FLOAT_EQ(lines[0].Value[0], p0.Value);
    EXPECT_EQ(lines[0].BarIndex[1], p1.Bar);
    EXPECT_FLOAT_EQ(lines[0].Value[1], p1.Value);

    gp->StartDrawing(2, 0);
    Press(700, 100); // no engine under the pointer: the tool stays armed
    Release(700, 100);
    EXPECT_TRUE(gp->Drawing());
}

TEST_F(Interaction, TextToolAsksForTheTextAndLaterObjectsCarryIt)
{
    LoadBars(100);
    // The text is handed over as GBK and the size with blanks around it. The stored text is
    // compared with a plain literal and the size with 14, so storing has to convert the one and
    // trim the other.
    dialogs.Text = {0x00FF00, ToGbk(QStringLiteral("价格")), QStringLiteral(" 14 ")};
    gp->StartDrawing(24, 0xC0C0C0);
    Drag({100, 100}, {{100, 100}});
    ASSERT_EQ(gp->MainEngine().XXLines().size(), 1u);
    // A copy, so it stays valid when the next object is added to the engine.
    const XXLine text = gp->MainEngine().XXLines()[0];
    EXPECT_EQ(text.Kind, 24);
    // The dialog's colour wins over the one passed to StartDrawing.
    EXPECT_EQ(text.Color, 0x00FF00u);
    EXPECT_EQ(text.Text, "价格");
    EXPECT_EQ(text.FontSize, 14);

    gp->StartDrawing(2, 0xC0C0C0);
    Drag({100, 100}, {{150, 120}});
    ASSERT_EQ(gp->MainEngine().XXLines().size(), 2u);
    EXPECT_EQ(gp->MainEngine().XXLines()[1].Text, "价格");
    EXPECT_EQ(gp->MainEngine().XXLines()[1].FontSize, 14);

    // Cancelled, or a size that is no whole number: nothing is stored.
    dialogs.TextOk = false;
    gp->StartDrawing(24, 0xC0C0C0);
    Drag({100, 100}, {{100, 100}});
    dialogs.TextOk = true;
    dialogs.Text.Size = QStringLiteral("12pt");
    gp->StartDrawing(24, 0xC0C0C0);
    Drag({100, 100}, {{100, 100}});
    EXPECT_EQ(gp->MainEngine().XXLines().size(), 2u);
    // One request for each of the three text drawings; the trend line took over the text without
    // asking. Only the bad size reports an error, a cancel is silent.
    EXPECT_EQ(dialogs.TextAsked, 3);
    ASSERT_EQ(dialogs.Errors.size(), 1);
    EXPECT_TRUE(dialogs.Errors[0].contains("12pt"));
    EXPECT_FALSE(gp->Drawing());
}

TEST_F(Interaction, NoObjectInAPlotWithoutHeight)
{
    LoadBars(100);
    gp->resize(743, 30); // the price pane gets 14 rows, less than its margins
    gp->StartDrawing(2, 0);
    Drag({100, 5}, {{150, 8}});
    EXPECT_FALSE(gp->Drawing());
    const PaneRect r = gp->MainEngine().Layout().PlotRect;
    // Confirms that the resize really left no plot height, where a pixel has no price. The drag
    // must still end the drawing.
    EXPECT_LE(r.Bottom, r.Top);
    EXPECT_TRUE(gp->MainEngine().XXLines().empty());
}

// On a scrolled chart the first visible bar is not bar 0: a stored object's bars count from the
// start of the data, not from the left edge.
TEST_F(Interaction, AnObjectOnAScrolledChartHoldsTheBarsOfTheData)
{
    LoadBars(1000);
    // Far from zero, so a bar index that leaves out the scroll position cannot pass by chance.
    ASSERT_GT(gp->LeftBar(), 500);
    gp->StartDrawing(2, 0);
    Drag({100, 100}, {{220, 170}});
    ASSERT_EQ(gp->MainEngine().XXLines().size(), 1u);
    const XXLine &line = gp->MainEngine().XXLines()[0];
    EXPECT_EQ(line.BarIndex[0], At(*gp, gp->MainEngine(), 100, 100).Bar);
    // Written out instead of calling At, so the scroll offset is also checked independently. The
    // integer division cuts off just as At does.
    EXPECT_EQ(line.BarIndex[1], (220 - gp->MainEngine().Layout().PlotRect.Left) / gp->Scale() + gp->LeftBar());
}

// The keyboard cross-hair walks left to the first visible bar; one more step scrolls the chart.
TEST_F(Interaction, LeftArrowAtTheLeftEdgeScrolls)
{
    LoadBars(1000);
    gp->SetShowHintSwitch(true);
    const int left = gp->LeftBar();
    ASSERT_GT(left, 0);
    QTest::keyClick(gp, Qt::Key_Left);
    // The first key has already shown the cross-hair near the right edge. The limit of 1000 steps
    // ends the loop if the cross-hair stops moving.
    for (int i = 0; i < 1000 && gp->CrossX() > left; ++i)
        QTest::keyClick(gp, Qt::Key_Left);
    ASSERT_EQ(gp->CrossX(), left);
    // The chart must not scroll while the cross-hair still has visible bars to its left.
    EXPECT_EQ(gp->LeftBar(), left);
    QTest::keyClick(gp, Qt::Key_Left);
    EXPECT_EQ(gp->LeftBar(), left - 1);
    EXPECT_EQ(gp->CrossX(), left - 1);
}

// "删除指标" over a pane: the names unticked in the object list go, and the panes are built again.
TEST_F(Interaction, RemovingAnIndicatorFromTheObjectListRebuildsThePanes)
{
    auto list = Definitions();
    // The chart gets a bare pointer while the test keeps the ownership, so list has to outlive the
    // calls below that use the definitions.
    gp->SetIndicators(list.get());
    LoadBars(100);
    // With false the name is only added to the list, and the panes follow at RebuildPanes. The
    // later call with true rebuilds them at once.
    for (const char *name : {"MA", "MACD", "KDJ"})
        gp->AddIndicator(name, false);
    gp->RebuildPanes();
    ASSERT_EQ(gp->TechWindows(), 3);
    dialogs.Remove = "MACD";
    gp->HitTest(100, 100);
    // The first menu entry leads to ObjectList, where the scripted answer drops MACD.
    gp->MenuItemClick(gp->Popup()->actions()[0]);
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{"MA", "KDJ"}));
    EXPECT_EQ(gp->TechWindows(), 2);
    bool kdjInPaneOne = false;
    // KDJ has to move up from the third pane into the gap. Searching backwards from position 0 can
    // match only at the start, so this is a test for the prefix.
    for (const std::string &record : gp->PaneEngine(1).Outputs())
        kdjInPaneOne = kdjInPaneOne || record.rfind("syline=kdjx", 0) == 0;
    EXPECT_TRUE(kdjInPaneOne);
    gp->AddIndicator("MACD", true);
    EXPECT_EQ(gp->TechWindows(), 3) << "a removed name can be added again";
}

} // namespace
