/*
 * Builds the tabs of the chart area and keeps each filled with a bar chart and a live line of the
 * same symbol. OpenChart brings a matching tab forward, fills the lone empty tab or makes a new
 * one, then has both views request their history. UpdateTick hands a tick to both views of each
 * tab, while trade clicks and cross-hair bars come back as signals of this widget. The frames work
 * on the address of the one Indicators object held here. PageChanged reports the active chart
 * whenever the current page changes.
 */
#include "terminal/charts/frame/zkchartxmng.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolButton>

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "public/log.h"
#include "terminal/charts/control/charttemplate.h"
#include "terminal/charts/control/filesavetext.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/dialogs/frmindicatorscfg.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zklivechart.h"

namespace {

// The close glyph of a tab: a light cross on the tab colour.
QIcon CloseGlyph()
{
    QPixmap glyph(12, 12);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 2));
    p.drawLine(3, 3, 8, 8);
    p.drawLine(8, 3, 3, 8);
    return QIcon(glyph);
}

// Copies the server address and proxy as they are now. A container does not follow later changes
// of the manager, so the copy is repeated before each load.
void CopySettings(TChartDataContainer *c, const TZKChartXMng &m)
{
    c->TickCenter_Host = m.TickCenter_Host;
    c->TickCenter_Port = m.TickCenter_Port;
    c->ProxyIs = m.ProxyIs;
    c->ProxyHost = m.ProxyHost;
    c->ProxyPort = m.ProxyPort;
    c->ProxyUser = m.ProxyUser;
    c->ProxyPassword = m.ProxyPassword;
}

} // namespace

// Both views exist from the start and fill the same area, so switching between them loses neither
// the bars nor the points. The bar chart is in front first.
TZKChartTabSheet::TZKChartTabSheet(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    StockChart = new TfrmStockChart(this);
    LiveChart = new TZKLiveChart(this);
    m_stack->addWidget(StockChart);
    m_stack->addWidget(LiveChart);
    m_stack->setCurrentWidget(StockChart);
}

void TZKChartTabSheet::ShowLiveLine(bool live)
{
    m_stack->setCurrentWidget(live ? static_cast<QWidget *>(LiveChart) : StockChart);
}

bool TZKChartTabSheet::LiveLineShown() const
{
    return m_stack->currentWidget() == LiveChart;
}

TZKChartXMng::TZKChartXMng(QWidget *parent, const QString &programFolder)
    : QTabWidget(parent)
    , m_folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: 1px solid #1D1D1B; }"
        "QTabBar { background: #3B3B3B; }"
        "QTabBar::tab { background: #3B3B3B; color: #9A9A9A; border: 1px solid #1D1D1B; padding: 3px 8px; }"
        "QTabBar::tab:selected { background: #3B3B3B; color: #FFFFFF; }"));
    // Connected before a tab exists, so the page change caused by the first addTab is reported
    // too.
    connect(this, &QTabWidget::currentChanged, this, [this](int) { PageChanged(); });
    Indicators.LoadFromXml(QDir(m_folder).filePath(QStringLiteral("Chart.ind")));
}

TZKChartXMng::~TZKChartXMng() = default;

TZKChartTabSheet *TZKChartXMng::Tab(int index) const
{
    // Gives null for an index without a page, such as the -1 that currentIndex returns while there
    // are no tabs. Callers test the result for this reason.
    return qobject_cast<TZKChartTabSheet *>(widget(index));
}

TZKChartTabSheet *TZKChartXMng::NewTab()
{
    auto *tab = new TZKChartTabSheet(this);
    CopySettings(tab->StockChart->Container(), *this);
    CopySettings(tab->LiveChart->Container(), *this);
    tab->StockChart->ServerTimeZone = ServerTimeZone;
    tab->LiveChart->ServerTimeZone = ServerTimeZone;
    tab->StockChart->SetIndicators(&Indicators);
    // Without a text table the views keep their built-in texts. A table set later does not reach
    // this tab from here.
    if (Resources) {
        const TChartTexts texts(*Resources);
        tab->StockChart->SetTextTable(*Resources, texts);
        tab->LiveChart->SetTexts(texts);
    }
    return tab;
}

void TZKChartXMng::AddEmptyTab()
{
    if (count() >= MaxTabs)
        return;
    TZKChartTabSheet *tab = NewTab();
    const int index = addTab(tab, QString());
    // The tab is already counted here: the first tab gets 1 > 1, so no close button, and the
    // second gets 2 > 1 and shows one.
    SetCloseButton(index, count() > 1);
    setCurrentIndex(index);
}

void TZKChartXMng::ConnectTab(TZKChartTabSheet *tab)
{
    TfrmStockChart *frame = tab->StockChart;
    // A reused tab may be connected already. Dropping the old connections first keeps one click
    // from being emitted twice.
    disconnect(frame, nullptr, this, nullptr);
    connect(frame, &TfrmStockChart::OnSymbolTrade, this, [this](QObject *sender, const QByteArray &symbol, bool sell) {
        // Tested at each click rather than when connecting, so a change of TradeEvents takes
        // effect at once on open tabs.
        if (TradeEvents)
            emit OnSymbolTrade(sender, symbol, sell);
    });
    connect(frame, &TfrmStockChart::OnSymbolShowKLineEvent, this, &TZKChartXMng::OnSymbolShowKLineEvent);
}

TChartTexts TZKChartXMng::Texts() const
{
    return Resources ? TChartTexts(*Resources) : TChartTexts();
}

QByteArrayList TZKChartXMng::ShownIndicatorNames() const
{
    return ReadChartTemplate(QDir(m_folder).filePath(QStringLiteral("chartind.dat")));
}

void TZKChartXMng::OpenChart(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol,
                             int digits, int period)
{
    if (count() >= MaxTabs)
        return;
    for (int i = 0; i < count(); ++i) {
        TZKChartTabSheet *tab = Tab(i);
        // Compares with the period the tab was opened with, not one chosen later through
        // SetPeriod. Symbols match without regard to letter case.
        if (tab && tab->Period == period && tab->Symbol.compare(symbol, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
    }
    TZKChartTabSheet *tab = nullptr;
    // A single tab without a symbol is the placeholder made by AddEmptyTab. It is filled in place
    // instead of leaving a blank tab beside the new chart.
    if (count() == 1 && Tab(0) && Tab(0)->Symbol.isEmpty())
        tab = Tab(0);
    const bool fresh = tab == nullptr;
    if (fresh)
        tab = NewTab();

    tab->Symbol = symbol;
    tab->Period = period;
    // The placeholder may have been made before the server or proxy was known, so the settings are
    // copied again. They must be in place before the load calls below; LoadLive, for one, puts
    // ServerTimeZone into its request.
    CopySettings(tab->StockChart->Container(), *this);
    CopySettings(tab->LiveChart->Container(), *this);
    tab->StockChart->ServerTimeZone = ServerTimeZone;
    tab->LiveChart->ServerTimeZone = ServerTimeZone;
    tab->StockChart->TickContainer = TickContainer;
    tab->StockChart->SetIndicators(&Indicators);
    ConnectTab(tab);

    tab->StockChart->LoadChart(showSymbol, symbol, dSymbol, digits, period);
    tab->LiveChart->LoadLive(showSymbol, symbol, dSymbol, digits);
    // Blank entries of the template are skipped. The names are added with rebuild off, one after
    // the other.
    for (const QByteArray &name : ShownIndicatorNames()) {
        if (!name.trimmed().isEmpty())
            tab->StockChart->AddIndicator(name.trimmed(), false);
    }

    const QString caption = FromGbk(tab->StockChart->PeriodCaption());
    int index = indexOf(tab);
    // A new tab joins the widget after it has been loaded: adding the very first one changes the
    // current page at once, and PageChanged then reads the symbol and period from its frame.
    if (fresh)
        index = addTab(tab, caption);
    else
        setTabText(index, caption);
    setCurrentIndex(index);
    UpdateCloseButtons();
}

void TZKChartXMng::SetPeriod(int period)
{
    TZKChartTabSheet *tab = Tab(currentIndex());
    if (!tab)
        return;
    // A positive period returns to the bar chart even when the live line was in front. Zero or
    // less leaves the bar chart's period alone, so its bars are still there on return.
    if (period > 0) {
        tab->ShowLiveLine(false);
        tab->StockChart->SetPeriod(period);
        setTabText(currentIndex(), FromGbk(tab->StockChart->PeriodCaption()));
    } else {
        tab->ShowLiveLine(true);
        setTabText(currentIndex(), FromGbk(tab->LiveChart->ShowSymbol) + Texts().LiveLineTab);
    }
}

void TZKChartXMng::UpdateTick(const TTickRec &tick)
{
    // Ticks go to hidden tabs and hidden views as well, so a view is current when it comes to the
    // front. The live line drops ticks of other symbols itself.
    for (int i = 0; i < count(); ++i) {
        if (TZKChartTabSheet *tab = Tab(i)) {
            tab->StockChart->UpdateTick(tick);
            tab->LiveChart->ApplyTick(tick);
        }
    }
}

void TZKChartXMng::ConfigIndicators()
{
    // The dialog works on a copy, so cancelling leaves the definitions the charts are using
    // untouched.
    TIndicators edited = Indicators;
    // False also when this window went while the dialog ran (the dialog is its child).
    if (!TfrmIndicatorsCfg::Execute(this, edited, false, Resources))
        return;
    // Edits that did not reach the file would be gone at the next start while the charts showed
    // them: they are not applied, and the old file stays as it was.
    QString reason;
    if (!edited.SaveToXml(Indicators.XmlFileName, &reason)) {
        const TChartTexts texts = Texts();
        const QString text = texts.IndicatorsNotSaved + QLatin1Char('\n')
            + FileSaveFailureText(Indicators.XmlFileName, reason, texts.UnknownError);
        Log(QStringLiteral("TZKChartXMng: indicator definitions not saved: %1").arg(text));
        ShowInfoBox(this, texts.Boxes.Info, text);
        return;
    }
    // Assigned into the same object because the frames hold its address. The panes are rebuilt
    // afterwards to take up the new definitions.
    Indicators = edited;
    for (int i = 0; i < count(); ++i) {
        if (TZKChartTabSheet *tab = Tab(i))
            tab->StockChart->RebuildPanes();
    }
}

TfrmStockChart *TZKChartXMng::ActiveChart() const
{
    TZKChartTabSheet *tab = Tab(currentIndex());
    return tab ? tab->StockChart : nullptr;
}

bool TZKChartXMng::TabCanClose(int) const
{
    // The answer depends on the number of tabs alone and is the same for each index.
    return count() > 1;
}

void TZKChartXMng::CloseTab(int index)
{
    TZKChartTabSheet *tab = Tab(index);
    if (!tab || !TabCanClose(index))
        return;
    // removeTab takes the page out of the widget but does not delete it, so the tab pointer stays
    // valid for the steps below.
    removeTab(index);
    // The tab may be in the middle of a handler of its own (a reply, a click): it goes from
    // the event loop, and its history connections end with it.
    tab->hide();
    tab->setParent(nullptr);
    tab->deleteLater();
    // Called directly as well, because removing a tab in the background need not change the
    // current page. When two tabs become one, this hides the close button of the one that stays.
    PageChanged();
}

void TZKChartXMng::SetCloseButton(int index, bool shown)
{
    QTabBar *bar = tabBar();
    auto *button = qobject_cast<QToolButton *>(bar->tabButton(index, QTabBar::RightSide));
    // The button is made on the first call for a tab and afterwards just shown or hidden.
    if (!button) {
        button = new QToolButton(bar);
        button->setIcon(CloseGlyph());
        button->setAutoRaise(true);
        button->setFixedSize(14, 14);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        // The click handler keeps the page, not the index, since indexes move when an earlier tab
        // closes: after tab 0 goes, the page at 2 is at 1, and indexOf finds it there.
        QWidget *page = widget(index);
        connect(button, &QToolButton::clicked, this, [this, page] { CloseTab(indexOf(page)); });
        bar->setTabButton(index, QTabBar::RightSide, button);
    }
    button->setVisible(shown);
}

bool TZKChartXMng::CloseButtonShown(int index) const
{
    QWidget *button = tabBar()->tabButton(index, QTabBar::RightSide);
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // main window is not on screen.
    return button && !button->isHidden();
}

void TZKChartXMng::UpdateCloseButtons()
{
    const bool shown = count() > 1;
    for (int i = 0; i < count(); ++i)
        SetCloseButton(i, shown);
}

void TZKChartXMng::PageChanged()
{
    if (count() == 1)
        SetCloseButton(currentIndex(), false);
    // With no tabs left there is no active chart and nothing is emitted.
    if (TfrmStockChart *frame = ActiveChart())
        emit OnChartActiveEvent(frame->Symbol, frame->ShowSymbol, frame->Period);
}
