// The main window's actions as a table: caption, hint, category, tag, shortcut, check state and
// visibility of each, the order of every menu and tool bar, and the chart command's exceptions.
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/exploreractions.h"
#include "tests/terminal/windows/main/explorerfixture.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace vlmtest;
using namespace Qt::StringLiterals;

namespace {

// Checks the main window's actions against tables of expected values. The first two tests build
// the actions alone on a bare QMainWindow and find every action, menu and bar by object name. One
// compares the properties of each action with its row in kActions. The other turns menus and bars
// into lists of names through Entries, so that order, separators and hidden entries are settled by
// a single list comparison. The last test opens the whole window through the fixture, selects a
// board row, triggers the chart command and reads the recorded calls from the journal.
struct ActionRow
{
    const char *name;
    const char *category;
    QString caption;
    QString hint; // empty: none
    // Carries a number the commands need as well as a label: for the period rows it is the length
    // in minutes, so H4 has 4 * 60 = 240, D1 has 24 * 60 = 1440 and W1 has 7 * 1440 = 10080.
    int tag;
    // An empty sequence demands that the action has no shortcut at all.
    QKeySequence shortcut;
    // The state straight after construction. Three rows are true: actViewTerminal,
    // actChart_StockBar and actChart_period_M30.
    bool checked;
};

// Tag 0 where the design gives none.
const ActionRow kActions[] = {
    {"actAccountInfo", "Account", u"账户信息"_s, u"账户信息"_s, 0, {}, false},
    {"actTrade_New", "Trade", u"市价订单"_s, u"新建订单"_s, 0, {}, false},
    {"actTrade_New2", "Trade", u"市价订单"_s, u"新订单"_s, 0, {}, false},
    {"accTrade_OrderSumm", "Trade", u"产品小结"_s, u"产品小结"_s, 0, {}, false},
    {"actAccountPwd", "Account", u"设置密码"_s, u"设置密码"_s, 0, {}, false},
    {"actAccountFundInOut", "Account", u"出入金申请"_s, {}, 0, {}, false},
    {"actAccountApply", "Account", u"其他申请"_s, {}, 0, {}, false},
    {"actAccountRpt1", "Account", u"客户报表"_s, u"客户报表"_s, 0, {}, false},
    {"actAccountRpt2", "Account", u"活动报表"_s, u"活动报表"_s, 0, {}, false},
    {"actAccountRefresh", "Account", u"账户刷新"_s, u"账户刷新"_s, 0, {}, false},
    {"actSysExit", "Account", u"退出系统"_s, u"退出系统"_s, 0, {}, false},
    {"actViewStatus", "View", u"状态栏"_s, u"显示/隐藏状态栏"_s, 0, {}, false},
    {"actViewMarket", "View", u"市场报价"_s, u"显示/隐藏市场报价"_s, 0, {}, false},
    {"actViewTerminal", "View", u"交易终端"_s, u"显示/隐藏交易终端"_s, 0, {}, true},
    {"actTrade_CloseALL", "Trade", u"平仓所有"_s, u"平仓所有"_s, 0, {}, false},
    {"actTrade_Close", "Trade", u"平仓"_s, u"平仓"_s, 0, {}, false},
    {"actTrade_StopLimitDel", "Trade", u"修改或删除订单"_s, u"修改或删除订单"_s, 0, {}, false},
    {"actSysMessages", "Account", u"系统信息"_s, {}, 0, {}, false},
    {"actSysAbout", "Account", u"关于平台"_s, u"关于平台"_s, 0, {}, false},
    {"actTradePend_New", "Trade", u"委托订单"_s, {}, 0, {}, false},
    {"actTradePend_New2", "Trade", u"委托订单"_s, {}, 0, {}, false},
    {"actTrade_Sell", "Trade", {}, {}, 0, {}, false},
    {"actTrade_Buy", "Trade", {}, {}, 0, {}, false},
    {"actChart", "Trade", u"图表"_s, {}, 0, {}, false},
    {"actAccountRpt3", "Account", u"账户红利"_s, {}, 0, {}, false},
    {"actChart_CrossHairs", "Chart", u"十字线"_s, {}, 0, {}, false},
    {"actChart_Remove", "Chart", u"删除"_s, {}, 0, {}, false},
    {"actChart_Zoomin", "Chart", u"放大"_s, {}, 0, QKeySequence(Qt::Key_Up), false},
    {"actChart_Zoomout", "Chart", u"缩小"_s, {}, 0, QKeySequence(Qt::Key_Down), false},
    {"actChart_LineTrend", "Chart", u"趋势线"_s, {}, 2, {}, false},
    {"actChart_GannFan", "Chart", u"江恩角度线"_s, {}, 20, {}, false},
    {"actChart_FibonacciArcs", "Chart", u"圆弧"_s, {}, 7, {}, false},
    {"actChart_FibonacciRetracements", "Chart", u"百分比线"_s, {}, 11, {}, false},
    {"actChart_RaffRegression", "Chart", u"费波拉契线"_s, {}, 17, {}, false},
    {"actChart_AddText", "Chart", u"文字"_s, {}, 24, {}, false},
    {"actChart_StockBar", "Chart", u"蜡烛图"_s, {}, 0, {}, true},
    {"actChart_StockBar2", "Chart", u"竹节图"_s, {}, 1, {}, false},
    // The design shows the action's own name here; it has a caption of its own.
    {"actChart_Option", "Chart", u"指标设置"_s, {}, 0, {}, false},
    {"actChart_period_M1", "Chart", u"M1"_s, u"1分钟线"_s, 1, {}, false},
    {"actChart_period_M5", "Chart", u"M5"_s, u"5分钟线"_s, 5, {}, false},
    {"actChart_period_M15", "Chart", u"M15"_s, u"15分钟线"_s, 15, {}, false},
    {"actChart_period_M30", "Chart", u"M30"_s, u"30分钟线"_s, 30, {}, true},
    {"actChart_period_H1", "Chart", u"H1"_s, u"1小时线"_s, 60, {}, false},
    {"actChart_period_H4", "Chart", u"H4"_s, u"4小时线"_s, 240, {}, false},
    {"actChart_period_D1", "Chart", u"D1"_s, u"1日线"_s, 1440, {}, false},
    {"actChart_period_W1", "Chart", u"W1"_s, u"1星期线"_s, 10080, {}, false},
    {"actChart_period_MN", "Chart", u"MN"_s, u"1月线"_s, 43200, {}, false},
    {"actChart_period_Live", "Chart", u"实时"_s, {}, 0, {}, false},
    {"actChart_Shift", "Chart", u"缩进"_s, {}, 0, {}, false},
    {"actChart_Grid", "Chart", u"表格"_s, {}, 0, {}, false},
    {"actChart_Right", "Chart", {}, {}, 0, QKeySequence(Qt::Key_Right), false},
    {"actChart_Left", "Chart", {}, {}, 0, QKeySequence(Qt::Key_Left), false},
    {"actChart_Reset", "Chart", u"恢复默认图表布局"_s, {}, 0, {}, false},
};

// The entries of a menu or bar: action names, "-" for a separator, a hidden entry in brackets.
QStringList Entries(const QList<QAction *> &Actions)
{
    QStringList out;
    for (const QAction *a : Actions) {
        // A submenu is listed by the name of its QMenu, not of the action that opens it, so the
        // menu bar reads "N1", "N5" and so on, the same names the menus are looked up by.
        QString name = a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName();
        // An action's visibility is its own setting and does not depend on the window being on
        // screen, so this works on a window that was never shown. A hidden actAccountRpt3 comes
        // out as "[actAccountRpt3]" and keeps its place in the list.
        if (!a->isSeparator() && !a->isVisible())
            name = '[' + name + ']';
        out << name;
    }
    return out;
}

TEST(ExplorerActionTable, EveryActionAsDesigned)
{
    // Declared before the actions, so that it is destroyed after them.
    QMainWindow window;
    TExplorerActions actions(&window);
    QList<QAction *> all = window.findChildren<QAction *>();
    for (const ActionRow &row : kActions) {
        // Puts the action's name into every failure message of this pass, which the bare
        // comparisons below would not give.
        SCOPED_TRACE(row.name);
        auto *a = window.findChild<QAction *>(QString::fromLatin1(row.name));
        // Ends the test at the first name not found, because the lines below use the pointer.
        ASSERT_NE(a, nullptr);
        all.removeAll(a);
        EXPECT_EQ(a->text(), row.caption);
        EXPECT_EQ(a->toolTip(), row.hint.isEmpty() ? a->text() : row.hint); // Qt's tool tip falls back to the text
        // The status tip has no fallback to the text: actChart has a caption and no hint, so its
        // tool tip is the caption while its status tip must be empty.
        EXPECT_EQ(a->statusTip(), row.hint);
        EXPECT_EQ(a->property("category").toString(), QLatin1String(row.category));
        EXPECT_EQ(TagOf(a), row.tag);
        EXPECT_EQ(a->shortcut(), row.shortcut);
        // isChecked() is also false for an action that cannot be checked, so a false in the table
        // does not tell the two apart.
        EXPECT_EQ(a->isChecked(), row.checked);
    }
}

TEST(ExplorerActionTable, MenusAndToolBarsHoldTheirActionsInOrder)
{
    QMainWindow window;
    TExplorerActions actions(&window);
    // A menu that does not exist gives the list {"missing"}, which matches no expected list, so
    // the comparison fails with a readable message instead of using a null pointer.
    auto menu = [&](const char *Name) {
        auto *m = window.findChild<QMenu *>(QString::fromLatin1(Name));
        return m ? Entries(m->actions()) : QStringList{"missing"};
    };
    auto bar = [&](const char *Name) {
        auto *b = window.findChild<QToolBar *>(QString::fromLatin1(Name));
        return b ? Entries(b->actions()) : QStringList{"missing"};
    };
    // The last entry is a plain action placed directly in the menu bar; the six before it are
    // submenus.
    EXPECT_EQ(Entries(window.menuBar()->actions()),
              QStringList({"N1", "N5", "N8", "N11", "N16", "pmgame", "actSysAbout"}));
    const struct
    {
        const char *name;
        QString caption;
        // Written in the notation of Entries: "-" for a separator, brackets for a hidden entry.
        QStringList entries;
    } menus[] = {
        {"N1", u"文件"_s, {"actAccountPwd", "-", "actAccountRefresh", "-", "actSysMessages", "-", "actSysExit"}},
        {"N5", u"在线交易"_s, {"actTrade_New", "actTradePend_New"}},
        {"N8", u"资金管理"_s, {"miPay2", "miPay"}},
        {"N11", u"账户报表"_s, {"[actAccountRpt3]", "actAccountRpt1", "actAccountRpt2"}},
        {"N16", u"交易工具"_s, {"N17", "N18"}},
        {"pmgame", u"轻松一刻"_s, {"pmgame1", "pmgame2", "pmgame3", "pmgame4"}},
        {"pmOrderGrid", {}, {"actTrade_New", "actTrade_Close", "actTrade_CloseALL", "actTrade_StopLimitDel"}},
        {"pmRate", {}, {"actTrade_New", "actTradePend_New", "-", "actChart"}},
    };
    for (const auto &m : menus) {
        EXPECT_EQ(menu(m.name), m.entries) << m.name;
        // Absence was already reported by the comparison above; the check only keeps the title
        // from being read through a null pointer.
        if (auto *found = window.findChild<QMenu *>(QString::fromLatin1(m.name))) {
            EXPECT_EQ(found->title(), m.caption) << m.name;
        }
    }
    // Captions of entries that have no row in kActions. Those of the pmgame items are the ones set
    // at construction, before any game.ini gives them other names.
    const struct
    {
        const char *name;
        QString caption;
    } items[] = {{"miPay2", u"农行托管"_s}, {"miPay", u"银商转账"_s}, {"N17", u"计算器"_s},
                 {"N18", u"记事本"_s},      {"pmgame1", u"游戏1"_s},  {"pmgame4", u"游戏4"_s}};
    for (const auto &i : items)
        EXPECT_EQ(window.findChild<QAction *>(QString::fromLatin1(i.name))->text(), i.caption) << i.name;

    EXPECT_EQ(bar("ToolBar1"), QStringList({"actAccountInfo", "actAccountRpt1", "actTrade_New"}));
    // Hidden buttons are part of the expected order. actChart_RaffRegression has a row in kActions
    // but no place in this bar.
    EXPECT_EQ(bar("ToolBar2"),
              QStringList({"[actChart_Shift]", "actChart_CrossHairs", "[actChart_Grid]", "actChart_Remove", "-",
                           "actChart_Zoomin", "actChart_Zoomout", "-", "actChart_LineTrend", "actChart_GannFan",
                           "actChart_FibonacciArcs", "actChart_FibonacciRetracements", "actChart_AddText",
                           "actChart_StockBar", "actChart_StockBar2", "-", "actChart_Option"}));
    EXPECT_EQ(bar("ToolBar3"),
              QStringList({"actChart_period_Live", "actChart_period_M1", "actChart_period_M5", "actChart_period_M15",
                           "actChart_period_M30", "actChart_period_H1", "actChart_period_H4", "actChart_period_D1",
                           "actChart_period_W1", "actChart_period_MN"}));
    EXPECT_EQ(bar("ToolBar4"), QStringList({"actSysAbout", "actSysExit"}));
    for (const char *name : {"ToolBar1", "ToolBar2", "ToolBar3", "ToolBar4"})
        EXPECT_EQ(window.findChild<QToolBar *>(QString::fromLatin1(name))->toolButtonStyle(), Qt::ToolButtonTextOnly)
            << name;

    // One radio group of the nine periods; the live line outside it; the two bar styles.
    QStringList periods;
    for (QAction *a : actions.grpPeriod->actions())
        periods << a->objectName();
    // mid(1) drops actChart_period_Live, the first entry of the bar; the remaining nine must be in
    // the group in the same order as on the bar.
    EXPECT_EQ(periods, bar("ToolBar3").mid(1));
    EXPECT_EQ(Entries(actions.grpBarStyle->actions()), QStringList({"actChart_StockBar", "actChart_StockBar2"}));
    EXPECT_EQ(actions.actChart_period_Live->actionGroup(), nullptr);
}

using ChartCommand = ExplorerFixture;

TEST_F(ChartCommand, OpensTheBoardsSymbolButNeverTheIndexOrTheYuan)
{
    // The products must exist before the window opens with its board. USDXY begins with the whole
    // of USDX, so a command that compared only the start of the symbol would wrongly refuse it.
    AddProduct("USDX", "Dollar index", 3, 104.000, 104.020, 1);
    AddProduct("USDCNY", "Yuan", 4, 7.1000, 7.1020, 1);
    AddProduct("USDXY", "Not the index", 4, 1.0000, 1.0020, 1);
    open();
    const struct
    {
        const char *symbol;
        // An empty list means that no chart may be opened. The 30 at the end of the others equals
        // the tag of actChart_period_M30, the period checked at the start.
        QStringList charts;
    } cases[] = {
        {"USDX", {}},
        {"USDCNY", {}},
        {"USDXY", {"chart.OpenChart USDXY 30"}},
        {"EURUSD", {"chart.OpenChart EURUSD 30"}},
    };
    for (const auto &c : cases) {
        window->RateGrid->DataRowSelected(window->RateGrid->IndexOfSymbol(c.symbol));
        // Cleared after the selection, so that calls caused by choosing the row are not counted as
        // the command's.
        journal.clear();
        window->Actions()->actChart->trigger();
        EXPECT_EQ(journal.filter(QStringLiteral("chart.OpenChart")), c.charts) << c.symbol;
    }
}

} // namespace
