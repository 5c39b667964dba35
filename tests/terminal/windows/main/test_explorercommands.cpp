// The main window's commands: trade actions, payment menus, tools menu, chart periods and
// styles, the quote area's list type, the history search and the exit question.
#include "public/gbktext.h"
#include "public/gui/apptitle.h"
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/account/frmabout.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/exploreractions.h"
#include "terminal/windows/main/explorercommands.h"
#include "terminal/windows/main/paymentmenu.h"
#include "tests/terminal/windows/main/explorerfixture.h"
#include "tests/terminal/windows/modaldriver.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

using namespace vlmtest;

namespace {

using Commands = ExplorerFixture;

// Drives the main window's commands and compares what they cause with expected lists. Most tests
// put records, parameters or files in place first, call open() to build the window, trigger
// actions and then read the journal, where the calls to the session, the launcher, the charts and
// the order windows are recorded as text in the order they happen. Settings that shape the window
// have to be in place before open(), so tests that vary them destroy the window and open it again.
// The rules for payment addresses are tested on TPaymentStep directly, without a window.
TEST_F(Commands, CloseAndModifyFollowTheSelectionOrTheFirstPosition)
{
    struct Case
    {
        const char *selected;
        int positions;
        QStringList close;
        QStringList modify;
    };
    // With nothing selected both commands fall back to the first position, B1. A selected id that
    // matches no record, such as X9 or B2 without positions, does not fall back: nothing opens.
    // For the pending order P1 closing does nothing, even with positions present, and modifying
    // opens its own view.
    const Case cases[] = {
        {"", 0, {}, {}},   {"", 2, {"OpenClose B1"}, {"OpenModify B1"}}, {"B2", 2, {"OpenClose B2"}, {"OpenModify B2"}},
        {"B2", 0, {}, {}}, {"P1", 0, {}, {"OpenPendView P1"}},           {"P1", 2, {}, {"OpenPendView P1"}},
        {"X9", 2, {}, {}},
    };
    for (const Case &c : cases) {
        // The records live in dm and outlast the window, so positions of the previous case would
        // otherwise still be there.
        dm->Bills().Clear();
        dm->PendBills().Clear();
        // Counts from 1, so two positions are B1 and B2, and B1 is the first.
        for (int i = 1; i <= c.positions; ++i)
            AddPosition("B" + QByteArray::number(i), "EURUSD", 1.1, 0);
        AddPendingOrder("P1", "USDJPY");
        window.reset();
        open();
        window->SelectedBillId = c.selected;
        journal.clear();
        window->Actions()->actTrade_Close->trigger();
        EXPECT_EQ(journal, c.close) << c.selected << " " << c.positions;
        // Cleared between the two triggers, so that each list holds the calls of one command.
        journal.clear();
        window->Actions()->actTrade_StopLimitDel->trigger();
        EXPECT_EQ(journal, c.modify) << c.selected << " " << c.positions;
    }
}

TEST_F(Commands, NewOrderActionsUseTheirSelections)
{
    // The bill's symbol differs from the one chosen on the board below, which shows in the journal
    // which of them a command used.
    AddPosition("B1", "USDJPY", 150, 0);
    open();
    TExplorerActions &a = *window->Actions();
    window->RateGrid->DataRowSelected(window->RateGrid->IndexOfSymbol("EURUSD"));
    window->SelectedSymbol = "USDJPY"; // the tiles chose another symbol since
    a.actTrade_New->trigger();
    a.actTradePend_New->trigger();
    a.actTrade_New2->trigger(); // no bill selected: as actTrade_New
    window->SelectedBillId = "B1";
    a.actTrade_New2->trigger();
    a.actTradePend_New2->trigger();
    a.actChart->trigger();
    // In trigger order: actTrade_New takes the board's row, EURUSD, while actTradePend_New takes
    // SelectedSymbol, USDJPY. actTrade_New2 gives EURUSD without a bill and USDJPY once B1 is
    // selected. The chart again follows the board's row. The pattern leaves out journal entries
    // that open nothing.
    EXPECT_EQ(journal.filter(QRegularExpression("^(Open|chart.Open)")),
              QStringList({"OpenMarket EURUSD", "OpenPending USDJPY", "OpenMarket EURUSD", "OpenMarket USDJPY",
                           "OpenPending USDJPY", "chart.OpenChart EURUSD 30"}));
    // Closing all sends the account; the status button refreshes it.
    a.actTrade_CloseALL->trigger();
    window->sButton2->click();
    // The journal still holds the orders from above, so only its last two entries are compared.
    EXPECT_EQ(journal.mid(journal.size() - 2), QStringList({"CloseAll U100", "RefreshAccount"}));
}

TEST_F(Commands, PendingOrdersCanBeSwitchedOffByTheServer)
{
    // Set before open(), so that the window is built with the parameter in place. The market order
    // action is checked as well, to show that only pending orders are switched off.
    SetParam("DisablePendBill", "1");
    open();
    EXPECT_FALSE(window->Actions()->actTradePend_New->isEnabled());
    EXPECT_FALSE(window->Actions()->actTradePend_New2->isEnabled());
    EXPECT_TRUE(window->Actions()->actTrade_New->isEnabled());
}

// One customer and distribution setting with the step expected from it. The address counts only
// for the kinds OpenUrl and FundPage; for the others it is left empty and not compared.
struct PayCase
{
    const char *name;
    int itype;
    int bCanFund;
    int payType;
    const char *url;
    TPaymentStep::TKind kind;
    const char *address;
};

TEST_F(Commands, BankTransferMenuOpensOnlyFilledWebAddresses)
{
    const PayCase cases[] = {
        {"practice", 0, 1, 1, "http://x/pay", TPaymentStep::None, ""},
        {"no funds right", 1, 0, 1, "http://x/pay", TPaymentStep::None, ""},
        {"deposit window", 1, 1, 0, "http://x/pay?id=%s", TPaymentStep::FundPage, "http://x/pay?id=%s"},
        {"account filled in", 1, 1, 1, "http://x/pay?id=%s", TPaymentStep::OpenUrl, "http://x/pay?id=AB12"},
        {"scheme completed", 1, 1, 1, "x/pay", TPaymentStep::OpenUrl, "http://x/pay"},
        {"shell open of a web address", 1, 1, 5, "https://x", TPaymentStep::OpenUrl, "https://x"},
        {"shell open of a file", 1, 1, 5, "file:///x", TPaymentStep::Refused, ""},
        {"shell open of a program", 1, 1, 5, "/usr/bin/xterm", TPaymentStep::Refused, ""},
        {"other percent sequences", 1, 1, 1, "http://x/%s%d", TPaymentStep::Refused, ""},
    };
    TSoftDistribution dist;
    TCustomerItem customer;
    // Lower case on purpose: the address has to show AB12, so the id is converted to upper case on
    // the way.
    customer.CustId = "ab12";
    for (const PayCase &c : cases) {
        customer.itype = c.itype;
        customer.bCanFund = c.bCanFund;
        dist.CustPayType = c.payType;
        dist.CustPayUrl = c.url;
        // Pay only decides and returns the step; nothing is opened here, which is why this test
        // needs no window.
        const TPaymentStep step = TPaymentStep::Pay(dist, customer);
        EXPECT_EQ(step.Kind, c.kind) << c.name;
        if (c.kind == TPaymentStep::OpenUrl || c.kind == TPaymentStep::FundPage) {
            EXPECT_EQ(step.Address, QString::fromLatin1(c.address)) << c.name;
        }
    }
}

TEST_F(Commands, CustodyMenuFollowsItsTwoModeFields)
{
    struct Case
    {
        const char *host5;
        const char *host4b;
        const char *address;
        TPaymentStep::TKind kind;
        const char *opened;
    };
    const Case cases[] = {
        {"2", "1", "https://bank/in?c=%s", TPaymentStep::Refused, ""}, // unchanged: not an address
        {"2", "1", "https://bank/in", TPaymentStep::OpenUrl, "https://bank/in"},
        {"2", "", "file:///etc/passwd", TPaymentStep::Refused, ""},
        {"9", "0", "https://bank/x", TPaymentStep::FundPage, "https://bank/x"},
        {"0", "", "https://bank/x", TPaymentStep::FundPage, "https://bank/x"},
        {"1", "", "bank/in?c=%s", TPaymentStep::OpenUrl, "http://bank/in?c=AB12"},
        {"9", "1", "https://bank/%s", TPaymentStep::OpenUrl, "https://bank/AB12"},
        {"9", "9", "https://bank/x", TPaymentStep::None, ""},
        {"1", "", "", TPaymentStep::None, ""}, // no address
    };
    TSoftDistribution dist;
    TCustomerItem customer;
    customer.CustId = "ab12";
    customer.itype = 1;
    customer.bCanFund = 1;
    for (const Case &c : cases) {
        dist.TradeHost5 = c.host5;
        dist.TradeHost4B = c.host4b;
        dist.TradeHost5B = c.address;
        const TPaymentStep step = TPaymentStep::Pay2(dist, customer);
        EXPECT_EQ(step.Kind, c.kind) << c.host5 << "/" << c.host4b << " " << c.address;
        if (c.kind == TPaymentStep::OpenUrl || c.kind == TPaymentStep::FundPage) {
            EXPECT_EQ(step.Address, QString::fromLatin1(c.opened));
        }
    }
    // A practice account gets None even with settings that opened an address in the table above.
    customer.itype = 0;
    dist.TradeHost5 = "2";
    dist.TradeHost5B = "https://bank";
    EXPECT_EQ(TPaymentStep::Pay2(dist, customer).Kind, TPaymentStep::None);
}

TEST_F(Commands, PaymentMenusReachTheBrowserTheDepositWindowOrTheLog)
{
    dm->Customer().itype = 1;
    dm->Distribution().CustPayType = 1;
    dm->Distribution().CustPayUrl = "https://pay.example/in?id=%s";
    // Mode "0" sends miPay2 to the deposit window, while pay type 1 sends miPay to the browser, so
    // one window covers both ways.
    dm->Distribution().TradeHost5 = "0";
    dm->Distribution().TradeHost5B = "https://bank.example/";
    open();
    journal.clear();
    EXPECT_TRUE(window->Actions()->miPay2->isVisible());
    window->Actions()->miPay->trigger();
    window->Actions()->miPay2->trigger();
    // Changed while the window is open: the command reads the distribution when it is triggered,
    // not when the window is built.
    dm->Distribution().CustPayUrl = "https://pay.example/%s?%n";
    window->Actions()->miPay->trigger();
    // Two entries for three triggers: the refused address reaches neither the browser nor the
    // deposit window and leaves its trace only in the log.
    EXPECT_EQ(journal, QStringList({"OpenUrl https://pay.example/in?id=U100", "FundPage https://bank.example/"}));
    EXPECT_TRUE(logText().contains("miPay: https://pay.example/%s?%n is not opened")) << logText().toStdString();
}

// A browser that does not start is not ignored: the payment and tools entries that open one
// write the log and show a box naming the address.
TEST_F(Commands, ABrowserThatDoesNotStartIsLoggedAndShown)
{
    dm->Customer().itype = 1;
    dm->Distribution().CustPayType = 1;
    dm->Distribution().CustPayUrl = "https://pay.example/in";
    // Written before open(), because the tools menu is filled from it. The entry has runs=2, which
    // opens an address in the browser instead of starting a program.
    folder.writeFile("game.ini", "[g1]\nname=Browser\nruns=2\nexec=games.example/play\n");
    open();
    launcher->browserStarts = false;
    // Has to exist before the triggers, since the message boxes come up while trigger() is still
    // running; the driver collects them in boxes.
    vlmtest::ModalDriver driver;
    window->Actions()->miPay->trigger();
    window->Actions()->pmgameItems[0]->trigger();
    // Stops the test here when the count is wrong, because the next lines index both boxes.
    ASSERT_EQ(driver.boxes.size(), 2);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("无法启动浏览器打开 https://pay.example/in"));
    EXPECT_EQ(driver.boxes[1].text, QStringLiteral("无法启动浏览器打开 http://games.example/play"));
    EXPECT_TRUE(logText().contains("miPay: no web browser could be started for https://pay.example/in"))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains("Tools menu: no web browser could be started for http://games.example/play"));
}

// A build without the embedded browser disables the entries that would show the deposit and
// withdrawal page, and says so in the log; the entries that open the outside browser stay.
TEST_F(Commands, WithoutTheBrowserTheDepositPageEntriesAreDisabled)
{
    struct Case
    {
        bool browser;
        int payType;       // "银商转账": 0 is the deposit window
        const char *host5; // "农行托管": "0" is the deposit window, "2" the outside browser
        bool payEnabled, pay2Enabled;
    };
    // The first row is the control with a browser. The last one mixes the modes, which shows that
    // each entry is judged by its own setting and not switched off together with the other.
    const Case cases[] = {
        {true, 0, "0", true, true},
        {false, 0, "0", false, false},
        {false, 1, "2", true, true},
        {false, 0, "2", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "browser " << c.browser << ", " << c.payType << "/" << c.host5);
        dm->Customer().itype = 0; // also for a practice account, which the menus would ignore
        dm->Distribution().CustPayType = c.payType;
        dm->Distribution().CustPayUrl = "https://pay.example/in";
        dm->Distribution().TradeHost5 = c.host5;
        dm->Distribution().TradeHost5B = "https://bank.example/";
        browser = c.browser;
        // The log goes on growing from case to case. Remembering its size and reading from there
        // leaves only what this window wrote; otherwise a message from an earlier case would count
        // here.
        const qsizetype logged = logText().size();
        open();
        const QByteArray written = logText().mid(logged);
        EXPECT_EQ(window->Actions()->miPay->isEnabled(), c.payEnabled);
        EXPECT_EQ(window->Actions()->miPay2->isEnabled(), c.pay2Enabled);
        // Compares two truth values: the message must be there when the entry is disabled and must
        // be absent when it is enabled.
        EXPECT_EQ(written.contains("miPay: disabled, this build has no web browser"), !c.payEnabled)
            << written.toStdString();
        EXPECT_EQ(written.contains("miPay2: disabled, this build has no web browser"), !c.pay2Enabled);
        window.reset();
    }
}

TEST_F(Commands, ToolsMenuComesFromGameIni)
{
    // The file is written in GBK, so the Chinese name also checks that it is decoded from that
    // encoding. There are six entries for the menu's four items.
    folder.writeFile("game.ini",
                     ToGbk(QStringLiteral("[g1]\nname=扫雷\nexec=games/mines\n"
                                          "[g2]\nname=Browser\nruns=2\nexec=games.example/play\n"
                                          "[g3]\nname=Shell\nruns=0\nexec=\"my game\" --level 2\n"
                                          "[g4]\nname=Missing\nexec=games/none\n"
                                          "[g5]\nname=Five\n[g6]\nname=Six\n")));
    // Creates the program that the first entry names. The fourth entry, games/none, gets no file
    // on purpose.
    QDir(folder.path()).mkdir("games");
    folder.writeFile("games/mines", "#!/bin/sh\n");
    open();
    journal.clear();
    TExplorerActions &a = *window->Actions();
    // The list keeps all six entries of the file; only the first four get a menu item, so Five and
    // Six do not appear among the captions.
    EXPECT_EQ(window->Commands()->GameList().size(), 6);
    QStringList captions;
    for (QAction *item : a.pmgameItems)
        captions << item->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("扫雷"), "Browser", "Shell", "Missing"}));
    EXPECT_TRUE(a.pmgame->menuAction()->isVisible());
    for (QAction *item : a.pmgameItems)
        item->trigger();
    EXPECT_EQ(journal,
              QStringList({"Start " + folder.file("games/mines") + " in " + folder.path(),
                           "OpenUrl http://games.example/play", "Start my game|--level|2 in " + folder.path()}));
}

TEST_F(Commands, ToolsMenuIsHiddenWithoutEntries)
{
    // The null array stands for no file at all and has to come first, since a file once written
    // stays in the folder for the later passes. The second content is a file without any section.
    for (const QByteArray &content : {QByteArray(), QByteArray("; nothing\n"), QByteArray("[one]\nname=A\n")}) {
        if (!content.isNull())
            folder.writeFile("game.ini", content);
        window.reset();
        open();
        TExplorerActions &a = *window->Actions();
        const bool oneEntry = content.startsWith('[');
        EXPECT_EQ(a.pmgame->menuAction()->isVisible(), oneEntry) << content.constData();
        if (oneEntry) {
            // With one entry the menu shows one item; the unused ones are hidden, not left with
            // their default captions.
            EXPECT_TRUE(a.pmgameItems[0]->isVisible());
            EXPECT_FALSE(a.pmgameItems[1]->isVisible());
        }
    }
}

TEST_F(Commands, CalculatorAndEditorAreFoundOrDisabled)
{
    open();
    // At this point the fixture offers no programs and no ini names one, so both entries are
    // disabled.
    EXPECT_FALSE(window->Actions()->N17->isEnabled());
    EXPECT_FALSE(window->Actions()->N18->isEnabled());

    // Found on the search path, or named by the installation.
    programs = {"xcalc", "kcalc", "gedit"};
    folder.writeFile("vlmterm.ini", "[Tools]\nNotepad=/opt/editor --new-window\n");
    // The window is built anew so that it sees the programs and the ini file set above.
    window.reset();
    open();
    journal.clear();
    window->Actions()->N17->trigger();
    window->Actions()->N18->trigger();
    EXPECT_EQ(journal,
              QStringList(
                  {"Start /usr/bin/kcalc in " + folder.path(), "Start /opt/editor|--new-window in " + folder.path()}));
}

TEST_F(Commands, PeriodsAndBarStylesDriveTheActiveChart)
{
    open();
    journal.clear();
    TExplorerActions &a = *window->Actions();
    EXPECT_TRUE(a.actChart_period_M30->isChecked());
    // Checking H1 releases M30, as both are in the exclusive period group.
    a.actChart_period_H1->trigger();
    EXPECT_FALSE(a.actChart_period_M30->isChecked());
    EXPECT_TRUE(a.actChart_period_H1->isChecked());
    a.actChart_period_Live->trigger();
    a.actChart_period_MN->trigger();
    // The live line is outside the group: both stay checked.
    EXPECT_TRUE(a.actChart_period_Live->isChecked());
    EXPECT_TRUE(a.actChart_period_MN->isChecked());
    a.actChart_StockBar2->trigger();
    EXPECT_FALSE(a.actChart_StockBar->isChecked());
    // These actions share one path: each passes its own tag to the chart, so the order of
    // DrawingTools() appears below as 2, 20, 7, 11, 17, 24.
    for (QAction *tool : a.DrawingTools())
        tool->trigger();
    // The numbers are the tags of the triggered actions: 60 for H1, 0 for the live line, 43200 for
    // MN, and 1 for the second bar style.
    EXPECT_EQ(journal.filter("chart."),
              QStringList({"chart.SetPeriod 60", "chart.SetPeriod 0", "chart.SetPeriod 43200", "chart.SetKStyle 1",
                           "chart.StartDrawing 2", "chart.StartDrawing 20", "chart.StartDrawing 7",
                           "chart.StartDrawing 11", "chart.StartDrawing 17", "chart.StartDrawing 24"}));
}

TEST_F(Commands, TheStandardChartAreaDrawsChartsAndBindsTheirCommands)
{
    // Takes the standard parts instead of the fixture's recording ones, so that the real chart
    // area is built. Only the session is replaced, and that has to happen before env is moved into
    // the window.
    TExplorerEnv env = TExplorerEnv::Standard(*dm);
    env.Session = std::make_unique<RecordingSession>(*dm, journal);
    TfrmExplorer w(std::move(env));
    TExplorerActions &a = *w.Actions();
    EXPECT_TRUE(w.ChartMng->DrawsCharts());
    for (QAction *action : {a.actTrade_Sell, a.actTrade_Buy, a.actChart, a.actChart_CrossHairs, a.actChart_Zoomin,
                            a.actChart_period_H1, a.actChart_StockBar2})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(a.actTrade_New->isEnabled());
    EXPECT_TRUE(a.actAccountInfo->isEnabled());
}

TEST_F(Commands, TheAboutBoxShowsTheDistributionAndGoesWithAMainWindowClosedUnderIt)
{
    TExplorerEnv env = TExplorerEnv::Standard(*dm);
    env.Session = std::make_unique<RecordingSession>(*dm, journal);
    // Held by a pointer so that the window can be destroyed from inside its own dialog further
    // down.
    auto w = std::make_unique<TfrmExplorer>(std::move(env));
    w->show();
    struct Seen
    {
        // Becomes null by itself when the box is deleted, which is how the test learns that it is
        // gone.
        QPointer<TfrmAbout> box;
        QString softName;
        // A plain pointer, unlike box: once the main window is destroyed it must not be followed,
        // and it is compared only in the first half.
        QWidget *owner = nullptr;
    };
    // Copies what is needed while the box still exists; after the click or trigger returns, its
    // label can no longer be read.
    const auto see = [](Seen &seen, TfrmAbout *box) { seen = {box, box->lblSoftName->text(), box->parentWidget()}; };

    // Closed with its button: the box goes, the main window stays.
    Seen closed;
    {
        // The handler is registered first because the click below does not return until the box
        // has closed. The block ends this driver before the second one is created.
        ModalDriver driver;
        driver.onWindow<TfrmAbout>([&](TfrmAbout *box) {
            see(closed, box);
            QTest::mouseClick(box->btnOK, Qt::LeftButton);
        });
        TExplorerActions &a = *w->Actions();
        QTest::mouseClick(a.tbSystem->widgetForAction(a.actSysAbout), Qt::LeftButton);
    }
    EXPECT_EQ(closed.softName, QStringLiteral("Velmora"));
    EXPECT_EQ(closed.owner, w.get());
    EXPECT_TRUE(closed.box.isNull());
    EXPECT_TRUE(w->isVisible());

    // The main window goes while the box runs: the box goes with it and nothing touches either
    // afterwards. Opened from the menu command here: a tool button freed under its own click is
    // read by Qt itself once the click returns.
    Seen orphaned;
    {
        ModalDriver driver;
        driver.onWindow<TfrmAbout>([&](TfrmAbout *box) {
            see(orphaned, box);
            // Destroys the main window while trigger() is still on the stack. The box is its child
            // and is deleted with it.
            w.reset();
        });
        w->Actions()->actSysAbout->trigger();
    }
    EXPECT_EQ(orphaned.softName, QStringLiteral("Velmora"));
    EXPECT_TRUE(orphaned.box.isNull());
    EXPECT_EQ(w, nullptr);
}

TEST_F(Commands, ArrowKeysZoomOnlyInTheChartArea)
{
    open().show();
    window->activateWindow();
    // Shortcuts of a window work only while it is active, so without this the key presses further
    // down would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    journal.clear();
    // With the focus on the board the Down key belongs to the grid and must not reach the zoom
    // action, although that action has the same key as its shortcut.
    window->RateGrid->setFocus();
    QTest::keyClick(window->RateGrid, Qt::Key_Down);
    EXPECT_TRUE(journal.filter("Zoom").isEmpty());
    // Lets the button take the keyboard focus, so that it can serve as the focused widget inside
    // the chart area.
    window->btnSell->setFocusPolicy(Qt::StrongFocus);
    window->btnSell->setFocus();
    QTest::keyClick(window->btnSell, Qt::Key_Up);
    QTest::keyClick(window->btnSell, Qt::Key_Down);
    EXPECT_EQ(journal.filter("Zoom"), QStringList({"chart.ZoomIn", "chart.ZoomOut"}));
}

TEST_F(Commands, ListTypeSwitchesBoardAndTiles)
{
    open().show();
    // Index 1 is the tiles in the narrow panel, index 0 the board in the wide one. Switching there
    // and back checks that the width is set in both directions.
    window->cmbProListType->setCurrentIndex(1);
    EXPECT_EQ(window->stkQuote->currentWidget(), window->pnRatePanel);
    EXPECT_EQ(window->pnQuote->width(), 220);
    window->cmbProListType->setCurrentIndex(0);
    EXPECT_EQ(window->stkQuote->currentWidget(), window->pnTickGrid);
    EXPECT_EQ(window->pnQuote->width(), 350);
}

TEST_F(Commands, HistorySearchSendsTheWholeDaysAndWaitsWithTheButtonOff)
{
    open();
    window->dtHistStartDate->setDate(QDate(2024, 1, 5));
    window->dtHistEndDate->setDate(QDate(2024, 1, 6));
    // Starts as true, so the check below also fails when the callback never runs.
    bool buttonDuringRequest = true;
    // Runs in the middle of the request, the one moment at which the button is expected to be off;
    // after click() returns it is on again.
    session->duringHistory = [&] { buttonDuringRequest = window->AdvGlowButton1->isEnabled(); };
    window->AdvGlowButton1->click();
    EXPECT_FALSE(buttonDuringRequest);
    EXPECT_TRUE(window->AdvGlowButton1->isEnabled());
    // Dates are counted in days from 30 December 1899, which makes 5 January 2024 day 45296. The
    // end is day 45297 plus 86399 of 86400 seconds, that is 23:59:59, so the last day is included
    // in full.
    EXPECT_DOUBLE_EQ(session->historyStart, 45296.0);
    EXPECT_NEAR(session->historyEnd, 45297.0 + (86399.0 / 86400.0), 1e-9);
    EXPECT_EQ(journal.filter(QRegularExpression("^(Query|history)")),
              QStringList({"QueryHistory U100 0", "history.Reload"}));
    // A failed search leaves the grid as it was.
    session->historyOk = false;
    journal.clear();
    window->AdvGlowButton1->click();
    // The whole journal is compared this time: the query is its only entry, so history.Reload did
    // not follow.
    EXPECT_EQ(journal, QStringList({"QueryHistory U100 0"}));
}

TEST_F(Commands, TheExitQuestionDecidesAndTheServerDoesNotAsk)
{
    SetAppTitle("Velmora");
    open().show();
    QStringList asked;
    bool answer = false;
    // Replaces the question box. answer is captured by reference, so the assignment further down
    // changes the reply without installing a new function.
    window->Commands()->AskExit = [&](const QString &q) {
        asked << q;
        return answer;
    };
    // Answered with no: the window stays open, and the question was asked once, with the title set
    // above in it.
    window->Actions()->actSysExit->trigger();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(asked, QStringList({QStringLiteral("你确定退出 Velmora ?")}));
    answer = true;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());

    window.reset();
    asked.clear();
    open().show();
    // The function belongs to the window's commands, so the new window needs its own. It answers
    // no, which would keep the window open if the question were asked.
    window->Commands()->AskExit = [&](const QString &q) {
        asked << q;
        return false;
    };
    // After the server's exit signal the window closes without a question: close() succeeds and
    // the list stays empty.
    emit dm->Trading().ServerExit();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
