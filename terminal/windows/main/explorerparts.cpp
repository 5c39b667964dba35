#include "terminal/windows/main/explorerparts.h"

#include "terminal/windows/account/frmbroadcastdlg.h"
#include "terminal/windows/base/frmbasedlgex.h"

#include <QWidget>

namespace {

// An empty area with the part's object name, for parts whose window is not there yet.
QWidget *EmptyArea(QWidget *Parent, const char *Name)
{
    auto *area = new QWidget(Parent);
    area->setObjectName(QString::fromLatin1(Name));
    return area;
}

template <class Base>
class EmptyPart : public Base
{
public:
    EmptyPart(QWidget *Parent, const char *Name) : m_widget(EmptyArea(Parent, Name)) {}
    QWidget *Widget() const override { return m_widget; }

private:
    QWidget *m_widget;
};

class EmptyTiles final : public EmptyPart<TQuoteTilesPart>
{
public:
    using EmptyPart::EmptyPart;
    void SetSYSResources(TSYSResources *) override {}
    void SetProducts(TProducts *) override {}
    void SetGroupTradable(bool) override {}
    void UpdateTick(const TTickRec &) override {}
};

class EmptyOrderGrid final : public EmptyPart<TOrderGridPart>
{
public:
    using EmptyPart::EmptyPart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetBills(TCustBills *) override {}
    void SetCustomer(TCustomerItem *) override {}
    void SetPopupMenu(QMenu *) override {}
    void Reload() override {}
    void UpdateTick(const TTickRec &) override {}
};

class EmptyPendOrderGrid final : public EmptyPart<TPendOrderGridPart>
{
public:
    using EmptyPart::EmptyPart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetBills(TCustBills *) override {}
    void Reload() override {}
    void UpdateTick(const TTickRec &) override {}
};

class EmptyHistOrderGrid final : public EmptyPart<THistOrderGridPart>
{
public:
    using EmptyPart::EmptyPart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetHistorys(TCustHistorys *) override {}
    void Reload() override {}
};

class EmptyAccountGrid final : public EmptyPart<TAccountGridPart>
{
public:
    using EmptyPart::EmptyPart;
    void Setup(TSYSResources *) override {}
    void SetCustomer(TCustomerItem *) override {}
    void LoadCustomer() override {}
    void RefreshValues() override {}
};

class EmptyNews final : public EmptyPart<TNewsPart>
{
public:
    using EmptyPart::EmptyPart;
    void Setup(TSYSResources *) override {}
    void SetFeedURL(const QString &) override {}
    void SetServerTimeZone(int) override {}
    void SetActive(bool) override {}
};

// The broadcast viewer, a child window of the main window created once.
class BroadcastViewer final : public TBroadcastPart
{
public:
    explicit BroadcastViewer(QWidget *Owner) : m_dialog(TfrmBaseDlgEx::Create<TfrmBroadcastDlg>(Owner)) {}
    void SetMails(TMails *Mails) override
    {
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

class StandardParts final : public TExplorerParts
{
public:
    std::unique_ptr<TQuoteTilesPart> CreateQuoteTiles(QWidget *Parent) override
    {
        return std::make_unique<EmptyTiles>(Parent, "RatePanel");
    }
    std::unique_ptr<TOrderGridPart> CreateOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<EmptyOrderGrid>(Parent, "OrderGrid");
    }
    std::unique_ptr<TPendOrderGridPart> CreatePendOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<EmptyPendOrderGrid>(Parent, "PendOrderGrid");
    }
    std::unique_ptr<THistOrderGridPart> CreateHistOrderGrid(QWidget *Parent) override
    {
        return std::make_unique<EmptyHistOrderGrid>(Parent, "HistOrderGrid");
    }
    std::unique_ptr<TAccountGridPart> CreateAccountGrid(QWidget *Parent) override
    {
        return std::make_unique<EmptyAccountGrid>(Parent, "AccountGrid");
    }
    std::unique_ptr<TNewsPart> CreateNews(QWidget *Parent) override
    {
        return std::make_unique<EmptyNews>(Parent, "NewsGrid");
    }
    std::unique_ptr<TChartManagerPart> CreateChartManager(QWidget *Parent) override
    {
        return std::make_unique<EmptyChartManager>(Parent, "ChartMng");
    }
    std::unique_ptr<TBroadcastPart> CreateBroadcast(QWidget *Owner) override
    {
        return std::make_unique<BroadcastViewer>(Owner);
    }
};

} // namespace

std::unique_ptr<TExplorerParts> TExplorerParts::Standard()
{
    return std::make_unique<StandardParts>();
}
