#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QWidget>

#include "public/tickrec.h"
#include "terminal/charts/data/historyrequest.h"
#include "terminal/charts/formula/charttypes.h"

#include <memory>
#include <utility>

class QLabel;
class TChartDataContainer;
class TChartTexts;
class TChartWindows;
class TGP;
class TIndicators;
class TSYSResources;
class TTickContainer;
struct TChartData;

// The bar chart of one symbol and period in a chart tab: the chart control fed from its own
// history connection, live bars from ticks, and the control's trade clicks and cross-hair bar
// passed on as the frame's events.
class TfrmStockChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmStockChart)

public:
    explicit TfrmStockChart(QWidget *parent = nullptr);
    ~TfrmStockChart() override;

    int ServerTimeZone = 8;
    // Whether a history reply has been shown; false from each LoadChart until it arrives.
    bool DataReady = false;
    QByteArray ShowSymbol;
    QByteArray Symbol;
    QByteArray DSymbol;
    int Digits = 0;
    int Period = 0;
    THistoryRequestRec Request;
    // The price store, read once after each history reply (not owned).
    TTickContainer *TickContainer = nullptr;

    TGP *Chart = nullptr;
    TChartDataContainer *Container() const { return m_container.get(); }
    // The note over the chart while its history is awaited or after it failed (child of the
    // frame, hidden once the history is shown).
    QLabel *HistoryNote() const { return m_historyNote; }

    // Puts the chart, its notes, its popup and its dialogs into the language of the text table
    // (not owned; it outlives the frame).
    void SetTextTable(TSYSResources &table, const TChartTexts &texts);

    // Asks the history server for the bars of a symbol and period; the chart shows the previous
    // bars until the reply arrives.
    void LoadChart(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol, int digits,
                   int period);
    // Reloads with another period (nothing when it is the same).
    void SetPeriod(int period);
    void UpdateTick(const TTickRec &tick);

    // Forwarders to the chart control.
    void ZoomIn();
    void ZoomOut();
    void StartDrawing(int kind);
    void SetShowCursor(bool value);
    void ShowObjectList();
    void SetKStyle(int value);
    void AddIndicator(const QByteArray &name, bool rebuild);
    void SetIndicators(TIndicators *indicators);
    void RebuildPanes();

    // Position of a period in the period table (M30's position when it is not there).
    static int PeriodIndex(int period);
    // The chart control's period style for a period in minutes: the style of that length, none
    // for two hours, M30 for any period not in the list.
    static TWeekStyle PeriodStyle(int period);
    // "name,label", the label of the period empty when it is not in the table.
    QByteArray PeriodCaption() const;
    // A bar time as the numbers the formulas read: YYYYMMDD and hhmm (no zone shift).
    static std::pair<int, int> TimeParts(quint32 unixTime);

    // The buy button's click: a buy request once the history has arrived.
    void btnBuyClick();

    // Handlers of the container and of the chart control.
    void DataArrived();
    void BarChanged(const TTickRec &tick, const TChartData &bar, bool isNew);
    void ChartTradeEvent(const QByteArray &symbol, bool sell);
    void ChartShowKLineEvent(double open, double high, double low, double close, const QDateTime &dt);

signals:
    void OnSymbolTrade(QObject *Sender, const QByteArray &Symbol, bool Sell);
    void OnSymbolShowKLineEvent(QObject *Sender, const QByteArray &Symbol, double Open, double High, double Low,
                                double Close, const QDateTime &Dt);

private:
    void ShowHistoryState(int state);
    void PlaceHistoryNote();
    void resizeEvent(QResizeEvent *e) override;

    QLabel *m_historyNote = nullptr;
    std::unique_ptr<TChartWindows> m_windows;
    std::unique_ptr<TChartDataContainer> m_container;
};
