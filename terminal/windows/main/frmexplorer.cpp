/*
 * Runs the terminal's main window: it builds the panels and actions, fills them with parts from
 * the environment and keeps prices, lists and account figures current. The constructor builds the
 * form, then the views, then hooks up the trading session; a one-shot timer started at the end
 * opens the price feed and the first chart. From then on ticks arrive through the tick observer
 * and pushes through the session's callbacks and signals, with their handlers run inside Guarded.
 * Changes to the status line and customer view go through pacers. The destructor cuts these routes
 * before the parts and widgets go.
 */
#include "terminal/windows/main/frmexplorer.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/numeric.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/records/traderesultrec.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/elidedtext.h"
#include "terminal/windows/base/vlmapplication.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/exploreractions.h"
#include "terminal/windows/main/explorercommands.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/orders/orderrules.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

// The most the status line gives the result of an earlier order, in pixels.
constexpr int SessionStateWidth = 260;

// The status line's text for the result of an earlier order that went through (Done) or not.
QByteArray LateResultText(TSYSResources &Res, bool Done, const TextArgs &Args)
{
    // The text for a finished order takes two arguments, order number and price; the refused one
    // takes a single argument, the reason. Callers must keep to these counts, as
    // AssignSessionEvents does with its empty strings.
    if (Done)
        return Res.FormatResource({}, "EarlierOrderDone",
                                  ToGbk(QStringLiteral("早先的订单已成交或完成: #%s 于价位 %s")), Args);
    return Res.FormatResource({}, "EarlierOrderRefused", ToGbk(QStringLiteral("早先的订单未成功: %s")), Args);
}

} // namespace

namespace {

// A named container with a vertical layout and no margins. BuildForm casts the layout of such a
// panel back to QVBoxLayout to give the chart area its stretch, so another layout type here would
// make that cast wrong.
QWidget *Panel(QWidget *Parent, const char *Name)
{
    auto *panel = new QWidget(Parent);
    panel->setObjectName(QString::fromLatin1(Name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// A part's widget fills its panel.
void Fill(QWidget *Panel, QWidget *Content)
{
    // A part without a widget leaves its panel empty. Adding to the layout also makes the panel
    // the widget's parent.
    if (Content && Panel->layout())
        Panel->layout()->addWidget(Content);
}

// The tick's symbol (its 8 bytes, up to a NUL) equals Symbol without regard to case; no copy.
bool SameTickSymbol(const TTickRec &Tick, const QByteArray &Symbol)
{
    // The length is bounded by the field because a symbol that uses all 8 bytes has no NUL after
    // it; plain strlen would read past the record.
    const qsizetype len = qsizetype(::strnlen(Tick.Symbol, sizeof Tick.Symbol));
    // Equal lengths are required first, so a tick for EUR does not match EURUSD. An empty symbol
    // never matches, so while the active chart has no symbol, as on the empty start tab, no tick
    // changes the trade buttons.
    return len == Symbol.size() && len > 0 && qstrnicmp(Tick.Symbol, Symbol.constData(), size_t(len)) == 0;
}

} // namespace

TExplorerEnv TExplorerEnv::Standard(TAppDM &DM)
{
    // The session and the dialogs keep references to DM and the window keeps the pointer, so the
    // data module must live longer than the environment and the window that takes it over.
    TExplorerEnv env;
    env.DM = &DM;
    env.Session = TExplorerSession::Standard(DM);
    env.Parts = TExplorerParts::Standard();
    env.Dialogs = TExplorerDialogs::Standard(DM);
    env.Launcher = TExternalLauncher::Standard();
    env.ProgramFolder = DM.Folder();
    env.NewsHost = ReadNewsHost(DM.Folder());
    // Asks the event loop to end with code 0 and returns, so code after the call still runs. As it
    // is a plain function member, whoever builds the environment can put another way of ending in
    // its place.
    env.Terminate = [] { QCoreApplication::exit(0); };
    return env;
}

// Runs a handler and sends whatever it throws to the log. Callbacks of this window go through it
// because an exception must not travel up into Qt's signal delivery or into the data module that
// called; the rest of the failed handler is simply skipped.
template <class F> void TfrmExplorer::Guarded(F &&Handler)
{
    try {
        Handler();
    } catch (...) {
        HandleAppException(std::current_exception());
    }
}

TfrmExplorer::TfrmExplorer(TExplorerEnv Env, QWidget *Parent) : QMainWindow(Parent), m_env(std::move(Env))
{
    // Checked in debug builds only. In a release build a missing piece shows up as a null pointer
    // in FormCreate, since the code there uses these members without testing them.
    Q_ASSERT(m_env.DM && m_env.Session && m_env.Parts && m_env.Dialogs && m_env.Launcher);
    // The order is fixed: FormCreate uses the widgets, actions, timer and pacers that BuildForm
    // makes.
    BuildForm();
    FormCreate();
}

TfrmExplorer::~TfrmExplorer()
{
    // Pending work stops first, so that neither the start-up timer nor a requested repaint can run
    // a method that uses parts about to be released.
    Timer_Idle.stop();
    m_statusPacer->Cancel();
    m_customerPacer->Cancel();
    // The data module lives on and its shutdown may still deliver a tick or a push: nothing of
    // this window may be reached from it any more.
    if (m_observerRegistered)
        m_env.Session->RemoveTickObserver(m_tickObserver.get());
    m_observerRegistered = false;
    // Only the plain callbacks have to be cleared by hand. The signal connections were made with
    // this window as their context, and QObject cuts those itself when it is destroyed.
    ClearSessionEvents();
    if (m_tickObserver)
        m_tickObserver->OnTick = nullptr;
    // The parts go before the widgets they hold.
    BroadcastDlg.reset();
    ChartMng.reset();
    NewsGrid.reset();
    AccountGrid.reset();
    HistOrderGrid.reset();
    PendOrderGrid.reset();
    OrderGrid.reset();
    RatePanel.reset();
}

void TfrmExplorer::BuildForm()
{
    setObjectName(QStringLiteral("frmExplorer"));
    resize(979, 563);
    // Made before the widgets, because the buttons below take their default actions from it and
    // the chart panel takes its shortcuts.
    m_actions = new TExplorerActions(this);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnMain"));
    auto *mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    splMain = new QSplitter(Qt::Vertical, central);
    splMain->setObjectName(QStringLiteral("splMain"));
    splTop = new QSplitter(Qt::Horizontal, splMain);
    splTop->setObjectName(QStringLiteral("splTop"));

    // Quote area: the list type over the board and the tiles.
    pnQuote = Panel(splTop, "pnQuote");
    cmbProListType = new QComboBox(pnQuote);
    cmbProListType->setObjectName(QStringLiteral("cmbProListType"));
    cmbProListType->addItems({QStringLiteral("产品列表"), QStringLiteral("产品格子")});
    cmbProListType->setCurrentIndex(0);
    pnQuote->layout()->addWidget(cmbProListType);
    stkQuote = new QStackedWidget(pnQuote);
    stkQuote->setObjectName(QStringLiteral("stkQuote"));
    pnTickGrid = Panel(stkQuote, "pnTickGrid");
    pnRatePanel = Panel(stkQuote, "pnRatePanel");
    stkQuote->addWidget(pnTickGrid);
    stkQuote->addWidget(pnRatePanel);
    pnQuote->layout()->addWidget(stkQuote);

    // Chart area: the bar hint and the two trade buttons over the charts.
    pnChart = Panel(splTop, "pnChart");
    auto *chartBar = new QWidget(pnChart);
    chartBar->setObjectName(QStringLiteral("pnChartTop"));
    auto *chartBarLayout = new QHBoxLayout(chartBar);
    chartBarLayout->setContentsMargins(2, 1, 2, 1);
    lblChartKHint = new QLabel(chartBar);
    lblChartKHint->setObjectName(QStringLiteral("lblChartKHint"));
    // The bar hint contains bold tags and non-breaking spaces, so it has to be read as rich text.
    lblChartKHint->setTextFormat(Qt::RichText);
    btnSell = new QToolButton(chartBar);
    btnSell->setObjectName(QStringLiteral("btnSell"));
    // With a default action the button follows the action's text and enabled state.
    // SetTradeButtons and the trade rights therefore change only the action, and a text set on the
    // button itself would be overwritten by the next change of the action.
    btnSell->setDefaultAction(m_actions->actTrade_Sell);
    btnSell->setStyleSheet(QStringLiteral("QToolButton{background:#008000;color:#FFFFFF;font-weight:bold;"
                                          "padding:2px 10px;border:1px solid #004000;}"));
    btnBuy = new QToolButton(chartBar);
    btnBuy->setObjectName(QStringLiteral("btnBuy"));
    btnBuy->setDefaultAction(m_actions->actTrade_Buy);
    btnBuy->setStyleSheet(QStringLiteral("QToolButton{background:#FF0000;color:#FFFFFF;font-weight:bold;"
                                         "padding:2px 10px;border:1px solid #800000;}"));
    chartBarLayout->addWidget(lblChartKHint, 1);
    chartBarLayout->addWidget(btnSell);
    chartBarLayout->addWidget(btnBuy);
    chartBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pnChart->layout()->addWidget(chartBar);
    pnChartArea = Panel(pnChart, "pnChartArea");
    // Stretch 1 gives the charts all the height that is left, while the bar above keeps its own
    // because its vertical policy is fixed.
    static_cast<QVBoxLayout *>(pnChart->layout())->addWidget(pnChartArea, 1);
    // The chart shortcuts (arrows) act only while the chart area has the focus, so the grids keep
    // their arrow keys.
    for (QAction *a : {m_actions->actChart_Zoomin, m_actions->actChart_Zoomout, m_actions->actChart_Left,
                       m_actions->actChart_Right}) {
        // The shortcut works while the focus is on the widget the action was added to or on one of
        // its children, so adding the action to pnChart in the next line is what defines the area.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        pnChart->addAction(a);
    }
    splTop->addWidget(pnQuote);
    splTop->addWidget(pnChart);
    splTop->setStretchFactor(1, 1);
    // 400 and 579 add up to the 979 pixels the window was given above. When the window is widened,
    // the stretch factor set on the chart side lets the charts take the extra width and the quote
    // list keeps its own.
    splTop->setSizes({400, 579});

    // Lower part: positions, pending orders, history, news, account; tabs at the bottom.
    sPageControl1 = new QTabWidget(splMain);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setTabPosition(QTabWidget::South);
    tbsTrade = Panel(sPageControl1, "tbsTrade");
    tbsPendTrade = Panel(sPageControl1, "tbsPendTrade");
    tbsHist = Panel(sPageControl1, "tbsHist");
    tblsNew = Panel(sPageControl1, "tblsNew");
    tblAccount = Panel(sPageControl1, "tblAccount");
    sPageControl1->addTab(tbsTrade, QStringLiteral("持仓订单"));
    sPageControl1->addTab(tbsPendTrade, QStringLiteral("委托订单"));
    sPageControl1->addTab(tbsHist, QStringLiteral("交易记录"));
    sPageControl1->addTab(tblsNew, QStringLiteral("市场新闻"));
    sPageControl1->addTab(tblAccount, QStringLiteral("账户信息"));
    sPageControl1->setCurrentIndex(0);

    auto *histBar = new QWidget(tbsHist);
    histBar->setObjectName(QStringLiteral("pnHistTop"));
    auto *histLayout = new QHBoxLayout(histBar);
    histLayout->setContentsMargins(2, 1, 2, 1);
    dtHistStartDate = new QDateEdit(histBar);
    dtHistStartDate->setObjectName(QStringLiteral("dtHistStartDate"));
    // Together with the end time of 23:59:59 and today's date, which FormCreate puts into both
    // date fields, the first search range covers the whole current day.
    dtHistStartTime = new QTimeEdit(QTime(0, 0, 0), histBar);
    dtHistStartTime->setObjectName(QStringLiteral("dtHistStartTime"));
    dtHistEndDate = new QDateEdit(histBar);
    dtHistEndDate->setObjectName(QStringLiteral("dtHistEndDate"));
    dtHistEndTime = new QTimeEdit(QTime(23, 59, 59), histBar);
    dtHistEndTime->setObjectName(QStringLiteral("dtHistEndTime"));
    for (QDateEdit *d : {dtHistStartDate, dtHistEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit *t : {dtHistStartTime, dtHistEndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AdvGlowButton1 = new QPushButton(QStringLiteral("检索"), histBar);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    for (QWidget *w : std::initializer_list<QWidget *>{dtHistStartDate, dtHistStartTime, dtHistEndDate, dtHistEndTime,
                                                       AdvGlowButton1})
        histLayout->addWidget(w);
    histLayout->addStretch(1);
    tbsHist->layout()->addWidget(histBar);

    splMain->addWidget(splTop);
    splMain->addWidget(sPageControl1);
    splMain->setStretchFactor(0, 3);
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({390, 170});
    mainLayout->addWidget(splMain, 1);

    // Status panel: the account line and the refresh button.
    pnStatus = new QWidget(central);
    pnStatus->setObjectName(QStringLiteral("pnStatus"));
    pnStatus->setFixedHeight(22);
    auto *statusLayout = new QHBoxLayout(pnStatus);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->setSpacing(5);
    lblCustInfo = new QLabel(pnStatus);
    lblCustInfo->setObjectName(QStringLiteral("lblCustInfo"));
    lblCustInfo->setTextFormat(Qt::RichText);
    // The line changes with the prices: its width is the panel's, so that a new text repaints
    // the label only and never lays out the window again.
    lblCustInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    sButton2 = new QToolButton(pnStatus);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    sButton2->setDefaultAction(m_actions->actAccountRefresh);
    lblSessionState = new QLabel(pnStatus);
    lblSessionState->setObjectName(QStringLiteral("lblSessionState"));
    lblSessionState->setTextFormat(Qt::PlainText); // a re-login's error text, from the server or the text table
    lblSessionState->setStyleSheet(QStringLiteral("color:#FF0000;"));
    lblLineState = new QLabel(pnStatus);
    lblLineState->setObjectName(QStringLiteral("lblLineState"));
    lblLineState->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(lblCustInfo, 1);
    statusLayout->addWidget(lblSessionState);
    statusLayout->addWidget(lblLineState);
    statusLayout->addWidget(sButton2);
    mainLayout->addWidget(pnStatus);

    setCentralWidget(central);

    // Start-up work waits for this one shot, so it begins once the event loop is running and not
    // inside the constructor.
    Timer_Idle.setSingleShot(true);
    Timer_Idle.setInterval(IdleTimerMs);
    connect(&Timer_Idle, &QTimer::timeout, this, [this] { Guarded([this] { Timer_IdleTimer(); }); });
    // Ticks and pushes ask the pacer for an update instead of doing it on the spot; the pacer
    // calls back later. The destructor cancels both pacers because these lambdas hold the bare
    // window pointer.
    m_statusPacer = std::make_unique<TFramePacer>([this] { Guarded([this] { UpdateStatusText(); }); });
    m_customerPacer = std::make_unique<TFramePacer>([this] { Guarded([this] { ShowCustomer(); }); });
}

void TfrmExplorer::FormCreate()
{
    TAppDM &dm = *m_env.DM;
    TCustomerItem &customer = dm.Customer();
    // Only the value 1 connects the trade events in CreateViews; the commands themselves are
    // switched off separately further down, for the value 0.
    const bool canTrade = customer.bCanTrade == 1;

    // Exceptions in the handlers of this window are logged and go no further (Guarded); the
    // application's own catch logs whatever else reaches the event loop.
    if (auto *app = qobject_cast<TVlmApplication *>(QCoreApplication::instance()))
        app->SetMainWindowCreated(true);

    dtHistStartDate->setDate(QDate::currentDate());
    dtHistEndDate->setDate(QDate::currentDate());
    if (dm.Distribution().TradeHost5B.isEmpty())
        m_actions->miPay2->setVisible(false);
    TCaptionAdapter::Apply(dm.Resources(), this);
    // The list type's items and the actions' hints are texts of this form, under keys of their
    // own ("<action>.Hint": the tool tip and the status line's help).
    const QByteArray form = ToGbk(objectName());
    for (QAction *a : findChildren<QAction *>()) {
        // The name is needed to form the key and the status tip is the fallback text, so an action
        // lacking either keeps what it has.
        if (a->objectName().isEmpty() || a->statusTip().isEmpty())
            continue;
        const QString hint =
            FromGbk(dm.Resources().GetResource(form, ToGbk(a->objectName()) + ".Hint", ToGbk(a->statusTip())));
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    // The first entry is looked up as cmbProListType.Items(0), the second as
    // cmbProListType.Items(1); the present text serves as the default. Changing the order of the
    // entries in BuildForm therefore changes which translation each one gets.
    for (int i = 0; i < cmbProListType->count(); ++i)
        cmbProListType->setItemText(
            i,
            FromGbk(dm.Resources().GetResource(form, "cmbProListType.Items(" + QByteArray::number(i) + ')',
                                               ToGbk(cmbProListType->itemText(i)))));
    setWindowTitle(CaptionText());

    // Only created here; no tick arrives until Timer_IdleTimer registers it. By then the views
    // that HandleTick uses without a null test exist.
    m_tickObserver = std::make_unique<TTickUpdateObserver>();
    m_tickObserver->OnTick = [this](TTickUpdateObserver *, const TTickRec &Tick) {
        // The handler works on its own copy, so it does not depend on the caller's record staying
        // as it is while grids, tiles and charts are updated one after another.
        const TTickRec copy = Tick;
        Guarded([&] { HandleTick(copy); });
    };

    // The views come before the session events, because the handlers of those events use the parts
    // without testing them.
    CreateViews(canTrade);
    AssignSessionEvents();

    // The figures of the account as the loaded positions give them, not only after the first
    // tick of their symbols.
    RecalcAccount();

    // Binds what every command does (and reads the tools menu); the trade rights below then
    // take their commands away again.
    m_commands = new TExplorerCommands(*this);

    if (customer.bCanTrade == 0) {
        for (QAction *a : {m_actions->actTrade_New, m_actions->actTradePend_New, m_actions->actTrade_Close,
                           m_actions->actTrade_Sell, m_actions->actTrade_Buy, m_actions->actTrade_StopLimitDel})
            a->setEnabled(false);
    }
    // A setting for all customers, checked apart from the trade right: a customer who may trade
    // can still be kept from placing pending orders, through both actions that open them.
    if (dm.SysParams().GetBoolParam(SysParamNames::DisablePendBill, false)) {
        m_actions->actTradePend_New->setEnabled(false);
        m_actions->actTradePend_New2->setEnabled(false);
    }
    Timer_Idle.start();
}

// Creates each view, puts its widget into its panel, gives it the resources, then the callbacks,
// then the data. Callbacks precede data so that a selection made while loading already reaches
// this window. The records are handed over as pointers into the data module, so the lists show its
// live data and own none of it. With CanTrade false the trade callbacks stay empty, and
// double-clicks or buttons in the views that would trade do nothing.
void TfrmExplorer::CreateViews(bool CanTrade)
{
    TAppDM &dm = *m_env.DM;
    TSYSResources *res = &dm.Resources();
    TProducts *products = &dm.Products();
    TExplorerParts &parts = *m_env.Parts;

    RateGrid = new TZKRateGrid(pnTickGrid);
    RateGrid->setObjectName(QStringLiteral("RateGrid"));
    Fill(pnTickGrid, RateGrid);
    RateGrid->ApplyStandardLook();
    RateGrid->SetSYSResources(res);
    RateGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid's position is relative to its viewport, so it is mapped to the screen from there.
    connect(RateGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { m_actions->pmRate->popup(RateGrid->viewport()->mapToGlobal(At)); });
    connect(RateGrid, &TZKRateGrid::OnSymbolSelected, this, [this](QObject *Sender, const QByteArray &Symbol) {
        Guarded([&] { HandleSymbolSelected(Sender, Symbol); });
    });
    if (CanTrade) {
        connect(RateGrid, &TZKRateGrid::OnSymbolTrade, this,
                [this](QObject *Sender, const QByteArray &Symbol, TTradeType Type) {
                    Guarded([&] { HandleSymbolTrade(Sender, Symbol, Type); });
                });
    }
    connect(RateGrid, &TZKRateGrid::OnSymbolNewChart, this, [this](QObject *Sender, const QByteArray &Symbol) {
        Guarded([&] { HandleSymbolNewChart(Sender, Symbol); });
    });
    // The products only now: loading them selects the first row, and the menu entries act on
    // the symbol that selection hands over.
    RateGrid->SetProducts(products);
    RateGrid->ApplyTitles();

    RatePanel = parts.CreateQuoteTiles(pnRatePanel);
    Fill(pnRatePanel, RatePanel->Widget());
    RatePanel->SetSYSResources(res);
    // Tiles and board share the handler, so the selected symbol is the one picked last in either
    // of them, whichever is visible now.
    RatePanel->OnSymbolSelected = [this](QObject *Sender, const QByteArray &Symbol) {
        Guarded([&] { HandleSymbolSelected(Sender, Symbol); });
    };
    if (CanTrade) {
        RatePanel->OnSymbolTrade = [this](QObject *Sender, const QByteArray &Symbol, TTradeType Type) {
            Guarded([&] { HandleSymbolTrade(Sender, Symbol, Type); });
        };
    }
    RatePanel->SetProducts(products);
    RatePanel->SetGroupTradable(false);

    OrderGrid = parts.CreateOrderGrid(tbsTrade);
    Fill(tbsTrade, OrderGrid->Widget());
    OrderGrid->Setup(res, products);
    if (CanTrade) {
        OrderGrid->OnBillCloseTradeEvent = [this](QObject *Sender, const QByteArray &BillId) {
            Guarded([&] { HandleBillCloseTrade(Sender, BillId); });
        };
        OrderGrid->OnBillStopLimit = [this](QObject *Sender, const QByteArray &BillId, TTradePendType Type) {
            Guarded([&] { HandleBillStopLimit(Sender, BillId, Type); });
        };
    }
    // Set for customers without trade rights too: selecting only stores the id and type and starts
    // no trade.
    OrderGrid->OnBillSelected = [this](QObject *Sender, const QByteArray &BillId, const QByteArray &sType) {
        Guarded([&] { HandleBillSelected(Sender, BillId, sType); });
    };
    OrderGrid->SetPopupMenu(m_actions->pmOrderGrid);
    OrderGrid->SetBills(&dm.Bills());
    OrderGrid->SetCustomer(&dm.Customer());

    PendOrderGrid = parts.CreatePendOrderGrid(tbsPendTrade);
    Fill(tbsPendTrade, PendOrderGrid->Widget());
    PendOrderGrid->Setup(res, products);
    if (CanTrade) {
        PendOrderGrid->OnBillPendViewEvent = [this](QObject *Sender, const QByteArray &BillId) {
            Guarded([&] { HandleBillPendView(Sender, BillId); });
        };
    }
    PendOrderGrid->SetBills(&dm.PendBills());

    HistOrderGrid = parts.CreateHistOrderGrid(tbsHist);
    Fill(tbsHist, HistOrderGrid->Widget());
    HistOrderGrid->Setup(res, products);
    HistOrderGrid->SetHistorys(&dm.Historys());

    AccountGrid = parts.CreateAccountGrid(tblAccount);
    Fill(tblAccount, AccountGrid->Widget());
    AccountGrid->Setup(res);
    AccountGrid->SetCustomer(&dm.Customer());

    NewsGrid = parts.CreateNews(tblsNew);
    Fill(tblsNew, NewsGrid->Widget());
    NewsGrid->Setup(res);
    // The address depends on the language in force at this moment; a later change of language
    // would not reach the feed by itself. Fetching starts only with SetActive in Timer_IdleTimer.
    NewsGrid->SetFeedURL(NewsFeedURL(m_env.NewsHost, dm.Resources().GetLanguage()));
    NewsGrid->SetServerTimeZone(dm.SysParams().GetServerTimeZone());

    ChartMng = parts.CreateChartManager(pnChartArea);
    Fill(pnChartArea, ChartMng->Widget());
    const TClientConfig &config = dm.Config();
    TChartServerSettings settings;
    // Configuration texts are GBK bytes and are converted here, as the chart side takes QString.
    settings.TickCenter_Host = FromGbk(config.TickCenter_Host);
    settings.TickCenter_Port = config.TickCenter_Port;
    settings.ProxyIs = config.ProxyIs;
    settings.ProxyHost = FromGbk(config.ProxyHost);
    settings.ProxyPort = config.ProxyPort;
    settings.ProxyUser = FromGbk(config.ProxyUser);
    settings.ProxyPassword = FromGbk(config.ProxyPassword);
    settings.ServerTimeZone = dm.SysParams().GetServerTimeZone();
    ChartMng->SetServerSettings(settings);
    if (CanTrade) {
        ChartMng->OnSymbolTrade = [this](QObject *Sender, const QByteArray &Symbol, TTradeType Type) {
            Guarded([&] { HandleSymbolTrade(Sender, Symbol, Type); });
        };
    }
    // The chart callbacks are set before the first tab is added, so an event raised by adding it
    // is not lost.
    ChartMng->OnChartActiveEvent = [this](const QByteArray &Symbol, const QByteArray &ShowSymbol, int Period) {
        Guarded([&] { HandleChartActive(Symbol, ShowSymbol, Period); });
    };
    ChartMng->OnSymbolShowKLineEvent = [this](QObject *Sender, const QByteArray &Symbol, double Open, double High,
                                              double Low, double Close, double Time) {
        Guarded([&] { HandleShowKLine(Sender, Symbol, Open, High, Low, Close, Time); });
    };
    ChartMng->SetSYSResources(res);
    ChartMng->SetTickContainer(&dm.TickContainer());
    ChartMng->AddEmptyTab();

    BroadcastDlg = parts.CreateBroadcast(this);
    BroadcastDlg->SetMails(&dm.Mails());
}

// Hooks the window up to the trading object. Two kinds of link are used: plain callbacks, of which
// there is one slot each and which ClearSessionEvents must empty, and Qt signals, which end with
// this window. A new callback added here needs its counterpart there.
void TfrmExplorer::AssignSessionEvents()
{
    TClientTrading &trading = m_env.DM->Trading();
    // Turns a member function into a callback that drops the sender argument and runs the member
    // inside Guarded. The inner lambda copies this and the member pointer, so it stays valid after
    // this method returns.
    auto event = [this](void (TfrmExplorer::*Handler)()) {
        return [this, Handler](TClientTrading *) { Guarded([&] { (this->*Handler)(); }); };
    };
    trading.OnCustomerChanged = event(&TfrmExplorer::TradingCustomerChanged);
    trading.OnProductsChanged = event(&TfrmExplorer::TradingProductsChanged);
    trading.OnBillsChanged = event(&TfrmExplorer::TradingBillsChanged);
    trading.OnPendingChanged = event(&TfrmExplorer::TradingPendingChanged);
    trading.OnHistoryChanged = event(&TfrmExplorer::TradingHistoryChanged);
    trading.OnMailArrived = event(&TfrmExplorer::TradingMailArrived);
    connect(&trading, &TClientTrading::ServerExit, this, [this] { Guarded([this] { WMServerExit(); }); });
    connect(&trading, &TClientTrading::ReLoginFailed, this,
            [this](const QByteArray &ErrMsg) { Guarded([&] { ReLoginFailed(ErrMsg); }); });
    connect(&trading, &TClientTrading::LineStateChanged, this,
            [this] { Guarded([this] { TradingLineStateChanged(); }); });
    // The texts of a late result are taken from the table now, as the status line's others are:
    // they are needed at a moment nobody can foresee.
    LateResultText(m_env.DM->Resources(), true, {"", ""});
    LateResultText(m_env.DM->Resources(), false, {""});
    connect(&trading, &TClientTrading::LateOrderResult, this,
            [this](const TTradeResultRec &Result) { Guarded([&] { LateOrderResult(Result); }); });
    trading.SetMainWindow(this);
    // The line may already have changed state before the signal was connected, so the present
    // state is read once to fill the label.
    TradingLineStateChanged();
}

void TfrmExplorer::ClearSessionEvents()
{
    // Setting a callback to nullptr empties the std::function, so pushes that arrive during the
    // module's shutdown no longer call into a destroyed window.
    if (!m_env.DM)
        return;
    TClientTrading &trading = m_env.DM->Trading();
    trading.OnCustomerChanged = nullptr;
    trading.OnProductsChanged = nullptr;
    trading.OnBillsChanged = nullptr;
    trading.OnPendingChanged = nullptr;
    trading.OnHistoryChanged = nullptr;
    trading.OnMailArrived = nullptr;
}

QString TfrmExplorer::CaptionText() const
{
    TAppDM &dm = *m_env.DM;
    const TCustomerItem &customer = dm.Customer();
    // Type 0 is a practice account; any other value is shown as live.
    const QByteArray type = customer.itype == 0 ? dm.Resources().GetResource({}, "PRACTICE", "PRACTICE")
                                                : dm.Resources().GetResource({}, "LIVE", "LIVE");
    // For the product name Terminal, type 0, id 1001 and first name Demo this gives "Terminal
    // (PRACTICE) 1001(Demo)". All four texts go into one arg() call, which replaces them in a
    // single pass, so a "%1" inside a name is not taken for a placeholder.
    return QStringLiteral("%1 (%2) %3(%4)")
        .arg(FromGbk(dm.Distribution().SoftName), FromGbk(type), FromGbk(customer.CustId), FromGbk(customer.FirstName));
}

void TfrmExplorer::RecalcAccount()
{
    m_env.DM->Customer().Recalc(false);
}

void TfrmExplorer::TradingCustomerChanged()
{
    // Nothing is drawn here; ShowCustomer runs from the pacer and reads the customer record as it
    // is at that time.
    m_customerPacer->Request();
}

// A new customer record can change the name or account type as well as the money, so the title and
// the whole account grid are rebuilt, not just the figures.
void TfrmExplorer::ShowCustomer()
{
    setWindowTitle(CaptionText());
    AccountGrid->LoadCustomer();
    UpdateStatusTextSoon();
}

void TfrmExplorer::TradingProductsChanged()
{
    if (RateGrid)
        RateGrid->LoadProducts();
}

// The account is recalculated after the list reload but before the grid and status line read it;
// the other way round they would show the figures from before the push.
void TfrmExplorer::TradingBillsChanged()
{
    OrderGrid->Reload();
    // A push moves the account figures as much as a tick does.
    RecalcAccount();
    AccountGrid->RefreshValues();
    UpdateStatusTextSoon();
}

// Pending orders get the same sequence as positions: reload, recalculate, then show.
void TfrmExplorer::TradingPendingChanged()
{
    PendOrderGrid->Reload();
    RecalcAccount();
    AccountGrid->RefreshValues();
    UpdateStatusTextSoon();
}

void TfrmExplorer::TradingHistoryChanged()
{
    HistOrderGrid->Reload();
}

void TfrmExplorer::TradingMailArrived()
{
    // The event can come with an empty list, and then the viewer stays as it is.
    if (m_env.DM->Mails().Count() > 0)
        BroadcastDlg->ShowMails();
}

void TfrmExplorer::WMServerExit()
{
    Log("The server ordered the terminal to quit");
    // Set before the end is asked for: a close event that follows finds the flag and skips the
    // question to the user, which could otherwise hold up the server's order.
    m_serverExit = true;
    if (m_env.Terminate)
        m_env.Terminate();
}

void TfrmExplorer::ReLoginFailed(const QByteArray &ErrMsg)
{
    const QString text = FromGbk(ErrMsg);
    // The server's words: a bounded width, so a long text cannot widen the window.
    ShowSessionState(text);
    Log(QStringLiteral("Re-login failed: %1").arg(text));
}

// The result of an order whose dialog no longer waits (left while waiting, or its outcome was
// unknown): the user learns here what came of it; the lists are being reloaded.
void TfrmExplorer::LateOrderResult(const TTradeResultRec &Result)
{
    TSYSResources &res = m_env.DM->Resources();
    QByteArray text;
    // A finished order reports its number and price. A refused one looks up its error code as a
    // key, so code 12 is read from the entry "12", and falls back to a general unknown-error text
    // when the table has none.
    if (Result.Done()) {
        text = LateResultText(res, true, {FromGbk(Result.BillId), ShortestDecimal(Result.Price)});
    } else {
        const QByteArray reason =
            res.GetResource({}, QByteArray::number(Result.ErrorCode), ToGbk(QStringLiteral("交易发生未知错误.")));
        text = LateResultText(res, false, {FromGbk(reason)});
    }
    // The log gets the full sentence; the label gets the same text cut to the width set at the
    // top.
    const QString whole = FromGbk(text);
    ShowSessionState(whole);
    Log(QStringLiteral("Result of an earlier order: %1").arg(whole));
}

void TfrmExplorer::ShowSessionState(const QString &Text)
{
    // Re-login errors and late order results share this one label, so the newer message replaces
    // the older.
    SetElidedText(lblSessionState, Text, SessionStateWidth);
}

void TfrmExplorer::TradingLineStateChanged()
{
    TAppDM &dm = *m_env.DM;
    QByteArray key;
    QString text;
    switch (dm.Trading().LineState()) {
    case TClientTrading::TLineState::Connected:
        key = "TradeLineConnected";
        text = QStringLiteral("已连接");
        // A restored connection makes an earlier message out of date, so the text and its tool tip
        // go. The other two states leave the label alone, and the reason for a failed re-login
        // stays readable while the line is down.
        lblSessionState->clear();
        lblSessionState->setToolTip(QString());
        break;
    case TClientTrading::TLineState::Reconnecting:
        key = "TradeLineReconnecting";
        text = QStringLiteral("正在重新连接...");
        break;
    case TClientTrading::TLineState::Disconnected:
        key = "TradeLineDisconnected";
        text = QStringLiteral("连接已断开");
        break;
    }
    const bool up = dm.Trading().LineState() == TClientTrading::TLineState::Connected;
    lblLineState->setStyleSheet(up ? QStringLiteral("color:#008000;") : QStringLiteral("color:#FF0000;"));
    lblLineState->setText(FromGbk(dm.Resources().GetResource({}, key, ToGbk(text))));
}

void TfrmExplorer::HandleAppException(const std::exception_ptr &Error)
{
    LogApplicationError(Error);
}

void TfrmExplorer::HandleSymbolSelected(QObject *, const QByteArray &Symbol)
{
    // Remembered for commands that act on the current symbol; the symbol is also used to fetch the
    // matching display name.
    SelectedSymbol = Symbol;
    m_env.DM->Products().GetProductName(Symbol, SelectedSymbolName);
}

// True for a product that exists and has state 1. The record pointer is read only while the lock
// is held, and just the yes or no leaves the method, so nothing can point into a list that is
// reloaded later.
bool TfrmExplorer::FindTradable(const QByteArray &Symbol) const
{
    TProducts &products = m_env.DM->Products();
    QMutexLocker locker(&products.Mutex());
    TProductItem *product = nullptr;
    return products.Find(Symbol, product) && product->State == 1;
}

// The side of the trade is ignored: a sell and a buy both open the market page for the symbol. The
// product lock is already released when the dialog starts, which matters because the modal call
// runs an event loop in which ticks and pushes keep arriving.
void TfrmExplorer::HandleSymbolTrade(QObject *, const QByteArray &Symbol, TTradeType)
{
    if (FindTradable(Symbol))
        m_env.Dialogs->OpenMarket(this, Symbol);
}

void TfrmExplorer::HandleSymbolNewChart(QObject *, const QByteArray &Symbol)
{
    QByteArray name, symbol, dsymbol;
    // The fields are copied inside the block and the chart is opened after it. OpenChart can raise
    // the active-chart event, and HandleChartActive locks the same mutex, so the lock must be gone
    // by then. An unknown symbol opens nothing.
    int digits = 0;
    {
        TProducts &products = m_env.DM->Products();
        QMutexLocker locker(&products.Mutex());
        const TProductItem *product = products.FindItem(Symbol);
        if (!product)
            return;
        name = product->sName;
        symbol = product->Symbol;
        dsymbol = product->DSymbol;
        digits = product->Digit;
    }
    ChartMng->OpenChart(name, symbol, dsymbol, digits, DefaultChartPeriod);
}

void TfrmExplorer::HandleBillCloseTrade(QObject *, const QByteArray &BillId)
{
    TCustBillItem *bill = nullptr;
    // The look-up only makes sure the position still exists, as it may have been closed since the
    // list was drawn. The dialog gets the id, not the pointer, because the record can disappear
    // while the dialog is open.
    if (m_env.DM->Bills().Find(BillId, bill))
        m_env.Dialogs->OpenClose(this, BillId);
}

void TfrmExplorer::HandleBillStopLimit(QObject *, const QByteArray &BillId, TTradePendType)
{
    TCustBillItem *bill = nullptr;
    if (m_env.DM->Bills().Find(BillId, bill))
        m_env.Dialogs->OpenModify(this, BillId);
}

void TfrmExplorer::HandleBillSelected(QObject *, const QByteArray &BillId, const QByteArray &sType)
{
    // Stored for the commands that act on the selected position; the id may go stale when the list
    // changes, so whoever uses it has to look the position up again.
    SelectedBillId = BillId;
    SelectedBillType = sType;
}

void TfrmExplorer::HandleBillPendView(QObject *, const QByteArray &BillId)
{
    // No look-up here, unlike for positions; the id is handed on as it came.
    m_env.Dialogs->OpenPendView(this, BillId);
}

void TfrmExplorer::LoadTradeCaptions()
{
    // The two words are read from the text table once per window. Callers on the tick path can ask
    // each time at the cost of one test, but a table changed later is not picked up.
    if (m_captionsLoaded)
        return;
    TSYSResources &res = m_env.DM->Resources();
    m_sellCaption = FromGbk(res.GetResource({}, "Sell", ToGbk(QStringLiteral("卖出"))));
    m_buyCaption = FromGbk(res.GetResource({}, "Buy", ToGbk(QStringLiteral("买入"))));
    m_captionsLoaded = true;
}

// The sell button shows the bid and the buy button the ask, the prices at which a customer sells
// and buys.
void TfrmExplorer::SetTradeButtons(int Digits, double Bid, double Ask)
{
    LoadTradeCaptions();
    const QString sell = m_sellCaption + QLatin1Char(' ') + FormatPrice(Digits, Bid);
    const QString buy = m_buyCaption + QLatin1Char(' ') + FormatPrice(Digits, Ask);
    // Setting an action's text notifies every widget that shows it, so it is done only when the
    // text differs from the last one. A tick that moves only the ask leaves the sell button
    // untouched.
    if (sell != m_sellText) {
        m_sellText = sell;
        m_actions->actTrade_Sell->setText(sell);
    }
    if (buy != m_buyText) {
        m_buyText = buy;
        m_actions->actTrade_Buy->setText(buy);
    }
}

// A newly active chart takes its prices from the product record at once, without waiting for the
// next tick of that symbol. If the symbol is unknown, the buttons keep their last text.
void TfrmExplorer::HandleChartActive(const QByteArray &Symbol, const QByteArray &, int)
{
    int digits = 0;
    double bid = 0, ask = 0;
    {
        TProducts &products = m_env.DM->Products();
        QMutexLocker locker(&products.Mutex());
        TProductItem *product = nullptr;
        if (!products.Find(Symbol, product))
            return;
        digits = product->Digit;
        bid = product->Bid;
        ask = product->Ask;
    }
    SetTradeButtons(digits, bid, ask);
}

const char *const TfrmExplorer::KLineHintTemplateText =
    "开:<b>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;高:<b>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
    "低:<b>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;收:<b>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;时间:<b>%s</B>";

QString TfrmExplorer::KLineHintText(int Digits, double Open, double High, double Low, double Close, double Time,
                                    const QByteArray &Template)
{
    // The built-in text is used when no template is given and is also passed along as the
    // formatter's fallback. A replacement template has to keep the order open, high, low, close,
    // time, since the values are matched by position.
    const QByteArray builtIn = ToGbk(QString::fromUtf8(KLineHintTemplateText));
    return FromGbk(TextFormat::format(Template.isEmpty() ? builtIn : Template, builtIn,
                                      {FormatPrice(Digits, Open), FormatPrice(Digits, High), FormatPrice(Digits, Low),
                                       FormatPrice(Digits, Close),
                                       FormatDateTimeMin(QStringLiteral("yyyy.mm.dd hh:nn"), QLatin1Char('-'), Time)}));
}

void TfrmExplorer::HandleShowKLine(QObject *, const QByteArray &, double Open, double High, double Low, double Close,
                                   double Time)
{
    // Without an active chart there is no number of decimals to format the prices with, so the old
    // hint stays.
    if (!ChartMng->HasActiveChart())
        return;
    // Looked up on the first bar only, because the hint changes as the mouse moves from bar to
    // bar.
    if (m_kLineTemplate.isEmpty())
        m_kLineTemplate =
            m_env.DM->Resources().GetResource({}, "KLineHint", ToGbk(QString::fromUtf8(KLineHintTemplateText)));
    lblChartKHint->setText(KLineHintText(ChartMng->ActiveDigits(), Open, High, Low, Close, Time, m_kLineTemplate));
}

// Passes one tick to the views in a fixed order: prices first, then the account, then the trade
// buttons. The data module's own lists were registered before this window's observer and have
// taken the tick already, so their values can be read here.
void TfrmExplorer::HandleTick(const TTickRec &Tick)
{
    LoadTradeCaptions();
    RateGrid->UpdateTick(Tick);
    RatePanel->UpdateTick(Tick);
    ChartMng->UpdateTick(Tick);

    TAppDM &dm = *m_env.DM;
    // The account part is skipped unless the positions or pending orders are marked as changed.
    // Inside it the recalculation comes first, as both order grids, the account grid and the
    // status line show its results.
    if (dm.Bills().Changed || dm.PendBills().Changed) {
        dm.Customer().RecalcOnTick(Tick, false);
        OrderGrid->UpdateTick(Tick);
        PendOrderGrid->UpdateTick(Tick);
        AccountGrid->RefreshValues();
        UpdateStatusTextSoon();
    }

    // Only ticks of the active chart's symbol reach the two buttons; they use the chart's decimals
    // and the prices from the tick itself.
    if (ChartMng->HasActiveChart() && SameTickSymbol(Tick, ChartMng->ActiveSymbol()))
        SetTradeButtons(ChartMng->ActiveDigits(), Tick.Bid, Tick.Ask);
}

const char *const TfrmExplorer::StatusTemplateText =
    "账户 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;余额 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;"
    "浮动盈亏 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;可用预付款 <B>%s</B>&nbsp;&nbsp;&nbsp;&nbsp;已用预付款 <B>%s</B>"
    "&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>%s</B>";

QString TfrmExplorer::StatusLineText(const QByteArray &CustId, double Balance, double Equity, double MTMpl,
                                     double usblMrg, double usedMrg, double RiskRate, int ForceSell,
                                     const QByteArray &Template)
{
    const QByteArray builtIn = ToGbk(QString::fromUtf8(StatusTemplateText));
    // A figure that is not a number (a bad record from the server) reads as a dash, never as
    // "nan" or "inf" in the middle of an account's money; the dash takes no "%".
    const auto amount = [](double Value) { return FormatAmount(2, Value); };
    // The values are matched to the template by position. The account id is escaped because the
    // label shows rich text, where a "<" in it would be read as a tag.
    QString line = FromGbk(TextFormat::format(
        Template.isEmpty() ? builtIn : Template, builtIn,
        {FromGbk(CustId).toHtmlEscaped(), amount(Balance), amount(Equity), amount(MTMpl), amount(usblMrg),
         amount(usedMrg), std::isfinite(RiskRate) ? amount(RiskRate) + QLatin1Char('%') : amount(RiskRate)}));
    // With a forced-close level of 20, the line turns red below 20 plus the margin constant;
    // exactly at the limit it stays plain. A rate of 0 is left out, so it does not count as
    // danger. A rate that is not a number fails the comparison and stays uncoloured as well.
    if (RiskRate != 0 && RiskRate < double(ForceSell) + ForceSellMarginPercent)
        line = QStringLiteral("<font color=\"#FF0000\">") + line + QStringLiteral("</font>");
    return line;
}

void TfrmExplorer::UpdateStatusText()
{
    if (!m_env.DM)
        return;
    TAppDM &dm = *m_env.DM;
    const TCustomerItem &c = dm.Customer();
    const int forceSell = dm.SysParams().GetIntParam(SysParamNames::AccountForceSell, DefaultForceSell);
    // Read from the table once and kept, so a tick does not repeat the look-up; if the table gives
    // an empty text, StatusLineText falls back to the built-in one.
    if (m_statusTemplate.isEmpty())
        m_statusTemplate =
            dm.Resources().GetResource({}, "StatusTemplate", ToGbk(QString::fromUtf8(StatusTemplateText)));
    const QString text = StatusLineText(c.CustId, c.Balance, c.Equity, c.MTMpl, c.usblMrg, c.usedMrg, c.GetRiskRate(),
                                        forceSell, m_statusTemplate);
    // A rich-text label parses its text on every set, and this runs on ticks.
    if (text == m_statusText)
        return;
    m_statusText = text;
    lblCustInfo->setText(text);
}

void TfrmExplorer::UpdateStatusTextSoon()
{
    m_statusPacer->Request();
}

// The second half of start-up, run once from the event loop. The order is: observers, feed, start
// request, first chart, news. Ticks may already be handled while the start request waits, before
// the first chart is open.
void TfrmExplorer::Timer_IdleTimer()
{
    LoadTradeCaptions();
    Timer_Idle.stop();
    TAppDM &dm = *m_env.DM;
    TExplorerSession &session = *m_env.Session;

    // The lists take each tick before this window sees it.
    session.RegisterTickObservers();
    session.AddTickObserver(m_tickObserver.get());
    // Remembered for the destructor, which must take the observer out of the container again
    // before destroying it.
    m_observerRegistered = true;
    // Switched on only after the observers are in place, so the first ticks are not missed.
    session.SetTickConnection(true);
    // The start request waits for its reply and lets other events run meanwhile.
    const QPointer<TfrmExplorer> self(this);
    // The result is not looked at: the chart and news are started whether or not the request
    // succeeded.
    session.Subscribe();
    if (!self)
        return;

    QByteArray name, symbol, dsymbol;
    int digits = 0;
    double bid = 0, ask = 0;
    // The first product is copied under the lock and used after it, for the same reason as in
    // HandleSymbolNewChart. With an empty list nothing is copied and the empty start tab remains.
    bool haveProduct = false;
    {
        TProducts &products = dm.Products();
        QMutexLocker locker(&products.Mutex());
        if (products.Count() > 0) {
            const TProductItem *first = products.Items(0);
            name = first->sName;
            symbol = first->Symbol;
            dsymbol = first->DSymbol;
            digits = first->Digit;
            bid = first->Bid;
            ask = first->Ask;
            haveProduct = true;
        }
    }
    // HasChart is asked only now, because the user may have opened a chart during the wait; that
    // one is then kept.
    if (haveProduct && !ChartMng->HasChart()) {
        ChartMng->OpenChart(name, symbol, dsymbol, digits, DefaultChartPeriod);
        // Sets the buttons directly from the copied prices, so they are filled even if opening the
        // chart raises no event. If it did, the texts are normally the same and nothing is set
        // again.
        SetTradeButtons(digits, bid, ask);
    }
    NewsGrid->SetActive(true);
    // Read after the start request has returned, so a value that arrives meanwhile is taken into
    // account; later changes are not followed here.
    m_actions->actTrade_CloseALL->setVisible(dm.BatchCloseAll);
}

void TfrmExplorer::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Drawn directly and not through the pacer, so the window does not appear with an empty
    // account line.
    UpdateStatusText();
}

// Asks the commands whether the window may close. The question is skipped after the server's quit
// order, and also when the commands were never created.
void TfrmExplorer::closeEvent(QCloseEvent *Event)
{
    // The server's quit order ends the program without asking.
    if (!m_serverExit && m_commands) {
        // The question can run an event loop in which this window is deleted; the pointer then
        // reads null and nothing of the window is used any more.
        const QPointer<TfrmExplorer> self(this);
        const bool close = m_commands->FormCloseQuery();
        if (!self)
            return;
        if (!close) {
            // An ignored close event keeps the window open, and the base class is not called
            // because it could accept the event again.
            Event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(Event);
}
