// The main window: creation, the session's events, the tick path, the status line and the start.
#include "public/gbktext.h"
#include "public/tools.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/exploreractions.h"
#include "tests/support/fifowatch.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/windows/main/explorerfixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <limits>

using namespace vlmtest;

namespace {

using MainWindow = ExplorerFixture;

TEST_F(MainWindow, CaptionNamesTheAccountTypeAndTheCustomer)
{
    // The type's text comes from the text table, which translates both keys.
    struct Case
    {
        int itype;
        QString type;
    };
    const Case cases[] = {
        {0, QStringLiteral("模拟账户")}, {1, QStringLiteral("真实账户")}, {7, QStringLiteral("真实账户")}};
    for (const Case &c : cases) {
        dm->Customer().itype = c.itype;
        window.reset();
        open();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora (%1) U100(Li)").arg(c.type)) << c.itype;
    }
    dm->Resources().AddResource({}, "PRACTICE", "PRACTICE", true);
    dm->Customer().itype = 0;
    // A customer push renames the window.
    dm->Customer().FirstName = "Wang";
    dm->Trading().OnCustomerChanged(&dm->Trading());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora (PRACTICE) U100(Wang)"));
}

TEST_F(MainWindow, StatusLineTurnsRedCloseToTheForcedSale)
{
    struct Case
    {
        double rate;
        int forceSell;
        bool red;
    };
    const Case cases[] = {{89.99, 70, true}, {90, 70, false}, {0, 70, false}, {50, 10, false}, {29.9, 10, true}};
    for (const Case &c : cases) {
        const QString line = TfrmExplorer::StatusLineText("U1", 1, 2, 3, 4, 5, c.rate, c.forceSell);
        EXPECT_EQ(line.startsWith(QStringLiteral("<font color=\"#FF0000\">")), c.red) << c.rate << " " << c.forceSell;
    }
    // The values in their order, each bold, the risk rate with "%".
    const QString line = TfrmExplorer::StatusLineText("U1", 10000, 11495.8, 1495.8, 9495.8, 2000, 574.79, 70);
    EXPECT_EQ(line,
              QStringLiteral("账户 <B>U1</B>&nbsp;&nbsp;&nbsp;&nbsp;余额 <B>10,000.00</B>&nbsp;&nbsp;&nbsp;&nbsp;"
                             "净值 <B>11,495.80</B>&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 <B>1,495.80</B>"
                             "&nbsp;&nbsp;&nbsp;&nbsp;可用预付款 <B>9,495.80</B>&nbsp;&nbsp;&nbsp;&nbsp;"
                             "已用预付款 <B>2,000.00</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>574.79%</B>"));
    // An account id from the server is text, not markup.
    EXPECT_TRUE(TfrmExplorer::StatusLineText("<i>x</i>", 0, 0, 0, 0, 0, 0, 70).contains("<B>&lt;i&gt;x&lt;/i&gt;</B>"));
}

// A figure that is not a number shows as none: never "nan" or "inf" among the account's money.
TEST_F(MainWindow, StatusLineShowsFiguresThatAreNotNumbersAsNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString none = QString(QChar(0x2014));
    struct Case
    {
        double Balance, Equity, MTMpl, Risk;
        QStringList Shown;
    };
    const Case cases[] = {
        {nan, nan, 0, nan, {"余额 <B>" + none, "净值 <B>" + none, "浮动盈亏 <B>0.00", "风险率 <B>" + none + "</B>"}},
        {1, inf, -inf, 500, {"余额 <B>1.00", "净值 <B>" + none, "浮动盈亏 <B>" + none, "风险率 <B>500.00%"}},
        {-inf, 2, 3, inf, {"余额 <B>" + none, "净值 <B>2.00", "风险率 <B>" + none + "</B>"}},
    };
    for (const Case &c : cases) {
        const QString line = TfrmExplorer::StatusLineText("U1", c.Balance, c.Equity, c.MTMpl, 4, 5, c.Risk, 70);
        for (const QString &shown : c.Shown)
            EXPECT_TRUE(line.contains(shown)) << line.toStdString() << " lacks " << shown.toStdString();
        EXPECT_FALSE(line.contains("nan", Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains("inf", Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.startsWith("<font")) << line.toStdString(); // no alarm without a risk rate
    }

    // Through the window: a customer record whose balance is not a number.
    open().show();
    dm->Customer().Balance = nan;
    dm->Customer().Recalc(false);
    dm->Trading().OnCustomerChanged(&dm->Trading());
    QTRY_VERIFY(window->lblCustInfo->text().contains("净值 <B>" + none));
    EXPECT_FALSE(window->lblCustInfo->text().contains("nan", Qt::CaseInsensitive));
}

// A burst of customer pushes: each is in the record at once, the window shows them at most once
// per frame (the first at once, the last always), and the event loop keeps serving meanwhile.
TEST_F(MainWindow, CustomerPushesAreShownAtMostOncePerFrame)
{
    open().show();
    journal.clear();
    TCustomerItem &c = dm->Customer();
    c.Balance = 1;
    dm->Trading().OnCustomerChanged(&dm->Trading());
    EXPECT_EQ(journal.filter("account.LoadCustomer").size(), 1); // the first after a quiet spell: at once
    EXPECT_TRUE(window->lblCustInfo->text().contains("余额 <B>1.00</B>")) << window->lblCustInfo->text().toStdString();

    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTimer;
    qint64 worstTimerWait = 0;
    bool timerDue = false;
    QTimer probe; // a timer posted during the burst must still fire soon
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstTimerWait = std::max(worstTimerWait, sinceTimer.elapsed());
        timerDue = false;
    });
    int pushes = 0;
    while (clock.elapsed() < 300) {
        c.Balance = 1000 + ++pushes;
        c.FirstName = "N" + QByteArray::number(pushes);
        c.Recalc(false);
        dm->Trading().OnCustomerChanged(&dm->Trading());
        EXPECT_EQ(c.Balance, 1000 + pushes); // the record holds the push at once
        if (!timerDue) {
            timerDue = true;
            sinceTimer.start();
            probe.start(0);
        }
        QCoreApplication::processEvents();
    }
    const qint64 burstMs = clock.elapsed();
    const QString last = QStringLiteral("余额 <B>%1</B>").arg(FormatAmount(2, 1000.0 + pushes));
    QTRY_VERIFY_WITH_TIMEOUT(window->lblCustInfo->text().contains(last), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(window->windowTitle().contains("N" + QString::number(pushes)), 1000);
    const int shown = int(journal.filter("account.LoadCustomer").size());
    EXPECT_GT(pushes, 1000);
    // One frame is 16.7 ms: at most one showing per frame of the burst, and the last after it.
    EXPECT_LE(shown, int(burstMs / 16) + 3) << pushes << " pushes";
    EXPECT_GE(shown, 2);
    EXPECT_LT(worstTimerWait, 100);
}

TEST_F(MainWindow, StatusLineReadsTheServersForcedSaleLevel)
{
    SetParam("Account_ForceSell", "10");
    AddPosition("B1", "EURUSD", 1.1, 0);
    dm->Bills().Items(0)->usedMrg = 10000;
    dm->Customer().Balance = 2990; // risk rate 29.90: red only below 10 + 20
    open().show();
    EXPECT_TRUE(window->lblCustInfo->text().startsWith(QStringLiteral("<font color=\"#FF0000\">")))
        << window->lblCustInfo->text().toStdString();
    dm->Customer().Balance = 3000;
    dm->Trading().OnBillsChanged(&dm->Trading());
    EXPECT_FALSE(window->lblCustInfo->text().startsWith(QStringLiteral("<font")));
}

TEST_F(MainWindow, AccountFiguresFollowLoadingPushesAndTicks)
{
    AddPosition("B1", "EURUSD", 1.09000, 1000.00);
    AddPosition("B2", "EURUSD", 1.09505, 495.80);
    open().show();
    // Straight after loading: the server's floating results, not the bare balance.
    EXPECT_DOUBLE_EQ(dm->Customer().Equity, 11495.80);
    EXPECT_TRUE(window->lblCustInfo->text().contains(QStringLiteral("净值 <B>11,495.80</B>")));

    // A position push moves them.
    dm->Bills().Items(1)->MTMpl = 0;
    dm->Trading().OnBillsChanged(&dm->Trading());
    EXPECT_TRUE(window->lblCustInfo->text().contains(QStringLiteral("净值 <B>11,000.00</B>")));

    // Once started, every tick of their symbol recomputes them: bid 1.10000 gives
    // 100000 x (1.10000 - 1.09000) + 100000 x (1.10000 - 1.09505). The line follows within
    // its refresh time, showing the last of a burst of ticks.
    window->Timer_IdleTimer();
    tick("EURUSD", 1.09900, 1.09920);
    tick("EURUSD", 1.10000, 1.10020);
    EXPECT_NEAR(dm->Customer().Equity, 10000 + 1000 + 495, 1e-6);
    const QString expected = QStringLiteral("净值 <B>11,495.00</B>");
    QElapsedTimer wait;
    wait.start();
    while (!window->lblCustInfo->text().contains(expected) && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->lblCustInfo->text().contains(expected)) << window->lblCustInfo->text().toStdString();
}

TEST_F(MainWindow, OrderMenuEntriesActOnTheBoardsFirstRowFromTheStart)
{
    // Nobody has touched the board yet: the row it selected when it was filled counts.
    open();
    EXPECT_EQ(window->SelectedSymbol, QByteArray("EURUSD"));
    window->Actions()->actTradePend_New->trigger();
    window->Actions()->actTrade_New->trigger();
    EXPECT_EQ(journal.filter("Open"), QStringList({"OpenPending EURUSD", "OpenMarket EURUSD"}));
}

TEST_F(MainWindow, TradeRightsDecideActionsAndDoubleClicks)
{
    struct Case
    {
        int bCanTrade;
        bool actionsEnabled;
        bool doubleClickTrades;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}}) {
        dm->Customer().bCanTrade = c.bCanTrade;
        window.reset();
        journal.clear();
        open();
        TExplorerActions &a = *window->Actions();
        for (QAction *action : {a.actTrade_New, a.actTradePend_New, a.actTrade_Close, a.actTrade_Sell, a.actTrade_Buy,
                                a.actTrade_StopLimitDel})
            EXPECT_EQ(action->isEnabled(), c.actionsEnabled) << c.bCanTrade << action->objectName().toStdString();
        // Selecting works for everybody.
        TZKRateGrid &board = *window->RateGrid;
        board.DataRowSelected(board.IndexOfSymbol("USDJPY"));
        EXPECT_EQ(window->SelectedSymbol, QByteArray("USDJPY"));
        EXPECT_EQ(window->SelectedSymbolName, QByteArray("Yen"));

        board.DataCellDblClick(board.IndexOfSymbol("EURUSD"), TZKRateGridModel::colBid);
        parts->tiles->OnSymbolTrade ? parts->tiles->OnSymbolTrade(nullptr, "USDJPY", ttBuy) : void();
        EXPECT_EQ(journal.filter("Open"),
                  c.doubleClickTrades ? QStringList({"OpenMarket EURUSD", "OpenMarket USDJPY"}) : QStringList())
            << c.bCanTrade;
    }
}

TEST_F(MainWindow, OnlyATradableKnownProductOpensTheOrderDialog)
{
    open();
    window->HandleSymbolTrade(nullptr, "XAUUSD", ttAll); // State 0
    window->HandleSymbolTrade(nullptr, "GBPUSD", ttAll); // unknown
    window->HandleSymbolTrade(nullptr, "eurusd", ttSell);
    EXPECT_EQ(journal.filter("Open"), QStringList({"OpenMarket eurusd"}));
}

TEST_F(MainWindow, BillEventsOpenTheirDialogsForKnownBills)
{
    AddPosition("B1", "EURUSD", 1.1, 0);
    open();
    parts->orders->OnBillCloseTradeEvent(nullptr, "B1");
    parts->orders->OnBillCloseTradeEvent(nullptr, "B9");
    parts->orders->OnBillStopLimit(nullptr, "B1", tpLimit);
    parts->orders->OnBillStopLimit(nullptr, "B9", tpStop);
    parts->orders->OnBillSelected(nullptr, "B1", "MO");
    EXPECT_EQ(journal.filter("Open"), QStringList({"OpenClose B1", "OpenModify B1"}));
    EXPECT_EQ(window->SelectedBillId, QByteArray("B1"));
    EXPECT_EQ(window->SelectedBillType, QByteArray("MO"));
    EXPECT_EQ(parts->orders->popup, window->Actions()->pmOrderGrid);
}

TEST_F(MainWindow, ATickWithoutOrdersReachesBoardTilesAndChartsOnly)
{
    AddPosition("B1", "EURUSD", 1.1, 0);
    openStarted();
    tick("USDJPY", 151.000, 151.020);
    EXPECT_EQ(journal, QStringList({"tiles.UpdateTick USDJPY", "chart.UpdateTick USDJPY"}));
    QString bid;
    window->RateGrid->GetDataCell(TZKRateGridModel::colBid, window->RateGrid->IndexOfSymbol("USDJPY"), bid);
    EXPECT_EQ(bid, QStringLiteral("151.000"));

    // A tick that moves a position updates the grids, the account and the status line too.
    journal.clear();
    tick("EURUSD", 1.10100, 1.10120);
    EXPECT_EQ(journal,
              QStringList({"tiles.UpdateTick EURUSD", "chart.UpdateTick EURUSD", "orders.UpdateTick EURUSD",
                           "pending.UpdateTick EURUSD", "account.RefreshValues"}));
}

TEST_F(MainWindow, TradeButtonsShowThePricesOfTheActiveChart)
{
    openStarted();
    // From the start timer: the first product's last prices.
    EXPECT_EQ(window->btnSell->text(), QStringLiteral("卖出 1.10000"));
    EXPECT_EQ(window->btnBuy->text(), QStringLiteral("买入 1.10020"));
    tick("USDJPY", 151.000, 151.020);
    EXPECT_EQ(window->btnSell->text(), QStringLiteral("卖出 1.10000"));
    tick("eurusd", 1.23456, 1.23476);
    EXPECT_EQ(window->btnSell->text(), QStringLiteral("卖出 1.23456"));
    EXPECT_EQ(window->btnBuy->text(), QStringLiteral("买入 1.23476"));
    // Another chart becomes active: its product's prices.
    window->HandleSymbolNewChart(nullptr, "USDJPY");
    EXPECT_EQ(window->btnSell->text(), QStringLiteral("卖出 151.000"));
    EXPECT_TRUE(journal.contains("chart.OpenChart USDJPY 30"));
}

TEST_F(MainWindow, StartTimerJoinsTheFeedOpensTheFirstChartAndStartsTheNews)
{
    for (const bool batch : {false, true}) {
        dm->BatchCloseAll = batch;
        window.reset();
        journal.clear();
        open();
        EXPECT_TRUE(window->Timer_Idle.isActive());
        EXPECT_TRUE(window->Timer_Idle.isSingleShot());
        EXPECT_EQ(window->Timer_Idle.interval(), 2000);
        journal.clear();
        window->Timer_IdleTimer();
        EXPECT_EQ(journal,
                  QStringList({"RegisterTickObservers", "AddObserver", "SetTickConnection 1", "Subscribe",
                               "chart.OpenChart EURUSD 30", "news.SetActive 1"}));
        EXPECT_FALSE(window->Timer_Idle.isActive());
        EXPECT_EQ(window->Actions()->actTrade_CloseALL->isVisible(), batch);
    }
}

TEST_F(MainWindow, CreationWiresEveryArea)
{
    newsHost = "http://news.example";
    dm->Config().TickCenter_Host = "history.example";
    dm->Config().TickCenter_Port = 7200;
    open();
    EXPECT_FALSE(parts->tiles->groupTradable);
    EXPECT_EQ(parts->news->feed, QStringLiteral("http://news.example/CHS/news/content/xml/rss.xml"));
    EXPECT_EQ(parts->chart->settings.TickCenter_Host, QStringLiteral("history.example"));
    EXPECT_EQ(parts->chart->settings.TickCenter_Port, 7200);
    EXPECT_EQ(parts->chart->settings.ServerTimeZone, -5);
    EXPECT_TRUE(journal.contains("chart.AddEmptyTab"));
    EXPECT_TRUE(dm->Trading().HasMainWindow());
    // The history pickers: today, from 00:00 to 23:59:59; positions first.
    EXPECT_EQ(window->dtHistStartDate->date(), QDate::currentDate());
    EXPECT_EQ(window->dtHistEndTime->time(), QTime(23, 59, 59));
    EXPECT_EQ(window->dtHistStartTime->time(), QTime(0, 0));
    EXPECT_EQ(window->sPageControl1->currentWidget(), window->tbsTrade);
    EXPECT_EQ(window->sPageControl1->tabPosition(), QTabWidget::South);
    // Without a second payment address its menu item is hidden.
    EXPECT_FALSE(window->Actions()->miPay2->isVisible());
}

TEST_F(MainWindow, SessionEventsReloadTheirViews)
{
    open();
    journal.clear();
    TClientTrading &t = dm->Trading();
    t.OnPendingChanged(&t);
    t.OnHistoryChanged(&t);
    t.OnMailArrived(&t); // no mail: nothing shown
    dm->Mails().Add()->subject = "hello";
    t.OnMailArrived(&t);
    EXPECT_EQ(journal,
              QStringList({"pending.Reload", "account.RefreshValues", "history.Reload", "broadcast.ShowMails"}));
    // A product push rebuilds the board.
    AddProduct("GBPUSD", "Pound", 5, 1.3, 1.3002, 1);
    t.OnProductsChanged(&t);
    EXPECT_GE(window->RateGrid->IndexOfSymbol("GBPUSD"), 0);
}

TEST_F(MainWindow, BarHintShowsThePricesAndTheTimeOfTheBar)
{
    open();
    // 2024-01-05 09:30 as a date-time.
    const double time = 45296 + 9.5 / 24;
    window->HandleShowKLine(nullptr, "EURUSD", 1.1, 1.2, 1.0, 1.15, time);
    const QString hint = window->lblChartKHint->text();
    EXPECT_TRUE(hint.startsWith(QStringLiteral("开:<b>1.10</B>"))) << hint.toStdString();
    EXPECT_TRUE(hint.endsWith(QStringLiteral("时间:<b>2024.01.05 09:30</B>"))) << hint.toStdString();
}

TEST_F(MainWindow, ServerQuitEndsTheProgramAndAReloginFailureIsShown)
{
    open();
    emit dm->Trading().ServerExit();
    EXPECT_EQ(journal.filter("Terminate"), QStringList({"Terminate"}));
    emit dm->Trading().ReLoginFailed(ToGbk(QStringLiteral("网络连接无效")));
    EXPECT_EQ(window->lblSessionState->text(), QStringLiteral("网络连接无效"));
    EXPECT_TRUE(FromGbk(logText()).contains(QStringLiteral("Re-login failed: 网络连接无效")));
}

// The status line follows the trade line through a real drop: connected after the login,
// disconnected at the drop, reconnecting while the keep-alive brings it back; a refused
// re-login leaves its note, and the note goes once a later re-login succeeds.
TEST_F(MainWindow, StatusLineShowsTheTradeLineAndClearsAFailureOnceItIsBack)
{
    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    peer.setPacked(true);
    bool refuse = true;
    peer.setTradeHandler([&](const TradePacket &rq) {
        switch (rq.code) {
        case TClientTrading::rqLoginCustomer: return TradeAnswer::reply(TClientTrading::rpLoggedIn);
        case TClientTrading::rqReLoginCustomer:
            return refuse ? TradeAnswer::reply(102, QByteArray("\x95\x4e\0\0", 4)) // 20005
                          : TradeAnswer::reply(TClientTrading::rpLoggedIn);
        case TClientTrading::rqQueryBills: return TradeAnswer::reply(TClientTrading::rqQueryBills);
        case TClientTrading::rqQueryCustomer:
            return TradeAnswer::reply(TClientTrading::psCustomer, dm->Customer().Encode());
        default: return TradeAnswer::silent();
        }
    });
    TClientTrading &trading = dm->Trading();
    dm->Config().VLM_Host = "127.0.0.1";
    dm->Config().Trade_Port = peer.port();
    trading.IPClient()->SetKeepAliveInterval(50);
    open().show();
    QStringList shown;
    QObject::connect(&trading, &TClientTrading::LineStateChanged, window.get(),
                     [&] { shown << window->lblLineState->text(); });
    trading.SetActive(true);
    int code = 0;
    ASSERT_TRUE(trading.LoginCustomer(dm->Customer(), code));
    EXPECT_EQ(window->lblLineState->text(), QStringLiteral("已连接"));

    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !window->lblSessionState->text().isEmpty(); }));
    EXPECT_TRUE(window->lblSessionState->text().contains(QStringLiteral("登录失败")))
        << window->lblSessionState->text().toStdString();
    EXPECT_EQ(window->lblLineState->text(), QStringLiteral("连接已断开"));

    refuse = false;
    shown.clear();
    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return window->lblLineState->text() == QStringLiteral("已连接"); }));
    EXPECT_EQ(shown, QStringList({QStringLiteral("正在重新连接..."), QStringLiteral("已连接")}));
    EXPECT_TRUE(window->lblSessionState->text().isEmpty());
    trading.SetActive(false);
}

// The re-login's error text comes from the server or the text table: shown as text, and the
// picture it names is not opened.
TEST_F(MainWindow, AReloginFailureHoldingMarkupIsShownAsText)
{
    vlmtest::ScratchDir scratch;
    vlmtest::FifoWatch pipe(scratch.file(QStringLiteral("picture.png")));
    ASSERT_TRUE(pipe.made());
    open();
    const QString text = QStringLiteral("<img src=\"%1\">网络连接无效").arg(pipe.path());
    emit dm->Trading().ReLoginFailed(ToGbk(text));
    window->grab();
    EXPECT_TRUE(window->lblSessionState->text().startsWith(QStringLiteral("<img src=")));
    EXPECT_EQ(pipe.opened(), 0);
    // Cut to its width, the whole text is the tip, and the tip shows it as text too.
    const QString tip = window->lblSessionState->toolTip();
    ASSERT_FALSE(tip.isEmpty());
    QToolTip::showText(window->lblSessionState->mapToGlobal(QPoint(2, 2)), tip, window->lblSessionState);
    QCoreApplication::processEvents();
    EXPECT_EQ(pipe.opened(), 0);
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), text);
    QToolTip::hideText();
}

// The server's words in the status line cannot widen the window: a long text is cut with "…" at
// the note's width and read whole in the tool tip; a short one is shown as it is, with no tip.
TEST_F(MainWindow, ALongReloginFailureCannotWidenTheWindow)
{
    open();
    window->resize(1024, 700);
    QCoreApplication::processEvents();
    const int width = window->width();
    const int minimum = window->minimumSizeHint().width();
    const QString text = QStringLiteral("网络连接无效").repeated(5000);
    emit dm->Trading().ReLoginFailed(ToGbk(text));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), width);
    EXPECT_EQ(window->minimumSizeHint().width(), minimum);
    EXPECT_LE(window->lblSessionState->width(), 280);
    EXPECT_TRUE(window->lblSessionState->text().endsWith(QChar(0x2026))) << window->lblSessionState->text().size();
    EXPECT_EQ(window->lblSessionState->toolTip(), text);

    emit dm->Trading().ReLoginFailed(ToGbk(QStringLiteral("网络连接无效")));
    EXPECT_EQ(window->lblSessionState->text(), QStringLiteral("网络连接无效"));
    EXPECT_TRUE(window->lblSessionState->toolTip().isEmpty());
}

TEST_F(MainWindow, AFailingHandlerIsLoggedAndTheWindowGoesOn)
{
    AddPendingOrder("P1", "EURUSD");
    open();
    dialogs->throwOnPendView = true;
    parts->pending->OnBillPendViewEvent(nullptr, "P1");
    EXPECT_TRUE(logText().contains("Application Error: the order is no longer there")) << logText().toStdString();
    window->HandleSymbolTrade(nullptr, "EURUSD", ttAll);
    EXPECT_TRUE(journal.contains("OpenMarket EURUSD"));
}

TEST_F(MainWindow, NothingOfAClosedWindowIsReachedAfterwards)
{
    AddPosition("B1", "EURUSD", 1.1, 0);
    openStarted();
    EXPECT_EQ(dm->TickContainer().ObserverCount(), 5);
    window.reset();
    EXPECT_TRUE(journal.contains("RemoveObserver"));
    EXPECT_EQ(dm->TickContainer().ObserverCount(), 4);
    EXPECT_FALSE(dm->Trading().OnBillsChanged);
    EXPECT_FALSE(dm->Trading().OnCustomerChanged);
    EXPECT_FALSE(dm->Trading().HasMainWindow());
    // The lists still take ticks; nothing freed is called (the address sanitizer watches).
    tick("EURUSD", 1.2, 1.2002);
    emit dm->Trading().ServerExit();
}

} // namespace
