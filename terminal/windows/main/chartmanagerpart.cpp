/*
 * Puts the chart manager widget behind the part interface of the main window. Calls go down to the
 * manager or to its active chart, and the manager's signals come back up through the callbacks of
 * the part. Commands for a chart do nothing while no chart is active, so callers need not check
 * first. The trade callback should be set before a tab or chart is opened, because its presence is
 * passed on at that moment.
 */
#include "terminal/windows/main/chartmanagerpart.h"

#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"

#include <QDateTime>

namespace {

// A date-time as the records count it: days since 30 December 1899, the time as the fraction.
double RecordDateTime(const QDateTime &dt)
{
    // 25569 is the number of days from 30 December 1899 to 1 January 1970. Noon UTC on 2 January
    // 1970 is 129600 seconds, so 1.5 + 25569 = 25570.5. The result counts in UTC and in whole
    // seconds.
    return static_cast<double>(dt.toSecsSinceEpoch()) / 86400.0 + 25569.0;
}

class ChartManagerPart final : public TChartManagerPart
{
public:
    // The lambdas capture this and the connections have no context object, so they last as long as
    // the manager: the part has to stay alive while the manager can still send signals.
    explicit ChartManagerPart(QWidget *Parent) : m_mng(new TZKChartXMng(Parent))
    {
        m_mng->setObjectName(QStringLiteral("ChartMng"));
        QObject::connect(m_mng, &TZKChartXMng::OnSymbolTrade,
                         [this](QObject *Sender, const QByteArray &Symbol, bool Sell) {
                             // The callback is looked up at each signal, so it can be set or
                             // replaced after construction; without one the signal is dropped.
                             if (OnSymbolTrade)
                                 OnSymbolTrade(Sender, Symbol, Sell ? ttSell : ttBuy);
                         });
        QObject::connect(m_mng, &TZKChartXMng::OnChartActiveEvent,
                         [this](const QByteArray &Symbol, const QByteArray &ShowSymbol, int Period) {
                             if (OnChartActiveEvent)
                                 OnChartActiveEvent(Symbol, ShowSymbol, Period);
                         });
        QObject::connect(m_mng, &TZKChartXMng::OnSymbolShowKLineEvent,
                         [this](QObject *Sender, const QByteArray &Symbol, double Open, double High, double Low,
                                double Close, const QDateTime &Dt) {
                             if (OnSymbolShowKLineEvent)
                                 OnSymbolShowKLineEvent(Sender, Symbol, Open, High, Low, Close, RecordDateTime(Dt));
                         });
    }

    QWidget *Widget() const override { return m_mng; }
    bool DrawsCharts() const override { return true; }
    void SetServerSettings(const TChartServerSettings &Settings) override
    {
        // The values are copied, so a later change to Settings reaches the manager only through
        // another call.
        m_mng->TickCenter_Host = Settings.TickCenter_Host;
        m_mng->TickCenter_Port = Settings.TickCenter_Port;
        m_mng->ProxyIs = Settings.ProxyIs;
        m_mng->ProxyHost = Settings.ProxyHost;
        m_mng->ProxyPort = Settings.ProxyPort;
        m_mng->ProxyUser = Settings.ProxyUser;
        m_mng->ProxyPassword = Settings.ProxyPassword;
        m_mng->ServerTimeZone = Settings.ServerTimeZone;
    }
    void SetSYSResources(TSYSResources *Resources) override { m_mng->Resources = Resources; }
    void SetTickContainer(TTickContainer *TickContainer) override { m_mng->TickContainer = TickContainer; }
    void AddEmptyTab() override
    {
        // Tells the manager whether somebody takes trade requests. It is refreshed here and in
        // OpenChart, so a handler set later is noticed at the next of these calls.
        m_mng->TradeEvents = static_cast<bool>(OnSymbolTrade);
        m_mng->AddEmptyTab();
    }
    bool HasChart() const override { return m_mng->HasChart(); }
    void OpenChart(const QByteArray &ShowSymbol, const QByteArray &Symbol, const QByteArray &DSymbol, int Digits,
                   int Period) override
    {
        m_mng->TradeEvents = static_cast<bool>(OnSymbolTrade);
        m_mng->OpenChart(ShowSymbol, Symbol, DSymbol, Digits, Period);
    }
    void SetPeriod(int Period) override { m_mng->SetPeriod(Period); }
    void UpdateTick(const TTickRec &Tick) override { m_mng->UpdateTick(Tick); }
    void ConfigIndicators() override { m_mng->ConfigIndicators(); }
    bool HasActiveChart() const override
    {
        const TfrmStockChart *chart = m_mng->ActiveChart();
        // A chart that has no symbol yet does not count as active here, although ActiveDigits and
        // the drawing commands still use it.
        return chart && !chart->Symbol.isEmpty();
    }
    QByteArray ActiveSymbol() const override
    {
        const TfrmStockChart *chart = m_mng->ActiveChart();
        return chart ? chart->Symbol : QByteArray();
    }
    int ActiveDigits() const override
    {
        const TfrmStockChart *chart = m_mng->ActiveChart();
        // Without an active chart two decimals are assumed, so callers can format a price in any
        // case.
        return chart ? chart->Digits : 2;
    }
    void SetShowCursor(bool Value) override
    {
        // Only the active chart is told; charts on other tabs keep their setting.
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->SetShowCursor(Value);
    }
    void ShowObjectList() override
    {
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->ShowObjectList();
    }
    void ZoomIn() override
    {
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->ZoomIn();
    }
    void ZoomOut() override
    {
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->ZoomOut();
    }
    void StartDrawing(int Kind) override
    {
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->StartDrawing(Kind);
    }
    void SetKStyle(int Style) override
    {
        if (TfrmStockChart *chart = m_mng->ActiveChart())
            chart->SetKStyle(Style);
    }

private:
    TZKChartXMng *m_mng; // owned by the panel it fills
};

} // namespace

std::unique_ptr<TChartManagerPart> MakeChartManagerPart(QWidget *Parent)
{
    // The caller owns just the adapter. The manager widget was created with Parent and is deleted
    // by it.
    return std::make_unique<ChartManagerPart>(Parent);
}
