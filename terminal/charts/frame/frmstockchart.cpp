/*
 * Joins a chart widget to the container that fetches and updates its price history. LoadChart
 * sends a request; when the data arrives the bars are split into one array per column, loaded into
 * the chart, and the latest tick is laid on top. Later ticks go to the container first and come
 * back as changes of the last bar or as a new bar. DataReady is off from a request until its
 * history is loaded and blocks trade signals meanwhile. Clicks and bar details from the chart are
 * passed on under the frame's own symbol.
 */
#include "terminal/charts/frame/frmstockchart.h"

#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

#include <vector>

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/dialogs/chartwindows.h"
#include "terminal/core/net/tickcontainer.h"

TfrmStockChart::TfrmStockChart(QWidget *parent)
    : QWidget(parent)
    , m_windows(std::make_unique<TChartWindows>())
    , m_container(std::make_unique<TChartDataContainer>())
{
    // The frame is the Qt parent, so the chart is deleted with the frame's child widgets and must
    // not be deleted by hand.
    Chart = new TGP(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);

    // The chart gets a plain pointer here; m_windows keeps ownership of the dialogs.
    Chart->SetDialogs(m_windows.get());
    Chart->SetScale(7);
    Chart->SetTechWindows(1);
    Chart->SetPrevClose(-10000000.0);
    Chart->SetFormatStr(QStringLiteral("%7.2f"));
    Chart->SetStkName("AGK");
    Chart->SetStkLabel("AGK");
    Chart->SetWeek(ToGbk(Chart->Texts().PeriodName[wsDay]));
    Chart->SetShowFs(false);
    Chart->SetShowCursor(false);
    Chart->SetShowTab(false);
    Chart->SetShowBottom(true);
    Chart->SetShowTop(true);
    Chart->SetShowLeft(true);
    Chart->SetShowRight(true);
    Chart->SetShowBoard(false);
    Chart->SetShowHighLow(false);
    Chart->SetShowMenu(true);
    Chart->SetShowBar3d(false);
    Chart->SetZiXuan(false);
    Chart->SetLineColor(static_cast<CanvasColor>(clActiveBorder));
    Chart->SetFillColor(static_cast<CanvasColor>(clBlue));
    Chart->SetFillStyle(wNone);
    Chart->SetKStyle(ksBar);
    Chart->SetBoradWidth(100);
    Chart->SetFsAll(true);
    Chart->SetFsFull(false);
    Chart->SetPR10(false);
    Chart->SetColor(static_cast<CanvasColor>(clBlack));
    Chart->SetQuanStyle(qsNone);
    Chart->SetZhouQi(wsDay);
    Chart->SetShowHintSwitch(true);

    // Naming this as the context object ties the connection to the frame, so Qt drops it when the
    // frame goes.
    connect(m_container.get(), &TChartDataContainer::OnDataArrived, this,
            [this](TChartDataContainer *) { DataArrived(); });
    connect(m_container.get(), &TChartDataContainer::OnBarChanged, this,
            [this](TChartDataContainer *, const TTickRec &tick, const TChartData &bar, bool isNew) {
                BarChanged(tick, bar, isNew);
            });
    // The note is a child of the frame but not part of the layout, so it floats over the chart and
    // has to be positioned by PlaceHistoryNote.
    m_historyNote = new QLabel(this);
    m_historyNote->setObjectName(QStringLiteral("historyNote"));
    m_historyNote->setTextFormat(Qt::PlainText);
    m_historyNote->setAlignment(Qt::AlignCenter);
    m_historyNote->setStyleSheet(QStringLiteral("QLabel { color: #FFFF00; background: #202020; padding: 6px; }"));
    m_historyNote->hide();
    connect(m_container.get(), &TChartDataContainer::OnHistoryState, this,
            [this](TChartDataContainer *, TChartDataContainer::THistoryState state) { ShowHistoryState(int(state)); });
    connect(Chart, &TGP::OnTradeEvent, this,
            [this](TGP *, const QByteArray &symbol, bool sell) { ChartTradeEvent(symbol, sell); });
    connect(Chart, &TGP::OnShowKLineEvent, this,
            [this](TGP *, double open, double high, double low, double close, const QDateTime &dt) {
                ChartShowKLineEvent(open, high, low, close, dt);
            });
}

// The container goes before the chart: no reply can reach a half-destroyed frame. The chart may
// draw once more while the widgets are taken down, when this frame is no longer one: its events
// are cut off first.
TfrmStockChart::~TfrmStockChart()
{
    if (Chart)
        Chart->disconnect(this);
    // Resetting in the destructor body matters: the chart and the note still exist here, as the
    // QWidget base deletes child widgets later.
    m_container.reset();
}

void TfrmStockChart::SetTextTable(TSYSResources &table, const TChartTexts &texts)
{
    // A note that is already showing keeps its old wording until the next history state, because
    // ShowHistoryState reads the texts when it runs.
    Chart->SetTexts(texts);
    Chart->TranslatePopup(table);
    m_windows->SetTextTable(&table);
}

void TfrmStockChart::ShowHistoryState(int state)
{
    using State = TChartDataContainer::THistoryState;
    // The state travels as a plain int and is cast back here. States other than Waiting and Failed
    // hide the note.
    switch (State(state)) {
    case State::Waiting: m_historyNote->setText(Chart->Texts().HistoryWaiting); break;
    case State::Failed: m_historyNote->setText(Chart->Texts().HistoryFailed); break;
    default: m_historyNote->hide(); return;
    }
    // Placing comes after the text is set, because the note's size follows from its text.
    PlaceHistoryNote();
    m_historyNote->show();
    // The chart is a sibling widget that fills the frame, so the note has to be raised above it.
    m_historyNote->raise();
}

void TfrmStockChart::PlaceHistoryNote()
{
    m_historyNote->adjustSize();
    // Centred across, with a third of the free height above it: a note of 200 x 30 in a frame of
    // 800 x 600 goes to 300, 190.
    m_historyNote->move((width() - m_historyNote->width()) / 2, (height() - m_historyNote->height()) / 3);
}

void TfrmStockChart::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The position depends on the frame's size, so it is worked out again even while the note is
    // hidden.
    PlaceHistoryNote();
}

void TfrmStockChart::LoadChart(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol,
                               int digits, int period)
{
    // Cleared before anything else, so trade clicks are ignored while the old bars may still be on
    // screen under the new symbol.
    DataReady = false;
    ShowSymbol = showSymbol;
    Symbol = symbol;
    DSymbol = dSymbol;
    Digits = digits;
    Period = period;
    Request.FeedSymbol = dSymbol;
    Request.Period = period;
    Request.Digits = digits;
    Request.TimeZone = ServerTimeZone;
    // The request and symbol must be in place before SendRequest. The chart itself is not touched
    // until DataArrived.
    m_container->SetRequest(Request);
    m_container->Symbol = symbol;
    m_container->SendRequest();
}

void TfrmStockChart::SetPeriod(int period)
{
    // Asking for the current period again does not reload. The arguments are references to the
    // frame's own members, which LoadChart assigns to themselves, so LoadChart must not clear
    // those members before reading its arguments.
    if (period != Period)
        LoadChart(ShowSymbol, Symbol, DSymbol, Digits, period);
}

void TfrmStockChart::UpdateTick(const TTickRec &tick)
{
    // The tick is not drawn from here: bar changes reach the chart through the container's
    // OnBarChanged signal and BarChanged.
    if (m_container)
        m_container->ApplyTick(tick);
}

void TfrmStockChart::ZoomIn()
{
    Chart->ZoomIn();
}

void TfrmStockChart::ZoomOut()
{
    Chart->ZoomOut();
}

void TfrmStockChart::StartDrawing(int kind)
{
    Chart->StartDrawing(kind, 0xC0C0C0);
}

void TfrmStockChart::SetShowCursor(bool value)
{
    Chart->SetShowCursor(value);
}

void TfrmStockChart::ShowObjectList()
{
    Chart->ShowObjectList();
}

void TfrmStockChart::SetKStyle(int value)
{
    // 1 selects ksAmericia, and any other number falls back to ksBar.
    Chart->SetKStyle(value == 1 ? ksAmericia : ksBar);
}

void TfrmStockChart::AddIndicator(const QByteArray &name, bool rebuild)
{
    Chart->AddIndicator(name, rebuild);
}

void TfrmStockChart::SetIndicators(TIndicators *indicators)
{
    Chart->SetIndicators(indicators);
}

void TfrmStockChart::RebuildPanes()
{
    Chart->RebuildPanes();
}

int TfrmStockChart::PeriodIndex(int period)
{
    return ChartPeriod::PositionOf(period);
}

TWeekStyle TfrmStockChart::PeriodStyle(int period)
{
    // Periods are lengths in minutes: 1440 is a day, 10080 seven days and 43200 thirty days. 120
    // maps to wsNone, while a length not listed falls back to wsMin30.
    switch (period) {
    case 1: return wsMin1;
    case 5: return wsMin5;
    case 10: return wsMin10;
    case 15: return wsMin15;
    case 30: return wsMin30;
    case 60: return wsH1;
    case 120: return wsNone;
    case 240: return wsH4;
    case 1440: return wsDay;
    case 10080: return wsWeek;
    case 43200: return wsMonth;
    default: return wsMin30;
    }
}

QByteArray TfrmStockChart::PeriodCaption() const
{
    return ShowSymbol + "," + ChartPeriod::Label(Period).toLatin1();
}

std::pair<int, int> TfrmStockChart::TimeParts(quint32 unixTime)
{
    // Read as UTC, so the time zone of the computer does not shift the bars. 1007822100 is
    // 2001-12-08 14:35 and gives 20011208 and 1435.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(unixTime), Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year() * 10000 + d.month() * 100 + d.day(), h.hour() * 100 + h.minute()};
}

void TfrmStockChart::btnBuyClick()
{
    if (DataReady)
        emit OnSymbolTrade(this, Symbol, false);
}

void TfrmStockChart::DataArrived()
{
    // QString::arg replaces the lowest numbered marker, here %1, and leaves %7 alone, so 5 digits
    // give %7.5f.
    const QString format = QStringLiteral("%7.%1f").arg(Digits);
    Chart->ClearChart();
    // Drawn objects hold bar numbers of the bars they were drawn on; on other bars (another
    // period, another day's history) they would stand on other dates.
    Chart->DeleteDrawings();
    Chart->SetFormatStr(format);
    // The period style goes by the length of the period, not by its place in the table.
    Chart->SetZhouQi(PeriodStyle(Period));

    const std::vector<TChartData> &bars = m_container->Bars();
    const size_t n = bars.size();
    // The chart loads one column at a time, so the bar records are spread over seven arrays of
    // equal length, with index i meaning the same bar in all of them.
    std::vector<double> date(n), time(n), open(n), high(n), low(n), close(n), vol(n);
    for (size_t i = 0; i < n; ++i) {
        const auto [d, t] = TimeParts(bars[i].Time);
        date[i] = d;
        time[i] = t;
        open[i] = bars[i].Open;
        high[i] = bars[i].High;
        low[i] = bars[i].Low;
        close[i] = bars[i].Close;
        vol[i] = bars[i].Volume;
    }
    const int count = static_cast<int>(n);
    Chart->LoadSeries("date", date.data(), count, false);
    Chart->LoadSeries("time", time.data(), count, false);
    Chart->LoadSeries("open", open.data(), count, false);
    Chart->LoadSeries("high", high.data(), count, false);
    Chart->LoadSeries("low", low.data(), count, false);
    // The volume the history carries, for the indicators that read it.
    Chart->LoadSeries("vol", vol.data(), count, false);
    // The close goes last and alone passes true, as in BarChanged. Keep that order, so the other
    // columns are already in place at that point.
    Chart->LoadSeries("close", close.data(), count, true);

    Chart->SetStkName(ShowSymbol);
    Chart->SetStkLabel(Symbol);
    Chart->SetFormatStr(format);
    DataReady = true;

    // The last bar shows the current price at once.
    TTickRec last;
    // The tick must follow the loading, because it changes the last bar of the series just loaded.
    // Without a tick container or a stored tick, the history stands as it came.
    if (TickContainer && TickContainer->GetLastTick(Symbol, last))
        UpdateTick(last);
    // Panes are rebuilt at the end, when the history and the latest tick are both in.
    RebuildPanes();
}

void TfrmStockChart::BarChanged(const TTickRec &tick, const TChartData &bar, bool isNew)
{
    Chart->SetLastTick(tick);
    // Within a running bar the date, time and open stay fixed, so just the volume, high, low and
    // close are overwritten.
    if (!isNew) {
        Chart->UpdateSeries("vol", false, bar.Volume, false);
        Chart->UpdateSeries("high", false, bar.High, false);
        Chart->UpdateSeries("low", false, bar.Low, false);
        Chart->UpdateSeries("close", false, bar.Close, true);
        return;
    }
    // A new bar needs a value in all seven series, or the columns would no longer line up by bar
    // number.
    const auto [d, t] = TimeParts(bar.Time);
    Chart->UpdateSeries("date", true, d, false);
    Chart->UpdateSeries("time", true, t, false);
    Chart->UpdateSeries("open", true, bar.Open, false);
    Chart->UpdateSeries("high", true, bar.High, false);
    Chart->UpdateSeries("low", true, bar.Low, false);
    Chart->UpdateSeries("vol", true, bar.Volume, false);
    Chart->UpdateSeries("close", true, bar.Close, true);
}

void TfrmStockChart::ChartTradeEvent(const QByteArray &, bool sell)
{
    // Before the first history arrives a click does nothing.
    if (DataReady)
        emit OnSymbolTrade(this, Symbol, sell);
}

void TfrmStockChart::ChartShowKLineEvent(double open, double high, double low, double close, const QDateTime &dt)
{
    // Passes the bar's values on unchanged and adds the frame and its symbol, so a receiver can
    // tell which chart they belong to.
    emit OnSymbolShowKLineEvent(this, Symbol, open, high, low, close, dt);
}
