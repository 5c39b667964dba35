#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

// The commands of the main window: the two action lists (trade and account commands; chart
// tools, bar styles and periods), the main menu, the pop-up menus of the positions grid and the
// quote board, and the four tool bars. This class only builds them; the window binds what each
// command does. An action without a handler stays disabled.
//
//     TExplorerActions *a = new TExplorerActions(window);
//     a->Bind(a->actAccountRefresh, [window] { window->RefreshAccount(); });
//
// Every action and menu item carries its design name as object name, its design category as the
// property "category" and, where it has one, its tag (SetTag), so the text table translates the
// captions and handlers can read the tags.
class TExplorerActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExplorerActions)

public:
    explicit TExplorerActions(QMainWindow *Window);

    // Connects Handler to the action's trigger (in the action's context) and enables it.
    void Bind(QAction *Action, std::function<void()> Handler);

    // ---- first list ----
    QAction *actAccountInfo;
    QAction *actTrade_New;
    QAction *actTrade_New2;
    QAction *accTrade_OrderSumm;
    QAction *actAccountPwd;
    QAction *actAccountFundInOut;
    QAction *actAccountApply;
    QAction *actAccountRpt1;
    QAction *actAccountRpt2;
    QAction *actAccountRefresh;
    QAction *actSysExit;
    QAction *actViewStatus;
    QAction *actViewMarket;
    QAction *actViewTerminal;
    QAction *actTrade_CloseALL;
    QAction *actTrade_Close;
    QAction *actTrade_StopLimitDel;
    QAction *actSysMessages;
    QAction *actSysAbout;
    QAction *actTradePend_New;
    QAction *actTradePend_New2;
    QAction *actTrade_Sell;
    QAction *actTrade_Buy;
    QAction *actChart;
    QAction *actAccountRpt3;

    // ---- second list ----
    QAction *actChart_CrossHairs;
    QAction *actChart_Remove;
    QAction *actChart_Zoomin;
    QAction *actChart_Zoomout;
    QAction *actChart_LineTrend;
    QAction *actChart_GannFan;
    QAction *actChart_FibonacciArcs;
    QAction *actChart_FibonacciRetracements;
    QAction *actChart_RaffRegression;
    QAction *actChart_AddText;
    QAction *actChart_StockBar;
    QAction *actChart_StockBar2;
    QAction *actChart_Option;
    QAction *actChart_period_M1;
    QAction *actChart_period_M5;
    QAction *actChart_period_M15;
    QAction *actChart_period_M30;
    QAction *actChart_period_H1;
    QAction *actChart_period_H4;
    QAction *actChart_period_D1;
    QAction *actChart_period_W1;
    QAction *actChart_period_MN;
    QAction *actChart_period_Live;
    QAction *actChart_Shift;
    QAction *actChart_Grid;
    QAction *actChart_Right;
    QAction *actChart_Left;
    QAction *actChart_Reset;

    QActionGroup *grpBarStyle; // actChart_StockBar, actChart_StockBar2
    QActionGroup *grpPeriod;   // M1 ... MN (the live line is outside)

    // The drawing tools, the bar styles and the periods, each with its tag.
    QList<QAction *> DrawingTools() const;
    QList<QAction *> BarStyles() const;
    QList<QAction *> Periods() const; // M1 ... MN, then the live line

    // ---- menus ----
    QMenuBar *MainMenu1;
    QMenu *miFile;
    QMenu *miTrade;
    QMenu *miFunds;
    QAction *miPay2; // "农行托管"
    QAction *miPay;  // "银商转账"
    QMenu *miReports;
    QMenu *miTools;
    QAction *N17; // "计算器"
    QAction *N18; // "记事本"
    QMenu *pmgame;
    QList<QAction *> pmgameItems; // pmgame1 ... pmgame4
    QMenu *pmOrderGrid;
    QMenu *pmRate;

    // ---- tool bars ----
    QToolBar *tbAccount;
    QToolBar *tbChartTools;
    QToolBar *tbPeriods;
    QToolBar *tbSystem;

private:
    QAction *Make(const char *Name, const char *Category, const QString &Caption, const QString &Hint = {});
    QAction *MakeTagged(const char *Name, const char *Category, const QString &Caption, int Tag,
                        const QString &Hint = {});
    void BuildMenus(QMainWindow *Window);
    void BuildToolBars(QMainWindow *Window);
};
