/*
 * Creates the commands of the main window once and places them in its menu bar, popup menus and
 * tool bars. An action starts disabled and is enabled by Bind when it gets its handler, so a
 * command nobody handles stays grey. Menus and bars share the same action objects, so a change of
 * caption, enabling or visibility shows wherever the action appears. The constructor has to make
 * the actions before it builds the menus and bars, which only take the finished pointers.
 */
#include "terminal/windows/main/exploreractions.h"

#include "terminal/windows/base/captionadapter.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Parent owns the menu. The object name identifies it independently of its title, which is empty
// for the popup menus.
QMenu *MakeMenu(QWidget *Parent, const char *Name, const QString &Title)
{
    auto *menu = new QMenu(Title, Parent);
    menu->setObjectName(QString::fromLatin1(Name));
    return menu;
}

QToolBar *MakeToolBar(QMainWindow *Window, const char *Name, Qt::ToolButtonStyle Style)
{
    auto *bar = new QToolBar(Window);
    bar->setObjectName(QString::fromLatin1(Name));
    bar->setToolButtonStyle(Style);
    bar->setMovable(false);
    // Bars line up in the order in which they are added, so the order of the calls in
    // BuildToolBars is the order on the screen.
    Window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

TExplorerActions::TExplorerActions(QMainWindow *Window) : QObject(Window)
{
    setObjectName(QStringLiteral("ActionList1"));
    const char *account = "Account";
    const char *trade = "Trade";
    const char *view = "View";
    const char *chart = "Chart";

    actAccountInfo = Make("actAccountInfo", account, QStringLiteral("账户信息"), QStringLiteral("账户信息"));
    actTrade_New = Make("actTrade_New", trade, QStringLiteral("市价订单"), QStringLiteral("新建订单"));
    actTrade_New2 = Make("actTrade_New2", trade, QStringLiteral("市价订单"), QStringLiteral("新订单"));
    accTrade_OrderSumm = Make("accTrade_OrderSumm", trade, QStringLiteral("产品小结"), QStringLiteral("产品小结"));
    actAccountPwd = Make("actAccountPwd", account, QStringLiteral("设置密码"), QStringLiteral("设置密码"));
    actAccountFundInOut = Make("actAccountFundInOut", account, QStringLiteral("出入金申请"));
    actAccountApply = Make("actAccountApply", account, QStringLiteral("其他申请"));
    actAccountRpt1 = Make("actAccountRpt1", account, QStringLiteral("客户报表"), QStringLiteral("客户报表"));
    actAccountRpt2 = Make("actAccountRpt2", account, QStringLiteral("活动报表"), QStringLiteral("活动报表"));
    actAccountRefresh = Make("actAccountRefresh", account, QStringLiteral("账户刷新"), QStringLiteral("账户刷新"));
    actSysExit = Make("actSysExit", account, QStringLiteral("退出系统"), QStringLiteral("退出系统"));
    actViewStatus = Make("actViewStatus", view, QStringLiteral("状态栏"), QStringLiteral("显示/隐藏状态栏"));
    actViewMarket = Make("actViewMarket", view, QStringLiteral("市场报价"), QStringLiteral("显示/隐藏市场报价"));
    actViewTerminal = Make("actViewTerminal", view, QStringLiteral("交易终端"), QStringLiteral("显示/隐藏交易终端"));
    actViewTerminal->setCheckable(true);
    // The mark is set without running a handler: setChecked does not emit triggered, which is the
    // signal Bind connects to.
    actViewTerminal->setChecked(true);
    actTrade_CloseALL = Make("actTrade_CloseALL", trade, QStringLiteral("平仓所有"), QStringLiteral("平仓所有"));
    actTrade_Close = Make("actTrade_Close", trade, QStringLiteral("平仓"), QStringLiteral("平仓"));
    actTrade_StopLimitDel =
        Make("actTrade_StopLimitDel", trade, QStringLiteral("修改或删除订单"), QStringLiteral("修改或删除订单"));
    actSysMessages = Make("actSysMessages", account, QStringLiteral("系统信息"));
    actSysAbout = Make("actSysAbout", account, QStringLiteral("关于平台"), QStringLiteral("关于平台"));
    actTradePend_New = Make("actTradePend_New", trade, QStringLiteral("委托订单"));
    actTradePend_New2 = Make("actTradePend_New2", trade, QStringLiteral("委托订单"));
    actTrade_Sell = Make("actTrade_Sell", trade, QString());
    actTrade_Buy = Make("actTrade_Buy", trade, QString());
    actChart = Make("actChart", trade, QStringLiteral("图表"));
    actAccountRpt3 = Make("actAccountRpt3", account, QStringLiteral("账户红利"));

    actChart_CrossHairs = Make("actChart_CrossHairs", chart, QStringLiteral("十字线"));
    actChart_Remove = Make("actChart_Remove", chart, QStringLiteral("删除"));
    actChart_Zoomin = Make("actChart_Zoomin", chart, QStringLiteral("放大"));
    // A plain arrow key without a modifier. The shortcut of a disabled action does not fire, so
    // the key stays free until Bind enables the action.
    actChart_Zoomin->setShortcut(QKeySequence(Qt::Key_Up));
    actChart_Zoomout = Make("actChart_Zoomout", chart, QStringLiteral("缩小"));
    actChart_Zoomout->setShortcut(QKeySequence(Qt::Key_Down));
    // The tag is the tool's own number (here 2, then 20, 7, 11, 17 and 24), not its position in
    // the list. When tools are moved or added, the number has to stay with its action.
    actChart_LineTrend = MakeTagged("actChart_LineTrend", chart, QStringLiteral("趋势线"), 2);
    actChart_GannFan = MakeTagged("actChart_GannFan", chart, QStringLiteral("江恩角度线"), 20);
    actChart_FibonacciArcs = MakeTagged("actChart_FibonacciArcs", chart, QStringLiteral("圆弧"), 7);
    actChart_FibonacciRetracements =
        MakeTagged("actChart_FibonacciRetracements", chart, QStringLiteral("百分比线"), 11);
    actChart_RaffRegression = MakeTagged("actChart_RaffRegression", chart, QStringLiteral("费波拉契线"), 17);
    actChart_AddText = MakeTagged("actChart_AddText", chart, QStringLiteral("文字"), 24);

    // An action group is exclusive by default, so checking one bar style unchecks the other.
    grpBarStyle = new QActionGroup(this);
    grpBarStyle->setObjectName(QStringLiteral("grpBarStyle"));
    actChart_StockBar = MakeTagged("actChart_StockBar", chart, QStringLiteral("蜡烛图"), 0);
    actChart_StockBar2 = MakeTagged("actChart_StockBar2", chart, QStringLiteral("竹节图"), 1);
    for (QAction *a : {actChart_StockBar, actChart_StockBar2}) {
        a->setCheckable(true);
        grpBarStyle->addAction(a);
    }
    actChart_StockBar->setChecked(true);
    // Opens the indicator settings; a caption of its own rather than the action's name.
    actChart_Option = Make("actChart_Option", chart, QStringLiteral("指标设置"));

    grpPeriod = new QActionGroup(this);
    grpPeriod->setObjectName(QStringLiteral("grpPeriod"));
    struct PeriodDef
    {
        // Points to the member that receives the action, so that the loop below can fill the
        // members from one table.
        QAction **Action;
        const char *Name;
        const char *Caption;
        int Minutes;
        QString Hint;
    };
    // The tag of a period is its length in minutes: a day has 1440, a week 7 * 1440 = 10080, and a
    // month is counted as 30 days, 43200. The order of the rows is also the order of the buttons
    // and of Periods().
    const PeriodDef periods[] = {
        {&actChart_period_M1, "actChart_period_M1", "M1", 1, QStringLiteral("1分钟线")},
        {&actChart_period_M5, "actChart_period_M5", "M5", 5, QStringLiteral("5分钟线")},
        {&actChart_period_M15, "actChart_period_M15", "M15", 15, QStringLiteral("15分钟线")},
        {&actChart_period_M30, "actChart_period_M30", "M30", 30, QStringLiteral("30分钟线")},
        {&actChart_period_H1, "actChart_period_H1", "H1", 60, QStringLiteral("1小时线")},
        {&actChart_period_H4, "actChart_period_H4", "H4", 240, QStringLiteral("4小时线")},
        {&actChart_period_D1, "actChart_period_D1", "D1", 1440, QStringLiteral("1日线")},
        {&actChart_period_W1, "actChart_period_W1", "W1", 10080, QStringLiteral("1星期线")},
        {&actChart_period_MN, "actChart_period_MN", "MN", 43200, QStringLiteral("1月线")},
    };
    for (const PeriodDef &p : periods) {
        *p.Action = MakeTagged(p.Name, chart, QString::fromLatin1(p.Caption), p.Minutes, p.Hint);
        (*p.Action)->setCheckable(true);
        grpPeriod->addAction(*p.Action);
    }
    // Set after the actions have joined the group, so that it knows the checked one and clears it
    // when another period is chosen.
    actChart_period_M30->setChecked(true);
    // This action stays out of grpPeriod, so the group does not clear the other periods when it is
    // checked, nor clear it when one of them is. For the same reason Periods() and the tool bar
    // add it separately.
    actChart_period_Live = MakeTagged("actChart_period_Live", chart, QStringLiteral("实时"), 0);
    actChart_period_Live->setCheckable(true);

    actChart_Shift = Make("actChart_Shift", chart, QStringLiteral("缩进"));
    actChart_Grid = Make("actChart_Grid", chart, QStringLiteral("表格"));
    actChart_Right = Make("actChart_Right", chart, QString());
    actChart_Right->setShortcut(QKeySequence(Qt::Key_Right));
    actChart_Left = Make("actChart_Left", chart, QString());
    actChart_Left->setShortcut(QKeySequence(Qt::Key_Left));
    actChart_Reset = Make("actChart_Reset", chart, QStringLiteral("恢复默认图表布局"));

    // Both calls need the finished actions: a pointer not yet set would be added as it is. The
    // period bar also reads the contents of grpPeriod.
    BuildMenus(Window);
    BuildToolBars(Window);
}

QAction *TExplorerActions::Make(const char *Name, const char *Category, const QString &Caption, const QString &Hint)
{
    // The actions belong to the window, so that the text table's walk over the form finds them.
    auto *action = new QAction(Caption, parent());
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty("category", QString::fromLatin1(Category));
    // Without a hint the tool tip is left unset, and Qt then shows the caption instead.
    if (!Hint.isEmpty()) {
        action->setToolTip(Hint);
        action->setStatusTip(Hint);
    }
    // Bind lifts this. An action without a handler is visibly unavailable rather than clickable
    // without effect.
    action->setEnabled(false);
    return action;
}

// Works like Make and also stores a number on the action, by which one handler can serve a whole
// family such as the periods.
QAction *TExplorerActions::MakeTagged(const char *Name, const char *Category, const QString &Caption, int Tag,
                                      const QString &Hint)
{
    QAction *action = Make(Name, Category, Caption, Hint);
    SetTag(action, Tag);
    return action;
}

void TExplorerActions::Bind(QAction *Action, std::function<void()> Handler)
{
    // Each call adds a connection, so binding an action twice runs both handlers. The connection
    // ends with the action, not with the objects the handler uses, so these must live as long as
    // the action can be triggered. The handler must not be empty, since calling an empty
    // std::function throws. The checked state is not passed on; a handler that needs it has to ask
    // the action.
    connect(Action, &QAction::triggered, Action, [Handler = std::move(Handler)] { Handler(); });
    Action->setEnabled(true);
}

QList<QAction *> TExplorerActions::DrawingTools() const
{
    return {actChart_LineTrend,      actChart_GannFan, actChart_FibonacciArcs, actChart_FibonacciRetracements,
            actChart_RaffRegression, actChart_AddText};
}

QList<QAction *> TExplorerActions::BarStyles() const
{
    return {actChart_StockBar, actChart_StockBar2};
}

QList<QAction *> TExplorerActions::Periods() const
{
    // The list is a copy, so appending to it does not put the live action into the group. The
    // result is the nine periods from M1 to MN, then the live one.
    QList<QAction *> list = grpPeriod->actions();
    list.append(actChart_period_Live);
    return list;
}

void TExplorerActions::BuildMenus(QMainWindow *Window)
{
    MainMenu1 = new QMenuBar(Window);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Window->setMenuBar(MainMenu1);

    miFile = MakeMenu(MainMenu1, "N1", QStringLiteral("文件"));
    miFile->addAction(actAccountPwd);
    miFile->addSeparator();
    miFile->addAction(actAccountRefresh);
    miFile->addSeparator();
    miFile->addAction(actSysMessages);
    miFile->addSeparator();
    miFile->addAction(actSysExit);
    MainMenu1->addMenu(miFile);

    miTrade = MakeMenu(MainMenu1, "N5", QStringLiteral("在线交易"));
    miTrade->addAction(actTrade_New);
    miTrade->addAction(actTradePend_New);
    MainMenu1->addMenu(miTrade);

    miFunds = MakeMenu(MainMenu1, "N8", QStringLiteral("资金管理"));
    // This entry is made by the menu itself rather than by Make, so the menu owns it and it has no
    // category. Its name and disabled state are therefore set by hand, here and for the similar
    // entries below.
    miPay2 = miFunds->addAction(QStringLiteral("农行托管"));
    miPay2->setObjectName(QStringLiteral("miPay2"));
    miPay2->setEnabled(false);
    miPay = miFunds->addAction(QStringLiteral("银商转账"));
    miPay->setObjectName(QStringLiteral("miPay"));
    miPay->setEnabled(false);
    MainMenu1->addMenu(miFunds);

    miReports = MakeMenu(MainMenu1, "N11", QStringLiteral("账户报表"));
    miReports->addAction(actAccountRpt3);
    // The entry keeps its place while hidden, so setVisible(true) is enough to show it at the top
    // of the menu.
    actAccountRpt3->setVisible(false);
    miReports->addAction(actAccountRpt1);
    miReports->addAction(actAccountRpt2);
    MainMenu1->addMenu(miReports);

    miTools = MakeMenu(MainMenu1, "N16", QStringLiteral("交易工具"));
    N17 = miTools->addAction(QStringLiteral("计算器"));
    N17->setObjectName(QStringLiteral("N17"));
    N17->setEnabled(false);
    N18 = miTools->addAction(QStringLiteral("记事本"));
    N18->setObjectName(QStringLiteral("N18"));
    N18->setEnabled(false);
    MainMenu1->addMenu(miTools);

    pmgame = MakeMenu(MainMenu1, "pmgame", QStringLiteral("轻松一刻"));
    // Gives the items pmgame1 to pmgame4. In pmgameItems they are counted from 0, so pmgame1 is at
    // index 0.
    for (int i = 1; i <= 4; ++i) {
        QAction *item = pmgame->addAction(QStringLiteral("游戏%1").arg(i));
        item->setObjectName(QStringLiteral("pmgame%1").arg(i));
        item->setEnabled(false);
        pmgameItems.append(item);
    }
    MainMenu1->addMenu(pmgame);
    // Added directly to the menu bar, the action runs on a click instead of opening a menu.
    MainMenu1->addAction(actSysAbout);

    // The two popup menus belong to the window and are not added to the menu bar; they appear only
    // when something opens them at a position.
    pmOrderGrid = MakeMenu(Window, "pmOrderGrid", QString());
    pmOrderGrid->addAction(actTrade_New);
    pmOrderGrid->addAction(actTrade_Close);
    pmOrderGrid->addAction(actTrade_CloseALL);
    pmOrderGrid->addAction(actTrade_StopLimitDel);

    pmRate = MakeMenu(Window, "pmRate", QString());
    pmRate->addAction(actTrade_New);
    pmRate->addAction(actTradePend_New);
    pmRate->addSeparator();
    pmRate->addAction(actChart);
}

void TExplorerActions::BuildToolBars(QMainWindow *Window)
{
    tbAccount = MakeToolBar(Window, "ToolBar1", Qt::ToolButtonTextOnly);
    tbAccount->addAction(actAccountInfo);
    tbAccount->addAction(actAccountRpt1);
    tbAccount->addAction(actTrade_New);

    tbChartTools = MakeToolBar(Window, "ToolBar2", Qt::ToolButtonTextOnly);
    // The shift and grid tools are in the bar but hidden.
    tbChartTools->addAction(actChart_Shift);
    // This hides the action itself, not just its button, while its place in the bar is kept for
    // when it is shown again.
    actChart_Shift->setVisible(false);
    tbChartTools->addAction(actChart_CrossHairs);
    tbChartTools->addAction(actChart_Grid);
    actChart_Grid->setVisible(false);
    tbChartTools->addAction(actChart_Remove);
    tbChartTools->addSeparator();
    tbChartTools->addAction(actChart_Zoomin);
    tbChartTools->addAction(actChart_Zoomout);
    tbChartTools->addSeparator();
    // The bar has its own selection: it mixes drawing tools with the two bar styles and has no
    // button for actChart_RaffRegression, which DrawingTools() does return. A new tool has to be
    // entered in both places.
    for (QAction *a : {actChart_LineTrend, actChart_GannFan, actChart_FibonacciArcs, actChart_FibonacciRetracements,
                       actChart_AddText, actChart_StockBar, actChart_StockBar2})
        tbChartTools->addAction(a);
    tbChartTools->addSeparator();
    tbChartTools->addAction(actChart_Option);

    // The periods and the system tools take a second row: on one row the bars do not fit a
    // window 1024 pixels wide, and a bar too short for its buttons hides them behind its
    // extension arrow.
    Window->addToolBarBreak(Qt::TopToolBarArea);
    tbPeriods = MakeToolBar(Window, "ToolBar3", Qt::ToolButtonTextOnly);
    tbPeriods->addAction(actChart_period_Live);
    // The group returns its actions in the order they were added, so the buttons run from M1 to MN
    // after the live one.
    for (QAction *a : grpPeriod->actions())
        tbPeriods->addAction(a);

    tbSystem = MakeToolBar(Window, "ToolBar4", Qt::ToolButtonTextOnly);
    tbSystem->addAction(actSysAbout);
    tbSystem->addAction(actSysExit);
}
