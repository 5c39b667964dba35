#pragma once

#include "public/framepacer.h"
#include "public/tickrec.h"
#include "terminal/windows/grids/gridevents.h"
#include "terminal/windows/main/explorerdialogs.h"
#include "terminal/windows/main/explorerparts.h"
#include "terminal/windows/main/explorersession.h"
#include "terminal/windows/main/externallauncher.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

struct TTradeResultRec;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TAppDM;
class TExplorerActions;
class TExplorerCommands;
class TProductItem;
class TTickUpdateObserver;
class TZKRateGrid;

// What the main window works with: the data module's records, and the services it calls.
// Standard() gives the real ones; tests replace a service by a recorder.
struct TExplorerEnv
{
    TAppDM *DM = nullptr;
    std::unique_ptr<TExplorerSession> Session;
    std::unique_ptr<TExplorerParts> Parts;
    std::unique_ptr<TExplorerDialogs> Dialogs;
    std::unique_ptr<TExternalLauncher> Launcher;
    QString ProgramFolder; // where "game.ini" and the tools of the tools menu lie
    QString NewsHost;      // the news server ("vlmterm.ini", [News] Host); no news while empty
    // Ends the program (the server ordered the terminal to quit); default: leave the event loop.
    std::function<void()> Terminate;

    static TExplorerEnv Standard(TAppDM &DM);
};

// The terminal's main window, opened after a successful login: the quote board and tiles on the
// left, the charts on the right, the positions, pending orders, history, news and account below,
// the account status line at the bottom, and the menus and tool bars of TExplorerActions.
//
// It ties the data module to every view. The session's pushes reload the grids; each price tick
// reaches the board, the tiles and the charts, and, when it moved a position or pending order,
// the account figures, the grids and the status line; clicks on prices and grids open the order
// dialogs. Two seconds after creation the start timer joins the tick store, connects the price
// feed, sends the start request, opens the first chart and starts the news.
//
// Everything runs on the GUI thread. The window removes its tick observer and its session events
// when it goes, since the data module outlives it.
class TfrmExplorer final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmExplorer)

public:
    static constexpr int IdleTimerMs = 2000;
    static constexpr int DefaultChartPeriod = 30;
    static constexpr int ForceSellMarginPercent = 20; // red status line below "Account_ForceSell" + this
    static constexpr int DefaultForceSell = 70;

    explicit TfrmExplorer(TExplorerEnv Env, QWidget *Parent = nullptr);
    ~TfrmExplorer() override;

    const TExplorerEnv &Env() const { return m_env; }
    TExplorerActions *Actions() const { return m_actions; }
    TExplorerCommands *Commands() const { return m_commands; }

    // ---- the session's events ----
    void TradingCustomerChanged();
    void TradingProductsChanged();
    void TradingBillsChanged();
    void TradingPendingChanged();
    void TradingHistoryChanged();
    void TradingMailArrived();
    // The server ordered the terminal to quit: the program ends without the exit question.
    void WMServerExit();
    void ReLoginFailed(const QByteArray &ErrMsg);
    // The trade line's state in the status line; a re-login failure note goes once it is back.
    void TradingLineStateChanged();
    void LateOrderResult(const TTradeResultRec &Result);
    // A note of the session (a re-login's failure, an earlier order's result) at a bounded width:
    // the account figures beside it keep their room; the whole text is the tool tip.
    void ShowSessionState(const QString &Text);

    // ---- the views' events ----
    void HandleSymbolSelected(QObject *Sender, const QByteArray &Symbol);
    void HandleSymbolTrade(QObject *Sender, const QByteArray &Symbol, TTradeType TradeType);
    void HandleSymbolNewChart(QObject *Sender, const QByteArray &Symbol);
    void HandleBillCloseTrade(QObject *Sender, const QByteArray &BillId);
    void HandleBillStopLimit(QObject *Sender, const QByteArray &BillId, TTradePendType Atptype);
    void HandleBillSelected(QObject *Sender, const QByteArray &BillId, const QByteArray &sType);
    void HandleBillPendView(QObject *Sender, const QByteArray &BillId);
    void HandleChartActive(const QByteArray &Symbol, const QByteArray &ShowSymbol, int Period);
    void HandleShowKLine(QObject *Sender, const QByteArray &Symbol, double Open, double High, double Low, double Close,
                         double Time);
    void HandleTick(const TTickRec &Tick);
    // The product is known and tradable (State 1).
    bool FindTradable(const QByteArray &Symbol) const;
    // An exception that reached the window's handlers: logged, nothing shown.
    void HandleAppException(const std::exception_ptr &Error);

    void UpdateStatusText();
    // UpdateStatusText at once when the line was last laid out a frame ago or more, else once
    // with the next frame.
    void UpdateStatusTextSoon();
    // The caption, the account grid and the status line of the customer record as it is now
    // (pushes are paced to a frame; the record itself already holds the latest push).
    void ShowCustomer();
    void Timer_IdleTimer();
    // The window's caption from the distribution and the customer.
    QString CaptionText() const;

    // The status line of an account (rich text): red when the risk rate R is not 0 and below
    // ForceSell + 20.
    // Template: the text table's "StatusTemplate" (seven "%s"); empty or unfit: the built-in one.
    static QString StatusLineText(const QByteArray &CustId, double Balance, double Equity, double MTMpl, double usblMrg,
                                  double usedMrg, double RiskRate, int ForceSell, const QByteArray &Template = {});
    // The hint of the bar under the cross-hair (rich text); Template as above, key "KLineHint".
    static QString KLineHintText(int Digits, double Open, double High, double Low, double Close, double Time,
                                 const QByteArray &Template = {});
    static const char *const StatusTemplateText;
    static const char *const KLineHintTemplateText;

    // ---- the form ----
    QWidget *pnStatus;
    QLabel *lblCustInfo;
    QToolButton *sButton2;
    QLabel *lblSessionState; // a failed re-login
    QLabel *lblLineState;    // the trade line: connected, reconnecting or disconnected
    QSplitter *splMain;      // upper part / page control
    QSplitter *splTop;       // quote area / charts
    QWidget *pnQuote;
    QComboBox *cmbProListType;
    QStackedWidget *stkQuote;
    QWidget *pnTickGrid;
    QWidget *pnRatePanel;
    QWidget *pnChart;
    QLabel *lblChartKHint;
    QToolButton *btnSell;
    QToolButton *btnBuy;
    QWidget *pnChartArea;
    QTabWidget *sPageControl1;
    QWidget *tbsTrade;
    QWidget *tbsPendTrade;
    QWidget *tbsHist;
    QWidget *tblsNew;
    QWidget *tblAccount;
    QDateEdit *dtHistStartDate;
    QTimeEdit *dtHistStartTime;
    QDateEdit *dtHistEndDate;
    QTimeEdit *dtHistEndTime;
    QPushButton *AdvGlowButton1;
    QTimer Timer_Idle;

    // ---- the views ----
    TZKRateGrid *RateGrid = nullptr;
    std::unique_ptr<TQuoteTilesPart> RatePanel;
    std::unique_ptr<TOrderGridPart> OrderGrid;
    std::unique_ptr<TPendOrderGridPart> PendOrderGrid;
    std::unique_ptr<THistOrderGridPart> HistOrderGrid;
    std::unique_ptr<TAccountGridPart> AccountGrid;
    std::unique_ptr<TNewsPart> NewsGrid;
    std::unique_ptr<TChartManagerPart> ChartMng;
    std::unique_ptr<TBroadcastPart> BroadcastDlg;

    QByteArray SelectedSymbol;
    QByteArray SelectedSymbolName;
    QByteArray SelectedBillId;
    QByteArray SelectedBillType;

    bool TickObserverRegistered() const { return m_observerRegistered; }

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void BuildForm();
    void FormCreate();
    void CreateViews(bool CanTrade);
    void AssignSessionEvents();
    void ClearSessionEvents();
    void RecalcAccount();
    void LoadTradeCaptions();
    void SetTradeButtons(int Digits, double Bid, double Ask);
    // Runs a handler; an exception is logged by HandleAppException and goes no further.
    template <class F> void Guarded(F &&Handler);

    TExplorerEnv m_env;
    TExplorerActions *m_actions = nullptr;
    TExplorerCommands *m_commands = nullptr;
    std::unique_ptr<TTickUpdateObserver> m_tickObserver;
    bool m_observerRegistered = false;
    bool m_serverExit = false;

    QString m_sellCaption;
    QString m_buyCaption;
    bool m_captionsLoaded = false;
    QByteArray m_statusTemplate; // GBK, from the text table at the first status line
    QByteArray m_kLineTemplate;  // GBK, from the text table at the first bar hint
    QString m_statusText;
    // The status line is laid out, and a pushed customer record shown, at most once per frame:
    // a stream of ticks or pushes must not take the window's time from the user.
    std::unique_ptr<TFramePacer> m_statusPacer;
    std::unique_ptr<TFramePacer> m_customerPacer;
    QString m_sellText;
    QString m_buyText;
};
