#pragma once

#include "public/tickrec.h"
#include "terminal/windows/grids/gridevents.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QObject;
class QWidget;
class TCustBills;
class TCustHistorys;
class TCustomerItem;
class TMails;
class TProducts;
class TSYSResources;
class TTickContainer;

// The areas of the main window that other windows provide: the quote tiles, the four grids of
// the lower tabs, the news, the broadcast viewer and the chart manager. The main window reaches
// each through one of these small interfaces, so that it can be built, and tested with fakes,
// on its own; TExplorerParts makes them (the standard factory builds the real widgets).
//
// A part is not a QObject: its widget belongs to the panel it was created on, the part object
// to the main window, which drops the part before its widgets go. The events are plain
// callbacks; the main window sets them, and a part calls them only while it lives.

using TSymbolTradeHandler = std::function<TOnSymbolTradeEvent>;
using TSymbolHandler = std::function<TOnSymbolEvent>;
using TBillHandler = std::function<TOnBillEvent>;
using TBillStopLimitHandler = std::function<TOnBillStopLimit>;
using TBillSelectedHandler = std::function<TOnBillSelectedEvent>;
// The active chart changed: its symbol, display name and period.
using TChartActiveHandler = std::function<void(const QByteArray &Symbol, const QByteArray &ShowSymbol, int Period)>;
// The cross-hair is on a bar: its prices and its time (a date-time).
using TShowKLineHandler = std::function<void(QObject *Sender, const QByteArray &Symbol, double Open, double High,
                                             double Low, double Close, double Time)>;

class TExplorerPart
{
public:
    virtual ~TExplorerPart() = default;
    // The part's widget, a child of the panel it was created on.
    virtual QWidget *Widget() const = 0;
};

// The quote tiles.
class TQuoteTilesPart : public TExplorerPart
{
public:
    virtual void SetSYSResources(TSYSResources *Resources) = 0;
    virtual void SetProducts(TProducts *Products) = 0;
    // Tradable tiles first (true from creation); the main window switches it off.
    virtual void SetGroupTradable(bool Value) = 0;
    virtual void UpdateTick(const TTickRec &Tick) = 0;

    TSymbolHandler OnSymbolSelected;
    TSymbolTradeHandler OnSymbolTrade;
};

// The open positions.
class TOrderGridPart : public TExplorerPart
{
public:
    virtual void Setup(TSYSResources *Resources, TProducts *Products) = 0;
    virtual void SetBills(TCustBills *Bills) = 0;
    virtual void SetCustomer(TCustomerItem *Customer) = 0;
    virtual void SetPopupMenu(QMenu *Menu) = 0;
    virtual void Reload() = 0;
    virtual void UpdateTick(const TTickRec &Tick) = 0;

    TBillHandler OnBillCloseTradeEvent;
    TBillStopLimitHandler OnBillStopLimit;
    TBillSelectedHandler OnBillSelected;
};

// The pending orders.
class TPendOrderGridPart : public TExplorerPart
{
public:
    virtual void Setup(TSYSResources *Resources, TProducts *Products) = 0;
    virtual void SetBills(TCustBills *Bills) = 0;
    virtual void Reload() = 0;
    virtual void UpdateTick(const TTickRec &Tick) = 0;

    TBillHandler OnBillPendViewEvent;
};

// The history of closed trades.
class THistOrderGridPart : public TExplorerPart
{
public:
    virtual void Setup(TSYSResources *Resources, TProducts *Products) = 0;
    virtual void SetHistorys(TCustHistorys *Historys) = 0;
    virtual void Reload() = 0;
};

// The account figures.
class TAccountGridPart : public TExplorerPart
{
public:
    virtual void Setup(TSYSResources *Resources) = 0;
    virtual void SetCustomer(TCustomerItem *Customer) = 0;
    // Everything again (a new customer record).
    virtual void LoadCustomer() = 0;
    // The figures only (a tick).
    virtual void RefreshValues() = 0;
};

// The market news.
class TNewsPart : public TExplorerPart
{
public:
    virtual void Setup(TSYSResources *Resources) = 0;
    virtual void SetFeedURL(const QString &Url) = 0;
    virtual void SetServerTimeZone(int Hours) = 0;
    // True starts the background fetching.
    virtual void SetActive(bool Active) = 0;
};

// The broadcast viewer: a window of its own, created once and shown when mail arrives.
class TBroadcastPart
{
public:
    virtual ~TBroadcastPart() = default;
    virtual void SetMails(TMails *Mails) = 0;
    // Shows the latest mail, not modally.
    virtual void ShowMails() = 0;
};

// Where the chart manager's history connections go.
struct TChartServerSettings
{
    QString TickCenter_Host;
    int TickCenter_Port = 0;
    int ProxyIs = 0;
    QString ProxyHost;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
    int ServerTimeZone = 8;
};

// The tabbed chart area, and the active chart's commands.
class TChartManagerPart : public TExplorerPart
{
public:
    // False while this build has no charts: the chart commands stay disabled.
    virtual bool DrawsCharts() const = 0;
    virtual void SetServerSettings(const TChartServerSettings &Settings) = 0;
    virtual void SetSYSResources(TSYSResources *Resources) = 0;
    virtual void SetTickContainer(TTickContainer *TickContainer) = 0;
    virtual void AddEmptyTab() = 0;
    virtual bool HasChart() const = 0;
    virtual void OpenChart(const QByteArray &ShowSymbol, const QByteArray &Symbol, const QByteArray &DSymbol,
                           int Digits, int Period) = 0;
    // Period in minutes; 0 shows the live line.
    virtual void SetPeriod(int Period) = 0;
    virtual void UpdateTick(const TTickRec &Tick) = 0;
    virtual void ConfigIndicators() = 0;

    // The active chart: whether there is one, its symbol (empty on the empty start tab) and its
    // price decimals.
    virtual bool HasActiveChart() const = 0;
    virtual QByteArray ActiveSymbol() const = 0;
    virtual int ActiveDigits() const = 0;
    // Commands to the active chart; nothing without one.
    virtual void SetShowCursor(bool Value) = 0;
    virtual void ShowObjectList() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void StartDrawing(int Kind) = 0;
    virtual void SetKStyle(int Style) = 0;

    // The trade event is only set when the customer may trade.
    TSymbolTradeHandler OnSymbolTrade;
    TChartActiveHandler OnChartActiveEvent;
    TShowKLineHandler OnSymbolShowKLineEvent;
};

// Makes the parts; Parent is the panel each one fills.
class TExplorerParts
{
public:
    virtual ~TExplorerParts() = default;
    virtual std::unique_ptr<TQuoteTilesPart> CreateQuoteTiles(QWidget *Parent) = 0;
    virtual std::unique_ptr<TOrderGridPart> CreateOrderGrid(QWidget *Parent) = 0;
    virtual std::unique_ptr<TPendOrderGridPart> CreatePendOrderGrid(QWidget *Parent) = 0;
    virtual std::unique_ptr<THistOrderGridPart> CreateHistOrderGrid(QWidget *Parent) = 0;
    virtual std::unique_ptr<TAccountGridPart> CreateAccountGrid(QWidget *Parent) = 0;
    virtual std::unique_ptr<TNewsPart> CreateNews(QWidget *Parent) = 0;
    virtual std::unique_ptr<TChartManagerPart> CreateChartManager(QWidget *Parent) = 0;
    // Owner: the main window (the viewer is a window of its own).
    virtual std::unique_ptr<TBroadcastPart> CreateBroadcast(QWidget *Owner) = 0;

    // The standard parts: the real windows where they exist.
    static std::unique_ptr<TExplorerParts> Standard();
};
