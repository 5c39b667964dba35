/*
 * Wraps the terminal's real grids, quote tiles, news list and broadcast dialog in the small part
 * interfaces the main window works with. Calls go down from a part to its widget almost unchanged,
 * while the widget's signals come back up through lambdas that call the part's callbacks. The
 * factory at the end makes the parts and gives their widgets object names. Setup has to come
 * before the data is handed over, because two of the grids apply their titles only when their data
 * arrives and need the resources by then.
 */
#include "terminal/windows/main/explorerparts.h"

#include "terminal/windows/main/chartmanagerpart.h"

#include "terminal/windows/account/frmbroadcastdlg.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/grids/zkaccountinfogrid.h"
#include "terminal/windows/grids/zkhistordergrid.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkpendordergrids.h"
#include "terminal/windows/grids/zkratepanel.h"
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/news/zkrssnewsgrid.h"

#include <QMenu>

#include <QWidget>

namespace {

// An empty area with the part's object name, for parts whose window is not there yet.
template <class Base> class EmptyPart : public Base
{
public:
    EmptyPart(QWidget *Parent, const char *Name) : m_widget(new QWidget(Parent))
    {
        m_widget->setObjectName(QString::fromLatin1(Name));
    }
    QWidget *Widget() const override { return m_widget; }

private:
    QWidget *m_widget;
};

// A real widget behind a part. Its signals reach the part's callbacks through connections in
// the part's own context, so they end with the part even while the widget lives on.
template <class Base, class W> class WidgetPart : public Base
{
public:
    // The widget is a child of Parent, which deletes it; the part holds a plain pointer and must
    // not use it once the panel is gone. That is why the main window drops its parts before its
    // widgets.
    WidgetPart(QWidget *Parent, const char *Name) : m_grid(new W(Parent))
    {
        m_grid->setObjectName(QString::fromLatin1(Name));
    }
    QWidget *Widget() const override { return m_grid; }

protected:
    W *m_grid;
    // Receiver context of the connections. It is destroyed before the callbacks in Base are,
    // because members of a derived class go first, so a signal can never reach a callback that is
    // already destroyed.
    QObject m_context;
};

// Open positions. The three signals are connected once in the constructor, and each lambda looks
// at its callback only when the signal fires, so callbacks may be set later, changed or left
// empty.
class OrderGridPart final : public WidgetPart<TOrderGridPart, TZKOrderGridS>
{
public:
    OrderGridPart(QWidget *Parent, const char *Name) : WidgetPart(Parent, Name)
    {
        // An empty callback is a normal state: the main window leaves the close and stop-limit
        // callbacks unset for a customer who may not trade, and the signal then ends here. Calling
        // an empty std::function would throw std::bad_function_call.
        QObject::connect(m_grid, &TZKOrderGridS::OnBillCloseTradeEvent, &m_context,
                         [this](QObject *Sender, const QByteArray &BillId) {
                             if (OnBillCloseTradeEvent)
                                 OnBillCloseTradeEvent(Sender, BillId);
                         });
        QObject::connect(m_grid, &TZKOrderGridS::OnBillStopLimit, &m_context,
                         [this](QObject *Sender, const QByteArray &BillId, TTradePendType Type) {
                             if (OnBillStopLimit)
                                 OnBillStopLimit(Sender, BillId, Type);
                         });
        QObject::connect(m_grid, &TZKOrderGridS::OnBillSelected, &m_context,
                         [this](QObject *Sender, const QByteArray &BillId, const QByteArray &sType) {
                             if (OnBillSelected)
                                 OnBillSelected(Sender, BillId, sType);
                         });
    }
    void Setup(TSYSResources *Resources, TProducts *Products) override
    {
        // ApplyTitles comes last because it follows SetSYSResources in all the grid parts here;
        // keep that order when adding a step.
        m_grid->ApplyStandardLook();
        m_grid->SetSYSResources(Resources);
        m_grid->SetProducts(Products);
        m_grid->ApplyTitles();
    }
    void SetBills(TCustBills *Bills) override { m_grid->SetBills(Bills); }
    void SetCustomer(TCustomerItem *Customer) override { m_grid->SetCustomer(Customer); }
    void SetPopupMenu(QMenu *Menu) override
    {
        // With this policy Qt does not show a menu itself but emits customContextMenuRequested,
        // which the next connection turns into the popup.
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area the position is relative to the viewport, not to the outer widget, so
        // it is mapped from there; mapping from the grid itself would shift the menu by the frame
        // and headers. Each call adds another connection, so call this once per part, with a menu
        // that outlives the part.
        QObject::connect(m_grid, &QWidget::customContextMenuRequested, &m_context,
                         [this, Menu](const QPoint &At) { Menu->popup(m_grid->viewport()->mapToGlobal(At)); });
    }
    void Reload() override { m_grid->Reload(); }
    void UpdateTick(const TTickRec &Tick) override { m_grid->UpdateTick(Tick); }
};

// Pending orders. It works like the positions part, with one event, the request to view an order,
// and without a customer or a context menu.
class PendOrderGridPart final : public WidgetPart<TPendOrderGridPart, TZKPendOrderGridS>
{
public:
    PendOrderGridPart(QWidget *Parent, const char *Name) : WidgetPart(Parent, Name)
    {
        QObject::connect(m_grid, &TZKPendOrderGridS::OnBillPendViewEvent, &m_context,
                         [this](QObject *Sender, const QByteArray &BillId) {
                             if (OnBillPendViewEvent)
                                 OnBillPendViewEvent(Sender, BillId);
                         });
    }
    void Setup(TSYSResources *Resources, TProducts *Products) override
    {
        m_grid->SetSYSResources(Resources);
        m_grid->SetProducts(Products);
        m_grid->ApplyStandardLook();
        m_grid->ApplyTitles();
    }
    void SetBills(TCustBills *Bills) override { m_grid->SetBills(Bills); }
    void Reload() override { m_grid->Reload(); }
    void UpdateTick(const TTickRec &Tick) override { m_grid->UpdateTick(Tick); }
};

// History of closed trades. It raises no events, so it inherits the base constructor and connects
// nothing.
class HistOrderGridPart final : public WidgetPart<THistOrderGridPart, TZKHistOrderGrid>
{
public:
    using WidgetPart::WidgetPart;
    void Setup(TSYSResources *Resources, TProducts *Products) override
    {
        m_grid->SetSYSResources(Resources);
        m_grid->ApplyStandardLook();
        m_grid->SetProducts(Products);
    }
    void SetHistorys(TCustHistorys *Historys) override
    {
        // The titles are applied here and not in Setup, so Setup must have handed over the
        // resources before. Passing another history list applies them again.
        m_grid->SetHistorys(Historys);
        m_grid->ApplyTitles();
    }
    void Reload() override { m_grid->Reload(); }
};

// Account figures. LoadCustomer is used when the customer record itself changed, RefreshValues
// after ticks and position changes.
class AccountGridPart final : public WidgetPart<TAccountGridPart, TZKAccountInfoGrid>
{
public:
    using WidgetPart::WidgetPart;
    void Setup(TSYSResources *Resources) override
    {
        m_grid->ApplyStandardLook();
        m_grid->SetSYSResources(Resources);
    }
    void SetCustomer(TCustomerItem *Customer) override
    {
        // As in the history part, the titles follow the data, so this call depends on an earlier
        // Setup.
        m_grid->SetCustomer(Customer);
        m_grid->ApplyTitles();
    }
    void LoadCustomer() override { m_grid->LoadCustomer(); }
    void RefreshValues() override { m_grid->RefreshValues(); }
};

// Quote tiles. They have no Setup: the caller hands over resources and products one by one, and
// should set OnSymbolSelected before SetProducts if a selection made while loading is to be heard.
class QuoteTilesPart final : public WidgetPart<TQuoteTilesPart, TZKRatePanel>
{
public:
    QuoteTilesPart(QWidget *Parent, const char *Name) : WidgetPart(Parent, Name)
    {
        QObject::connect(m_grid, &TZKRatePanel::OnSymbolSelected, &m_context,
                         [this](QObject *Sender, const QByteArray &Symbol) {
                             if (OnSymbolSelected)
                                 OnSymbolSelected(Sender, Symbol);
                         });
        // Type is passed on as the tile reports it; whether the symbol can be traded is decided by
        // the receiver, not here.
        QObject::connect(m_grid, &TZKRatePanel::OnSymbolTrade, &m_context,
                         [this](QObject *Sender, const QByteArray &Symbol, TTradeType Type) {
                             if (OnSymbolTrade)
                                 OnSymbolTrade(Sender, Symbol, Type);
                         });
    }
    void SetSYSResources(TSYSResources *Resources) override { m_grid->SetSYSResources(Resources); }
    void SetProducts(TProducts *Products) override { m_grid->SetProducts(Products); }
    void SetGroupTradable(bool Value) override { m_grid->SetGroupTradable(Value); }
    void UpdateTick(const TTickRec &Tick) override { m_grid->UpdateTick(Tick); }
};
// Market news. Setup, feed address and time zone only prepare the list; SetActive(true) starts the
// fetching, so it belongs after them.
class NewsPart final : public WidgetPart<TNewsPart, TZKRSSNewsGrid>
{
public:
    using WidgetPart::WidgetPart;
    void Setup(TSYSResources *Resources) override
    {
        m_grid->SetSYSResources(Resources);
        m_grid->ApplyTitles();
        m_grid->ApplyStandardLook();
    }
    void SetFeedURL(const QString &Url) override { m_grid->SetFeedURL(Url); }
    // Written straight into the grid's field, in hours.
    void SetServerTimeZone(int Hours) override { m_grid->ServerTimeZone = Hours; }
    void SetActive(bool Active) override { m_grid->SetActive(Active); }
};
// The broadcast viewer, a child window of the main window created once.
class BroadcastViewer final : public TBroadcastPart
{
public:
    // Created at once and kept, unlike the dialogs that are made for one modal showing, so the
    // mail list can be set long before the first mail is shown.
    explicit BroadcastViewer(QWidget *Owner) : m_dialog(TfrmBaseDlgEx::Create<TfrmBroadcastDlg>(Owner)) {}
    void SetMails(TMails *Mails) override
    {
        // The dialog belongs to the window tree and may be deleted before this part, hence the
        // test before each use. The mail list is held by pointer and has to stay alive as long as
        // the dialog may show it.
        if (m_dialog)
            m_dialog->Mails = Mails;
    }
    void ShowMails() override
    {
        if (m_dialog)
            m_dialog->ShowMails();
    }

private:
    TDialogPtr<TfrmBroadcastDlg> m_dialog;
};

// Keeps the active symbol and its decimals, so that the sell and buy buttons follow the prices
// of the symbol the user opened until the charts are drawn.
class EmptyChartManager final : public EmptyPart<TChartManagerPart>
{
public:
    using EmptyPart::EmptyPart;
    bool DrawsCharts() const override { return false; }
    void SetServerSettings(const TChartServerSettings &) override {}
    void SetSYSResources(TSYSResources *) override {}
    void SetTickContainer(TTickContainer *) override {}
    void AddEmptyTab() override { m_hasTab = true; }
    bool HasChart() const override { return false; }
    void OpenChart(const QByteArray &ShowSymbol, const QByteArray &Symbol, const QByteArray &, int Digits,
                   int Period) override
    {
        m_hasTab = true;
        m_symbol = Symbol;
        m_digits = Digits;
        if (OnChartActiveEvent)
            OnChartActiveEvent(Symbol, ShowSymbol, Period);
    }
    void SetPeriod(int) override {}
    void UpdateTick(const TTickRec &) override {}
    void ConfigIndicators() override {}
    bool HasActiveChart() const override { return m_hasTab; }
    QByteArray ActiveSymbol() const override { return m_symbol; }
    int ActiveDigits() const override { return m_digits; }
    void SetShowCursor(bool) override {}
    void ShowObjectList() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void StartDrawing(int) override {}
    void SetKStyle(int) override {}

private:
    bool m_hasTab = false;
    QByteArray m_symbol;
    int m_digits = 2;
};

// Holds no state: a call makes a new part whose object belongs to the caller and whose widget
// belongs to Parent. The names given here become Qt object names, so style sheets or findChild
// calls that use them depend on the exact spelling.
class StandardParts final : public TExplorerParts
{
public:
    std::unique_ptr<TQuoteTilesPart> CreateQuoteTiles(QWidget *Parent) override
    {
        return std::make_unique<QuoteTilesPart>(Parent, "RatePanel");
    }
    std::unique_ptr<TOrderGridPart> CreateOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<OrderGridPart>(Parent, "OrderGrid");
    }
    std::unique_ptr<TPendOrderGridPart> CreatePendOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<PendOrderGridPart>(Parent, "PendOrderGrid");
    }
    std::unique_ptr<THistOrderGridPart> CreateHistOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<HistOrderGridPart>(Parent, "HistOrderGrid");
    }
    std::unique_ptr<TAccountGridPart> CreateAccountGrid(QWidget *Parent) override
    {
        return std::make_unique<AccountGridPart>(Parent, "AccountGrid");
    }
    std::unique_ptr<TNewsPart> CreateNews(QWidget *Parent) override
    {
        return std::make_unique<NewsPart>(Parent, "NewsGrid");
    }
    std::unique_ptr<TChartManagerPart> CreateChartManager(QWidget *Parent) override
    {
        // The chart part comes from its own maker function, so the choice of chart implementation
        // is not made in this class.
        return MakeChartManagerPart(Parent);
    }
    std::unique_ptr<TBroadcastPart> CreateBroadcast(QWidget *Owner) override
    {
        // Owner is the main window and not a panel: the viewer fills no area, so it has no widget
        // to put into a layout.
        return std::make_unique<BroadcastViewer>(Owner);
    }
};

} // namespace

std::unique_ptr<TExplorerParts> TExplorerParts::Standard()
{
    return std::make_unique<StandardParts>();
}
