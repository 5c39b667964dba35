#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTabWidget>

#include "public/tickrec.h"
#include "terminal/charts/control/charttexts.h"
#include "terminal/charts/data/indicators.h"

class QStackedLayout;
class TSYSResources;
class TTickContainer;
class TZKLiveChart;
class TfrmStockChart;

// One chart tab: the bar chart frame over the live line of one symbol. Symbol and Period are
// those the tab was filled with; a later change of period alters the chart, not these two.
class TZKChartTabSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKChartTabSheet)

public:
    explicit TZKChartTabSheet(QWidget *parent = nullptr);

    QByteArray Symbol;
    int Period = 30;
    TfrmStockChart *StockChart = nullptr;
    TZKLiveChart *LiveChart = nullptr;

    // Which view is in front.
    void ShowLiveLine(bool live);
    bool LiveLineShown() const;

private:
    QStackedLayout *m_stack = nullptr;
};

// The tabbed chart area of the main window: up to five chart tabs, one per opened symbol, each
// with its own history connections. It owns the indicator definitions of "Chart.ind", shares them
// with every chart, passes every tick to every tab and reports trade clicks, the cross-hair bar
// and the change of the active tab.
class TZKChartXMng final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKChartXMng)

public:
    static constexpr int MaxTabs = 5;

    // Reads "Chart.ind" from programFolder (empty: the program's folder), which also holds
    // "chartind.dat".
    explicit TZKChartXMng(QWidget *parent = nullptr, const QString &programFolder = QString());
    ~TZKChartXMng() override;

    int TickCenter_Port = 0;
    QString TickCenter_Host;
    int ServerTimeZone = 8;
    int ProxyIs = 0;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
    QString ProxyHost;
    // The price store, handed to every frame (not owned).
    TTickContainer *TickContainer = nullptr;
    // The text table of the charts' texts, popup menus and dialogs (not owned; none: Chinese).
    TSYSResources *Resources = nullptr;
    // Whether the trade clicks are passed on (only when the customer may trade).
    bool TradeEvents = false;
    TIndicators Indicators;

    void AddEmptyTab();
    void OpenChart(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol, int digits,
                   int period);
    // Period in minutes for the bar chart of the active tab; 0 or below brings its live line.
    void SetPeriod(int period);
    void UpdateTick(const TTickRec &tick);
    // The configuration dialog on the definitions; on OK they are saved and every chart rebuilds.
    void ConfigIndicators();
    TfrmStockChart *ActiveChart() const;
    TZKChartTabSheet *Tab(int index) const;
    bool HasChart() const { return false; }
    // Whether the tab at index may be closed: never the last one.
    bool TabCanClose(int index) const;
    // Closes the tab at index when it may be closed; it is deleted from the event loop.
    void CloseTab(int index);
    // Whether the tab at index shows its close button.
    bool CloseButtonShown(int index) const;

signals:
    void OnSymbolTrade(QObject *Sender, const QByteArray &Symbol, bool Sell);
    void OnChartActiveEvent(const QByteArray &Symbol, const QByteArray &ShowSymbol, int Period);
    void OnSymbolShowKLineEvent(QObject *Sender, const QByteArray &Symbol, double Open, double High, double Low,
                                double Close, const QDateTime &Dt);

private:
    TZKChartTabSheet *NewTab();
    void ConnectTab(TZKChartTabSheet *tab);
    void SetCloseButton(int index, bool shown);
    void UpdateCloseButtons();
    void PageChanged();
    QByteArrayList ShownIndicatorNames() const;
    // The chart texts of the text table (the built-in ones without a table).
    TChartTexts Texts() const;

    QString m_folder;
};
