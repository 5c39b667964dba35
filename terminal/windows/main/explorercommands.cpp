/*
 * Connects the main window's actions, menu entries, list-type box and history button to their
 * handlers, and carries these out through the session, the dialogs, the chart manager and the
 * program launcher. All binding happens once, during construction, so the window must already own
 * its actions, chart manager and those two controls. Handlers that work on a selected bill check
 * its id against the current lists first, because the window may still hold the id of a bill that
 * is gone. Payment entries and web entries of the tools menu meet in one routine that opens the
 * browser and reports a failure. The report and history handlers can outlive the window while they
 * wait, so they test a guarded pointer before going on.
 */
#include "terminal/windows/main/explorercommands.h"
#include "public/gui/apptitle.h"

#include "public/gbktext.h"
#include "public/inifile.h"
#include "public/log.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/appdm.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/exploreractions.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/main/paymentmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimeEdit>

namespace {

// A date and a time of day as a date-time (days since 30 December 1899).
double ToDateTime(const QDate &Date, const QTime &Time)
{
    // Whole days are the integer part and the time of day is the fraction: 31 December 1899 at
    // 12:00 gives 1 + 43200000 / 86400000 = 1.5.
    return double(QDate(1899, 12, 30).daysTo(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}

// Kept as GBK bytes because the text goes through the resource lookup and the formatter in that
// form; OpenAddress converts the finished message for display. The %s takes the address.
QByteArray BrowserNotStarted()
{
    return ToGbk(QStringLiteral("无法启动浏览器打开 %s"));
}

// The first open position's BillId; empty when there is none.
QByteArray FirstPosition(TCustBills &Bills)
{
    // The lock covers both the count and the access, so the list cannot shrink between them. The
    // id is returned by value and stays usable after the lock is released.
    QMutexLocker locker(&Bills.Mutex());
    return Bills.Count() > 0 ? Bills.Items(0)->BillId : QByteArray();
}

// An empty id means no selection and is answered with false without a lookup. The position found
// is discarded; callers only need to know that the bill is listed.
bool Contains(const TCustBills &Bills, const QByteArray &BillId)
{
    int index = -1;
    return !BillId.isEmpty() && Bills.IndexOf(BillId, index);
}

QByteArray SymbolOf(TCustBills &Bills, const QByteArray &BillId)
{
    // Find hands out a pointer to the bill, so the lock is held until the symbol has been copied.
    // A bill that vanished after an earlier Contains yields an empty symbol, which callers have to
    // expect.
    QMutexLocker locker(&Bills.Mutex());
    TCustBillItem *bill = nullptr;
    return Bills.Find(BillId, bill) ? bill->Symbol : QByteArray();
}

} // namespace

// The window is also the QObject parent, so this object is destroyed with it and the reference
// m_window must not be used after that.
TExplorerCommands::TExplorerCommands(TfrmExplorer &Window) : QObject(&Window), m_window(Window)
{
    setObjectName(QStringLiteral("ExplorerCommands"));
    BindTradeAndAccount();
    // Without chart drawing the whole group stays unbound and therefore disabled, including the
    // buy and sell actions that take their symbol from the active chart.
    if (m_window.ChartMng->DrawsCharts())
        BindCharts();
    BindMenus();
    m_browserNotStarted = Window.Env().DM->Resources().GetResource({}, "ResBrowserNotStarted", BrowserNotStarted());
}

void TExplorerCommands::BindTradeAndAccount()
{
    TExplorerActions &a = *m_window.Actions();
    TfrmExplorer &w = m_window;
    TExplorerEnv const &env = w.Env();
    a.Bind(a.actTrade_New, [this] { actTrade_NewExecute(); });
    a.Bind(a.actTrade_New2, [this] { actTrade_New2Execute(); });
    a.Bind(a.actTradePend_New, [this] { actTradePend_NewExecute(); });
    a.Bind(a.actTradePend_New2, [this] { actTradePend_New2Execute(); });
    a.Bind(a.actTrade_Close, [this] { actTrade_CloseExecute(); });
    a.Bind(a.actTrade_StopLimitDel, [this] { actTrade_StopLimitDelExecute(); });
    a.Bind(a.actTrade_CloseALL, [this] { actTrade_CloseALLExecute(); });

    a.Bind(a.actAccountInfo, [&w] { w.Env().Dialogs->AccountInfo(&w); });
    a.Bind(a.actAccountPwd, [&w] { w.Env().Dialogs->AccountPassword(&w); });
    a.Bind(a.actAccountRpt1, [this] { actAccountRptExecute(1); });
    a.Bind(a.actAccountRpt2, [this] { actAccountRptExecute(2); });
    a.Bind(a.actAccountRpt3, [&w] { w.Env().Dialogs->Dividends(&w); });
    // The lambda keeps a reference to the environment beyond this call, so Env() must refer to an
    // object that lives as long as the actions do.
    a.Bind(a.actAccountRefresh, [&env] { env.Session->RefreshAccount(); });
    // Closing the window, rather than quitting the application, sends a close event that can still
    // be refused.
    a.Bind(a.actSysExit, [&w] { w.close(); });
    a.Bind(a.actSysMessages, [&w] { w.BroadcastDlg->ShowMails(); });
    a.Bind(a.actSysAbout, [&w] { w.Env().Dialogs->About(&w); });
}

void TExplorerCommands::BindCharts()
{
    TExplorerActions &a = *m_window.Actions();
    TChartManagerPart &charts = *m_window.ChartMng;
    a.Bind(a.actTrade_Sell, [this] { actTrade_SellExecute(); });
    a.Bind(a.actTrade_Buy, [this] { actTrade_BuyExecute(); });
    a.Bind(a.actChart, [this] { actChartExecute(); });
    // Passes true each time: triggering the command again does not switch the cursor off.
    a.Bind(a.actChart_CrossHairs, [&charts] { charts.SetShowCursor(true); });
    a.Bind(a.actChart_Remove, [&charts] { charts.ShowObjectList(); });
    a.Bind(a.actChart_Zoomin, [&charts] { charts.ZoomIn(); });
    a.Bind(a.actChart_Zoomout, [&charts] { charts.ZoomOut(); });
    // The loop variable is captured by value, so each handler keeps its own action. The tag is
    // read when the action is triggered, not when it is bound.
    for (QAction *tool : a.DrawingTools())
        a.Bind(tool, [&charts, tool] { charts.StartDrawing(TagOf(tool)); });
    for (QAction *style : a.BarStyles())
        a.Bind(style, [&charts, style] { charts.SetKStyle(TagOf(style)); });
    a.Bind(a.actChart_Option, [&charts] { charts.ConfigIndicators(); });
    for (QAction *period : a.Periods())
        a.Bind(period, [this, period] { SetPeriod(period); });
}

void TExplorerCommands::BindMenus()
{
    TExplorerActions &a = *m_window.Actions();
    a.Bind(a.miPay, [this] { miPayClick(); });
    a.Bind(a.miPay2, [this] { miPay2Click(); });
    // Must follow the two Bind calls above, since Bind enables an action and would undo the
    // disabling.
    DisableFundPageEntries();
    // Fills both command lists, which the next two tests read. A tool that was neither configured
    // nor found leaves its entry unbound and disabled.
    FindTools();
    if (!m_calculator.isEmpty())
        a.Bind(a.N17, [this] { N17Click(); });
    if (!m_notepad.isEmpty())
        a.Bind(a.N18, [this] { N18Click(); });
    LoadGameMenu();
    // Fires on a change of index only, so binding does not itself apply the layout of the entry
    // already shown.
    connect(m_window.cmbProListType, &QComboBox::currentIndexChanged, this,
            [this](int Index) { cmbProListTypeChange(Index); });
    connect(m_window.AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
}

// ---- trade ----

void TExplorerCommands::actTrade_NewExecute()
{
    m_window.HandleSymbolTrade(m_window.RateGrid, m_window.RateGrid->SelectedSymbol(), ttAll);
}

void TExplorerCommands::actTrade_New2Execute()
{
    // Looks only among open positions. With a pending order selected, or a position that has since
    // closed, the command falls back to the symbol selected on the quote board.
    TCustBills &bills = m_window.Env().DM->Bills();
    const QByteArray symbol =
        Contains(bills, m_window.SelectedBillId) ? SymbolOf(bills, m_window.SelectedBillId) : QByteArray();
    if (!symbol.isEmpty())
        m_window.HandleSymbolTrade(nullptr, symbol, ttBuy);
    else
        actTrade_NewExecute();
}

void TExplorerCommands::actTradePend_NewExecute()
{
    // The lookup serves as a guard: the dialog opens only for a symbol the window finds tradable.
    if (m_window.FindTradable(m_window.SelectedSymbol))
        m_window.Env().Dialogs->OpenPending(&m_window, m_window.SelectedSymbol);
}

void TExplorerCommands::actTradePend_New2Execute()
{
    TCustBills &bills = m_window.Env().DM->Bills();
    // Unlike actTrade_New2Execute there is no fallback to the quote board; without a selected open
    // position nothing happens.
    if (!Contains(bills, m_window.SelectedBillId))
        return;
    const QByteArray symbol = SymbolOf(bills, m_window.SelectedBillId);
    if (m_window.FindTradable(symbol))
        m_window.Env().Dialogs->OpenPending(&m_window, symbol);
}

void TExplorerCommands::actTrade_CloseExecute()
{
    TCustBills &bills = m_window.Env().DM->Bills();
    const QByteArray &selected = m_window.SelectedBillId;
    // An existing selection is binding. If that position is no longer open, the command does
    // nothing instead of moving on to the first position, which would offer a different one for
    // closing. The first position is used only when nothing is selected.
    if (!selected.isEmpty()) {
        if (Contains(bills, selected))
            m_window.HandleBillCloseTrade(nullptr, selected);
        return;
    }
    const QByteArray first = FirstPosition(bills);
    if (!first.isEmpty())
        m_window.HandleBillCloseTrade(nullptr, first);
}

void TExplorerCommands::actTrade_StopLimitDelExecute()
{
    TAppDM &dm = *m_window.Env().DM;
    const QByteArray &selected = m_window.SelectedBillId;
    if (!selected.isEmpty()) {
        // The selected id may belong to either list: an open position leads to its stop and limit,
        // a pending order to its own view. An id in neither list is ignored, and as in
        // actTrade_CloseExecute the first position is not taken in its place.
        if (Contains(dm.Bills(), selected))
            m_window.HandleBillStopLimit(nullptr, selected, tpStop);
        else if (Contains(dm.PendBills(), selected))
            m_window.HandleBillPendView(nullptr, selected);
        return;
    }
    const QByteArray first = FirstPosition(dm.Bills());
    if (!first.isEmpty())
        m_window.HandleBillStopLimit(nullptr, first, tpStop);
}

void TExplorerCommands::actTrade_CloseALLExecute()
{
    // Works on the whole account by its customer id; the selected bill plays no part.
    m_window.Env().Session->CloseAll(m_window.Env().DM->Customer().CustId);
}

void TExplorerCommands::actTrade_SellExecute()
{
    if (m_window.ChartMng->HasActiveChart())
        m_window.HandleSymbolTrade(&m_window, m_window.ChartMng->ActiveSymbol(), ttSell);
}

void TExplorerCommands::actTrade_BuyExecute()
{
    if (m_window.ChartMng->HasActiveChart())
        m_window.HandleSymbolTrade(&m_window, m_window.ChartMng->ActiveSymbol(), ttBuy);
}

void TExplorerCommands::actChartExecute()
{
    const QByteArray symbol = m_window.RateGrid->SelectedSymbol();
    // These two symbols can be selected on the quote board but get no chart.
    if (symbol == "USDX" || symbol == "USDCNY")
        return;
    m_window.HandleSymbolNewChart(m_window.RateGrid, symbol);
}

// ---- account ----

void TExplorerCommands::actAccountRptExecute(int Report)
{
    double start = 0, end = 0;
    // The range dialog may run an event loop in which the window is destroyed, taking this object
    // with it. The pointer is therefore tested after the dialog returns and before m_window is
    // touched again.
    const QPointer<TfrmExplorer> window(&m_window);
    const QByteArray name = Report == 1 ? CustSingleReport : CustTradeReport;
    if (!m_window.Env().Dialogs->ReportRange(&m_window, name, start, end) || !window)
        return;
    // 1 requests the statement; any other value requests the activity report, matching the choice
    // of name above.
    if (Report == 1)
        m_window.Env().Session->ReportSingle(start, end);
    else
        m_window.Env().Session->ReportTrade(start, end);
}

// ---- charts ----

void TExplorerCommands::SetPeriod(QAction *Action)
{
    m_window.ChartMng->SetPeriod(TagOf(Action));
    // A trigger checks a checkable action by itself, but a direct call to this method does not, so
    // the mark is set here to agree with the chart.
    Action->setChecked(true);
}

// ---- payment ----

void TExplorerCommands::RunPayment(const TPaymentStep &Step, const char *Menu)
{
    // Pay and Pay2 decide what should happen and this switch only carries it out. A refused step
    // goes to the log alone, with its reason; the user sees no box.
    switch (Step.Kind) {
    case TPaymentStep::None: break;
    case TPaymentStep::FundPage: m_window.Env().Dialogs->FundPage(&m_window, Step.Address); break;
    case TPaymentStep::OpenUrl: OpenAddress(Step.Address, Menu); break;
    case TPaymentStep::Refused:
        Log(QStringLiteral("%1: %2 is not opened (%3)").arg(QString::fromLatin1(Menu), Step.Address, Step.Reason));
        break;
    }
}

void TExplorerCommands::OpenAddress(const QString &Address, const char *Menu)
{
    if (m_window.Env().Launcher->OpenUrl(Address))
        return;
    Log(QStringLiteral("%1: no web browser could be started for %2").arg(QString::fromLatin1(Menu), Address));
    ShowInfoBox(&m_window.Env().DM->Resources(), &m_window,
                FromGbk(TextFormat::format(m_browserNotStarted, BrowserNotStarted(), {Address})));
}

void TExplorerCommands::DisableFundPageEntries()
{
    // With a page available the entries stay as BindMenus enabled them.
    if (m_window.Env().Dialogs->FundPageAvailable())
        return;
    // Decided by the installation alone: the entries as an account that may move funds has them.
    const TSoftDistribution &dist = m_window.Env().DM->Distribution();
    // A made-up customer, used only to ask Pay and Pay2 which kind of step they would choose; no
    // step is run here.
    TCustomerItem funded;
    funded.itype = 1;
    funded.bCanFund = 1;
    TExplorerActions &a = *m_window.Actions();
    const std::pair<QAction *, TPaymentStep> entries[] = {{a.miPay, TPaymentStep::Pay(dist, funded)},
                                                          {a.miPay2, TPaymentStep::Pay2(dist, funded)}};
    for (const auto &[action, step] : entries) {
        // Only an entry that leads to the embedded page is disabled. One that opens an address in
        // the external browser keeps working.
        if (step.Kind != TPaymentStep::FundPage)
            continue;
        action->setEnabled(false);
        Log(QStringLiteral("%1: disabled, this build has no web browser for the deposit and withdrawal page")
                .arg(action->objectName()));
    }
}

void TExplorerCommands::miPayClick()
{
    // The step is worked out at each click from the customer data of that moment, so the outcome
    // can differ from what DisableFundPageEntries assumed.
    TAppDM &dm = *m_window.Env().DM;
    RunPayment(TPaymentStep::Pay(dm.Distribution(), dm.Customer()), "miPay");
}

void TExplorerCommands::miPay2Click()
{
    TAppDM &dm = *m_window.Env().DM;
    RunPayment(TPaymentStep::Pay2(dm.Distribution(), dm.Customer()), "miPay2");
}

// ---- tools ----

void TExplorerCommands::LoadGameMenu()
{
    TExplorerActions &a = *m_window.Actions();
    bool found = false;
    m_games = TObjGame::LoadList(QDir(m_window.Env().ProgramFolder).filePath(QStringLiteral("game.ini")), found);
    if (m_games.isEmpty()) {
        // The menu's own action is what shows in the parent menu, so hiding it removes the whole
        // submenu instead of leaving an empty one.
        a.pmgame->menuAction()->setVisible(false);
        return;
    }
    // The loop runs over the prepared items, not the entries. With four items and two entries,
    // items 0 and 1 are filled and 2 and 3 hidden; with six entries, the last two get no item.
    for (int i = 0; i < a.pmgameItems.size(); ++i) {
        QAction *item = a.pmgameItems[i];
        if (i >= m_games.size()) {
            item->setVisible(false);
            continue;
        }
        item->setText(FromGbk(m_games[i].name));
        // The tag becomes the index into m_games, which RunGameEntry receives when the item is
        // triggered.
        SetTag(item, i);
        a.Bind(item, [this, item] { RunGameEntry(TagOf(item)); });
    }
}

bool TExplorerCommands::Start(const QStringList &Command)
{
    // The first element is the program and the rest are its arguments. An empty command returns
    // false without a log line, while a failed start is logged.
    if (Command.isEmpty() || Command.first().isEmpty())
        return false;
    const bool started =
        m_window.Env().Launcher->StartProgram(Command.first(), Command.mid(1), m_window.Env().ProgramFolder);
    if (!started)
        Log(QStringLiteral("Unable to start %1").arg(Command.first()));
    return started;
}

void TExplorerCommands::RunGameEntry(int Index)
{
    // The index comes from a tag or from an outside caller, so it is checked before the list is
    // accessed.
    if (Index < 0 || Index >= m_games.size())
        return;
    const TObjGame game = m_games[Index];
    const QString exec = FromGbk(game.exec);
    // The entry's number selects how exec is read: 0 is a command line, 1 a file below the program
    // folder, 2 a web address. Other values do nothing.
    switch (game.runs) {
    case 0:
        // Splitting honours double quotes, so "my tool" -x becomes the program my tool with the
        // argument -x.
        if (!exec.isEmpty())
            Start(QProcess::splitCommand(exec));
        break;
    case 1: {
        const QString path = JoinPath({m_window.Env().ProgramFolder, exec});
        // The path is passed as a single element, so blanks in it do not break it into arguments.
        // A file that does not exist is skipped silently.
        if (!exec.isEmpty() && m_window.Env().Launcher->FileExists(path))
            Start({path});
        break;
    }
    case 2:
        if (!exec.isEmpty()) {
            const QString address = CompleteURL(exec);
            // The address is completed first and then tested, so an entry is judged in the form
            // that would be opened.
            if (TPaymentStep::IsWebAddress(address))
                OpenAddress(address, "Tools menu");
            else
                Log(QStringLiteral("Tools menu: %1 is not opened (not a web address)").arg(address));
        }
        break;
    default: break;
    }
}

QStringList TExplorerCommands::FindTool(const char *Key, const QStringList &Candidates) const
{
    const TIniFile ini(QDir(m_window.Env().ProgramFolder).filePath(QString::fromLatin1(ToolsIniFile)));
    const QString configured = FromGbk(ini.ReadString("Tools", Key, {}));
    // A configured command line wins over the search and is not checked here, so its menu entry is
    // enabled even if the program turns out not to start; Start then logs that.
    if (!configured.isEmpty())
        return QProcess::splitCommand(configured);
    const QString found = m_window.Env().Launcher->FindProgram(Candidates);
    // The found program becomes a one-element list without splitting, and an empty list tells
    // BindMenus to leave the entry disabled.
    return found.isEmpty() ? QStringList() : QStringList{found};
}

void TExplorerCommands::FindTools()
{
    // Looked up once while the menus are bound, so a later change to the ini file takes effect
    // only when the commands are built again.
    m_calculator = FindTool("Calculator",
                            {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                             QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
    m_notepad = FindTool("Notepad",
                         {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
                          QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                          QStringLiteral("xed"), QStringLiteral("leafpad"), QStringLiteral("xedit")});
}

void TExplorerCommands::N17Click()
{
    Start(m_calculator);
}

void TExplorerCommands::N18Click()
{
    Start(m_notepad);
}

// ---- quote area, history, exit ----

void TExplorerCommands::cmbProListTypeChange(int Index)
{
    TfrmExplorer &w = m_window;
    // Index 0 is the list; any other index, including -1 for no selection, shows the tiles.
    const int width = Index == 0 ? ListWidth : TileWidth;
    w.stkQuote->setCurrentWidget(Index == 0 ? w.pnTickGrid : w.pnRatePanel);
    const QList<int> sizes = w.splTop->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // The total is kept and only the division moves: sizes 500 and 900 become 350 and 1050 for the
    // list, or 220 and 1180 for the tiles. The lower bound of 0 covers a splitter narrower than
    // the wanted width, such as one not laid out yet.
    w.splTop->setSizes({width, qMax(0, total - width)});
}

void TExplorerCommands::AdvGlowButton1Click()
{
    TfrmExplorer &w = m_window;
    const double start = ToDateTime(w.dtHistStartDate->date(), w.dtHistStartTime->time());
    const double end = ToDateTime(w.dtHistEndDate->date(), w.dtHistEndTime->time());
    TAppDM &dm = *w.Env().DM;
    // One search at a time: the request waits with the event loop running.
    w.AdvGlowButton1->setEnabled(false);
    // The window can be destroyed during the wait, and this object with it, so after the query
    // nothing but the local pointer may be used until it has been tested.
    const QPointer<TfrmExplorer> window(&w);
    const bool ok = w.Env().Session->QueryHistoryByDate(dm.Customer().CustId, 0, start, end, dm.Historys());
    if (!window)
        return;
    // Done before looking at the result, so a failed search can be repeated. The grid is reloaded
    // only on success.
    w.AdvGlowButton1->setEnabled(true);
    if (ok)
        w.HistOrderGrid->Reload();
}

bool TExplorerCommands::FormCloseQuery()
{
    TSYSResources &res = m_window.Env().DM->Resources();
    const QString question =
        FromGbk(res.FormatResource({}, "ResSigoffSysConfirmMessage", "Are you sure exit the %s ?", {AppTitle()}));
    // A callback that has been set replaces the box completely, and its answer decides whether the
    // window may close.
    if (AskExit)
        return AskExit(question);
    return AskYesNo(&res, &m_window, question);
}
