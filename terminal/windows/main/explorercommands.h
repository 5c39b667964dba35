#pragma once

#include "terminal/windows/main/gamemenu.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TfrmExplorer;
struct TPaymentStep;

// What the main window's commands do: the trade and account actions, the chart tools, bar
// styles and periods, the payment menus, the tools menu ("game.ini", calculator, text editor),
// the list type of the quote area, the history search and the question before the window
// closes. It binds every command of TExplorerActions that has something to do; the others stay
// disabled.
class TExplorerCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExplorerCommands)

public:
    static constexpr int ListWidth = 350; // "产品列表"
    static constexpr int TileWidth = 220; // "产品格子"

    // Where the tools can be named for this installation: section "Tools" of this file in the
    // program folder, keys "Calculator" and "Notepad" (a command line each).
    static constexpr char ToolsIniFile[] = "vlmterm.ini";

    explicit TExplorerCommands(TfrmExplorer &Window);

    // ---- trade ----
    void actTrade_NewExecute();
    void actTrade_New2Execute();
    void actTradePend_NewExecute();
    void actTradePend_New2Execute();
    void actTrade_CloseExecute();
    void actTrade_StopLimitDelExecute();
    void actTrade_CloseALLExecute();
    void actTrade_SellExecute();
    void actTrade_BuyExecute();
    void actChartExecute();

    // ---- account ----
    void actAccountRptExecute(int Report); // 1 statement, 2 activity

    // ---- charts ----
    void SetPeriod(QAction *Action);

    // ---- menus ----
    void miPayClick();
    void miPay2Click();
    // Without the embedded browser the entries that would show the deposit and withdrawal page
    // are disabled (and that is logged): there is nothing to show it in.
    void DisableFundPageEntries();
    void LoadGameMenu();
    void RunGameEntry(int Index);
    void N17Click(); // calculator
    void N18Click(); // text editor
    void cmbProListTypeChange(int Index);
    void AdvGlowButton1Click();
    // True when the window may close (the user said Yes).
    bool FormCloseQuery();

    const QList<TObjGame> &GameList() const { return m_games; }

    // A test may answer the exit question itself.
    std::function<bool(const QString &Question)> AskExit;

private:
    void BindTradeAndAccount();
    void BindCharts();
    void BindMenus();
    void RunPayment(const TPaymentStep &Step, const char *Menu);
    // Opens Address in the browser; when no browser starts, the log and a box say so.
    void OpenAddress(const QString &Address, const char *Menu);
    void FindTools();
    QStringList FindTool(const char *Key, const QStringList &Candidates) const;
    bool Start(const QStringList &Command);

    TfrmExplorer &m_window;
    // The message of an address no browser opened ("%s": the address), looked up with the
    // menus so that a language file holds it before it is ever needed.
    QByteArray m_browserNotStarted;
    QList<TObjGame> m_games;
    QStringList m_calculator;
    QStringList m_notepad;
};
