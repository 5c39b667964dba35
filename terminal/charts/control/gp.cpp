/*
 * Runs the chart widget: it owns the formula engines, feeds them series, compiles indicators into
 * panes and keeps layout and display settings in step. Engine 0 holds the price data and the other
 * pane engines are built on it; two further engines serve the intraday view, which m_showFs
 * selects. New data goes to the main engine, Recalc or the paced RecalcLive evaluates the shown
 * panes, and DrawChart follows. paintEvent only copies m_buffer, unless the widget's size has
 * changed. Setters that touch several engines write the same value to each, so a getter can read
 * just one.
 */
#include "terminal/charts/control/gp.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/canvas/pixelmath.h"
#include "terminal/charts/control/charttemplate.h"
#include "terminal/charts/control/priceformat.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int DynaInfoSize = 101;
constexpr int FinanceInfoSize = 101;
constexpr int IndexInfoSize = 8;

QByteArray UpperGbk(const QByteArray &name)
{
    // Upper-casing the bytes would change the second byte of a Chinese character.
    return ToGbk(FromGbk(name).toUpper());
}

// Used both for new engines and in ClearChart, so that no figures of an earlier symbol stay behind
// in the engine.
void GiveZeroInfo(TGS &gs)
{
    gs.SetDynaInfo(TArrayOfSingle(DynaInfoSize, 0.0f));
    gs.SetFinanceInfo(TArrayOfSingle(FinanceInfoSize, 0.0f));
    gs.SetIndexInfo(TArrayOfSingle(IndexInfoSize, 0.0f));
}

} // namespace

// The pacer's callback holds this object's pointer and runs RecalcLive when a requested live
// update falls due.
TGP::TGP(QWidget *parent) : QWidget(parent), m_livePacer([this] { RecalcLive(); })
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The widget covers itself with its own image, so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tabNames = {ToGbk(QStringLiteral("指标")),
                  "BOLL",
                  "DMI",
                  "KDJ",
                  "W&R",
                  "BIAS",
                  "MACD",
                  "CCI",
                  "CR",
                  "MA",
                  "RSI",
                  "ROC",
                  "PSY"};
    m_tabWidths.assign(size_t(m_tabNames.size()), 0);
    m_range.AnchorWidth = width();
    m_templateFile = ChartTemplateFileName();
    // Engines take their first settings from the members, so these must have their starting values
    // by now.
    CreateEngines();
    CreatePopup();
}

TGP::~TGP() = default;

// The order matters: the volume engine is given a pointer to the intraday engine, the lower panes
// one to the main engine, and each painter a reference to its pane's engine, so these must exist
// first.
void TGP::CreateEngines()
{
    m_intradayEngine = std::make_unique<TGS>();
    m_intradayEngine->Display().Intraday = true;
    m_intradayEngine->Display().MainPane = true;
    m_intradayEngine->SetDisplay(true, false, true, true);

    m_intradayVolumeEngine = std::make_unique<TGS>(m_intradayEngine.get());
    m_intradayVolumeEngine->Display().Intraday = true;
    m_intradayVolumeEngine->SetDisplay(false, true, true, true);

    m_paneEngines[0] = std::make_unique<TGS>();
    TGS &main = *m_paneEngines[0];
    main.SetPeriod(wsDay);
    main.Display().MainPane = true;
    main.SetDisplay(true, false, false, true);
    main.Display().ShowBar3d = true;
    for (int i = 1; i < MaxPanes; ++i) {
        m_paneEngines[size_t(i)] = std::make_unique<TGS>(&main);
        m_paneEngines[size_t(i)]->SetPeriod(wsDay);
        m_paneEngines[size_t(i)]->SetDisplay(true, false, false, true);
    }
    for (int i = 0; i < MaxPanes; ++i)
        m_painters[size_t(i)] = std::make_unique<PanePainter>(*m_paneEngines[size_t(i)]);

    // Only the lowest shown pane carries the bottom axis; SetTechWindows moves the flag when the
    // number of panes changes.
    PaneEngine(m_techWindows - 1).Display().ShowBottom = true;
    GiveZeroInfo(main);
    GiveZeroInfo(*m_intradayEngine);
    for (TGS *gs : AllEngines()) {
        gs->SetPrevClose(NoPrevClose);
        PaneDisplay &d = gs->Display();
        d.ShowHighLow = m_showHighLow;
        d.ShowBar3d = m_showBar3d;
        d.LineColor = m_lineColor;
        d.KStyle = m_kStyle;
    }
}

// The two intraday engines come first, then pane i at index i + 2. Hidden panes are included, so a
// pane shown later already has the current settings.
std::array<TGS *, TGP::EngineCount> TGP::AllEngines() const
{
    std::array<TGS *, EngineCount> all{};
    all[0] = m_intradayEngine.get();
    all[1] = m_intradayVolumeEngine.get();
    for (int i = 0; i < MaxPanes; ++i)
        all[size_t(i + 2)] = m_paneEngines[size_t(i)].get();
    return all;
}

std::string TGP::Utf8(const QByteArray &gbk) const
{
    return FromGbk(gbk).toStdString();
}

void TGP::LockPaint()
{
    // A plain flag, not a count: after two calls of LockPaint, the first UnlockPaint ends the
    // lock.
    m_paintLocked = true;
}

void TGP::UnlockPaint()
{
    m_paintLocked = false;
    DrawChart();
}

// --- data and panes ---------------------------------------------------------------------------

void TGP::NoteEngineOverflow()
{
    // The engine refuses a series past its capacity and keeps its message; on the live path that
    // happens on every tick, so the log gets it once per chart.
    TGS &main = MainEngine();
    if (main.ErrorText().empty())
        return;
    if (!m_overflowLogged) {
        m_overflowLogged = true;
        Log(QStringLiteral("TGP %1: %2").arg(FromGbk(m_stkLabel), QString::fromStdString(main.ErrorText())));
    }
    // Cleared whether or not it was logged, so that an old message is not taken for a new failure.
    main.SetErrorText(std::string());
}

// Evaluates the shown panes in full. The view jumps to the newest bar when always is set or the
// first bar is 0; otherwise it stays where it is.
void TGP::Recalc(bool always)
{
    const int bars = MainEngine().BarCount();
    // One past the end on purpose: FitVisibleRange pulls it back to the last full view, so no
    // visible count is needed here.
    if (always || m_range.LeftBar == 0)
        m_range.LeftBar = bars + 1;
    // This evaluation covers whatever live updates were waiting for theirs.
    m_livePacer.Cancel();
    // Hidden panes are left out; SetTechWindows runs them when they come into view.
    for (int i = 0; i < m_techWindows; ++i)
        PaneEngine(i).Run();
    if (!m_showFs)
        DrawChart();
}

void TGP::RecalcLive()
{
    m_range.LeftBar = MainEngine().BarCount() + 1;
    // A frame of ticks that only moved the newest bar brings only the newest values up to
    // date, where the pane's program allows it; a new bar (or a program that needs all bars)
    // takes the whole evaluation.
    for (int i = 0; i < m_techWindows; ++i) {
        TGS &gs = PaneEngine(i);
        if (!gs.RunLastBar())
            gs.Run();
    }
    if (!m_showFs)
        DrawChart();
}

// When several series belong together, pass recalc as true only with the last one, so the programs
// run once over complete data.
void TGP::LoadSeries(const std::string &name, const double *values, int count, bool recalc)
{
    // Emptied first, so that any text found by NoteEngineOverflow comes from this AddValues call.
    MainEngine().SetErrorText(std::string());
    MainEngine().AddValues(name, values, count);
    NoteEngineOverflow();
    if (recalc)
        Recalc(false);
}

// Stores the value at once but only asks the pacer for the evaluation, so several ticks can share
// one RecalcLive.
void TGP::UpdateSeries(const std::string &name, bool append, double value, bool recalc)
{
    MainEngine().SetErrorText(std::string());
    MainEngine().AppendValue(name, append, value);
    NoteEngineOverflow();
    // The view goes back to the newest bar with the evaluation and the redraw, once per frame.
    if (recalc)
        m_livePacer.Request();
}

void TGP::ClearChart()
{
    GiveZeroInfo(MainEngine());
    GiveZeroInfo(*m_intradayEngine);
    m_stkName.clear();
    m_stkLabel.clear();
    m_week.clear();
    // A first bar of 0 makes the next Recalc go to the newest bar, even without always.
    m_range.LeftBar = 0;
    for (TGS *gs : {m_intradayEngine.get(), m_intradayVolumeEngine.get()}) {
        gs->ClearData();
        gs->SetPrevClose(NoPrevClose);
    }
    for (auto &gs : m_paneEngines) {
        gs->ClearData();
        gs->SetPrevClose(NoPrevClose);
    }
    m_selectedPane = 1;
    // Equal spacings keep FitVisibleRange from treating an earlier zoom as new and moving the view
    // from the old symbol's anchor.
    m_range.AnchorSpacing = m_range.BarSpacing;
    // The next overflow is logged again, since it will concern other data.
    m_overflowLogged = false;
    DrawChart();
}

void TGP::DeleteDrawings()
{
    for (TGS *gs : AllEngines())
        gs->ClearXXLines();
    DrawChart();
}

void TGP::ZoomIn()
{
    const int plot = width() - (m_showBoard ? m_boradWidth : 0);
    // The new spacing must fit more than three times into the plot. In a plot of 600, a spacing of
    // 80 may double (480 < 600) but 160 may not. FitVisibleRange can still halve the result if
    // fewer than four bars fit.
    if (m_range.BarSpacing * 6 < plot && !m_showFs) {
        m_range.BarSpacing *= 2;
        DrawChart();
    }
}

void TGP::ZoomOut()
{
    if (m_range.BarSpacing >= 2 && !m_showFs) {
        // Whole-number halving, 5 to 2 to 1, so zooming back in gives 2 and 4, not 5.
        m_range.BarSpacing = std::max(m_range.BarSpacing / 2, 1);
        DrawChart();
    }
}

void TGP::AddIndicator(const QByteArray &name, bool rebuild)
{
    const QByteArray upper = UpperGbk(name);
    // The list keeps the order of the panes, the set finds duplicates. Names are compared in upper
    // case, so "macd" after "MACD" is ignored. The pane count changes only in RebuildPanes, so
    // names added with rebuild off do not count towards the limit yet.
    if (m_shownSet.contains(upper) || m_techWindows >= PanesReachableByAdding)
        return;
    m_shownIndicators.append(upper);
    m_shownSet.insert(upper);
    if (rebuild)
        RebuildPanes();
}

void TGP::SetShownIndicators(const QList<QByteArray> &names)
{
    // The names are taken as they stand, and the panes do not change until RebuildPanes is called.
    m_shownIndicators = names;
    m_shownSet = QSet<QByteArray>(names.begin(), names.end());
}

// Works in two passes: the first counts the indicators that need their own pane and sets the pane
// count, the second compiles them. One MainWin indicator and two others give three panes, the
// others going to panes 1 and 2 in list order. Names without a definition are passed over in both.
void TGP::RebuildPanes()
{
    const auto definitionOf = [this](const QByteArray &name) -> const TIndicator * {
        return m_indicators ? m_indicators->FindByName(name) : nullptr;
    };
    int separate = 0;
    for (const QByteArray &name : m_shownIndicators) {
        const TIndicator *ind = definitionOf(name);
        if (ind && !ind->MainWin)
            ++separate;
    }
    SetTechWindows(1 + std::min(separate, SeparatePaneLimit));

    QStringList mainLines;
    QStringList mainErrors;
    int next = 1;
    for (const QByteArray &name : m_shownIndicators) {
        const TIndicator *ind = definitionOf(name);
        if (!ind)
            continue;
        const QString text = FromGbk(ind->ToFormulaText());
        if (ind->MainWin) {
            // Checked alone first: one definition that does not compile must not take the
            // others of the price pane with it.
            TGS probe;
            probe.SetCompileTexts(m_texts.Compile);
            if (!probe.Compile(text.toStdString())) {
                mainErrors += NoteCompileError(name, probe.ErrorText());
                continue;
            }
            // A formula ending in a line break leaves an empty last piece, which is dropped so
            // that the joined price pane program has no blank lines.
            mainLines += text.split(QStringLiteral("\r\n"));
            if (mainLines.last().isEmpty())
                mainLines.removeLast();
            continue;
        }
        if (next >= MaxPanes) {
            // A saved template can list more indicators than there are pane engines.
            Log(QStringLiteral("TGP: no pane left for indicator %1").arg(FromGbk(name)));
            continue;
        }
        // A program that fails to compile must not leave the previous indicator of this pane
        // on show under the new one's place.
        TGS &gs = PaneEngine(next++);
        gs.ClearProgram();
        if (!gs.Compile(text.toStdString())) {
            const QString error = NoteCompileError(name, gs.ErrorText());
            // The pane keeps its frame and axes (and, as the last pane, the date axis) with a
            // stand-in that spans 0 to 100 in the background colour, and tells why in its title.
            const QString hidden =
                QStringLiteral(",COLOR%1").arg(m_color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
            // arg() replaces both %1, so the two lines get the same colour: 0xFF8000 in m_color
            // gives ",COLORFF8000".
            gs.Compile(QStringLiteral("E0:CLOSE*0%1\r\nE1:CLOSE*0+100%1").arg(hidden).toStdString());
            gs.SetTitle(error.toStdString());
        }
    }
    TGS &main = MainEngine();
    // Cleared even when no lines follow, so that removed indicators do not stay in the price pane.
    main.ClearProgram();
    if (!mainLines.isEmpty())
        main.Compile(mainLines.join(QStringLiteral("\r\n")).toStdString());
    // The price pane has one title for several indicators, so their messages are collected into
    // one text.
    m_mainProgramErrors = mainErrors.join(QStringLiteral("  ")).toStdString();
    if (isVisible())
        DrawChart();
}

// Logs the failure with the chart's label and returns the shorter text meant for the pane's title.
QString TGP::NoteCompileError(const QByteArray &name, const std::string &errorText)
{
    const QString why = errorText.empty() ? m_texts.CompileError : QString::fromStdString(errorText);
    const QString text = QStringLiteral("%1: %2").arg(FromGbk(name), why);
    Log(QStringLiteral("TGP %1: indicator %2 does not compile: %3").arg(FromGbk(m_stkLabel), FromGbk(name), why));
    return text;
}

// --- layout -----------------------------------------------------------------------------------

void TGP::LayoutDefault(int height)
{
    if (m_techWindows < 2) {
        m_intradayHeights[0] = height;
    } else {
        // The second height is the remainder, so rounding loses no pixel: 400 gives 266 and 134.
        // The intraday view uses the full height, while the panes below leave out the tab strip.
        m_intradayHeights[0] = height * 2 / 3;
        m_intradayHeights[1] = height - m_intradayHeights[0];
    }
    const int b = height - (m_showTab ? TabStripHeight : 0);
    DefaultPaneSplit(m_paneHeights, m_techWindows, b);
    // Remembers the height the panes were made for; later rescaling starts from it.
    m_layoutHeight = b;
}

void TGP::SetTechWindows(int value)
{
    if (value > MaxPanes || value < 1 || value == m_techWindows)
        return;
    // Must come before m_techWindows changes, as it takes the bottom axis off the pane that was
    // last until now.
    PaneEngine(m_techWindows - 1).Display().ShowBottom = false;
    // Recalc skips hidden panes, so those coming into view may hold old results.
    for (int i = m_techWindows; i < value; ++i)
        PaneEngine(i).Run();
    m_techWindows = value;
    PaneEngine(value - 1).Display().ShowBottom = m_showBottom;
    if (m_selectedPane >= value)
        m_selectedPane = value - 1;
    // Heights start over from the default split, so earlier proportions are lost when the pane
    // count changes.
    LayoutDefault(height());
    DrawChart();
}

void TGP::SetShowTab(bool value)
{
    m_showTab = value;
    // Without a layout height the scaling starts from the full widget height.
    if (m_layoutHeight == 0)
        m_layoutHeight = height();
    const int b = height() - (m_showTab ? TabStripHeight : 0);
    RescalePanes(m_paneHeights, m_techWindows, m_layoutHeight, b, true);
    m_layoutHeight = b;
    DrawChart();
}

void TGP::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int h = height();
    const int b = h - (m_showTab ? TabStripHeight : 0);
    if (m_intradayHeights[0] != 0 && m_layoutHeight > 0) {
        const double factor = double(b) / m_layoutHeight;
        m_intradayHeights[0] = PixelTrunc(m_intradayHeights[0] * factor);
        // Taken from the full height, not from b, so the two intraday parts fill the widget. At h
        // 318 with the tab strip shown, b is 300; coming from 400, a first part of 280 becomes 210
        // and the second 108.
        m_intradayHeights[1] = h - m_intradayHeights[0];
        RescalePanes(m_paneHeights, m_techWindows, m_layoutHeight, b, false);
    } else {
        // No layout yet, or one made at no height: nothing to scale from.
        LayoutDefault(h);
    }
    DrawChart();
    // Updated last, because the scaling above needs the old value.
    m_layoutHeight = b;
}

// --- properties -------------------------------------------------------------------------------

TQuanStyle TGP::QuanStyle() const
{
    return MainEngine().AdjustMode();
}

void TGP::SetQuanStyle(TQuanStyle value)
{
    MainEngine().SetAdjustMode(value);
    // The mode is set on the main engine only, but it changes the prices the programs work on, so
    // all pane engines run again, hidden ones too.
    for (auto &gs : m_paneEngines)
        gs->Run();
    // SetShowFs draws by itself, so either branch draws once.
    if (m_showFs)
        SetShowFs(false);
    else
        DrawChart();
}

void TGP::SetLeftBar(int value)
{
    // Accepts 0 to BarCount - 1 and ignores the rest. A value of 0 also makes the next Recalc jump
    // to the newest bar.
    if (value < 0 || value >= MainEngine().BarCount())
        return;
    m_range.LeftBar = value;
    DrawChart();
}

void TGP::SetScale(int value)
{
    // A spacing of 1 is refused here, though ZoomOut can reach it.
    if (value <= 1)
        return;
    m_range.BarSpacing = value;
    DrawChart();
}

double TGP::PrevClose() const
{
    return MainEngine().PrevClose();
}

// The format is reduced to its number of decimals for the engines. Nothing is redrawn, so the
// change shows at the next drawing.
void TGP::SetFormatStr(const QString &value)
{
    m_formatStr = value;
    const int decimals = PriceFormatDecimals(value);
    for (TGS *gs : AllEngines())
        gs->Display().ValueDigits = decimals;
}

void TGP::SetPrevClose(double value)
{
    for (TGS *gs : AllEngines())
        gs->SetPrevClose(value);
    DrawChart();
}

bool TGP::High() const
{
    // SetHigh writes to all engines, so any pane would do; the clamp keeps the index valid
    // whatever m_selectedPane holds.
    return PaneEngine(std::clamp(m_selectedPane, 0, MaxPanes - 1)).Display().HighDetail;
}

void TGP::SetHigh(bool value)
{
    for (TGS *gs : AllEngines())
        gs->Display().HighDetail = value;
    DrawChart();
}

void TGP::SetShowFs(bool value)
{
    m_showFs = value;
    unsetCursor();
    DrawChart();
}

bool TGP::ShowCursor() const
{
    return m_intradayEngine->Display().ShowCursor;
}

void TGP::SetShowCursor(bool value)
{
    if (!value)
        SetCross(-1, -1);
    for (TGS *gs : AllEngines())
        gs->Display().ShowCursor = value;
    DrawChart();
}

void TGP::SetShowBottom(bool value)
{
    // Kept as a member too, because SetTechWindows gives it to whichever pane becomes the last.
    m_showBottom = value;
    m_intradayVolumeEngine->Display().ShowBottom = value;
    PaneEngine(m_techWindows - 1).Display().ShowBottom = value;
    DrawChart();
}

void TGP::SetShowTop(bool value)
{
    // The top belongs to the uppermost pane of each view, so only the intraday price engine and
    // the main engine get it.
    m_showTop = value;
    m_intradayEngine->Display().ShowTop = value;
    MainEngine().Display().ShowTop = value;
    DrawChart();
}

void TGP::SetShowLeft(bool value)
{
    // Passed on to the two intraday engines only; the flags of the pane engines stay as
    // CreateEngines set them.
    m_showLeft = value;
    m_intradayEngine->Display().ShowLeft = value;
    m_intradayVolumeEngine->Display().ShowLeft = value;
    DrawChart();
}

void TGP::SetShowRight(bool value)
{
    m_showRight = value;
    m_intradayEngine->Display().ShowRight = value;
    m_intradayVolumeEngine->Display().ShowRight = value;
    DrawChart();
}

void TGP::SetShowBoard(bool value)
{
    m_showBoard = value;
    DrawChart();
}

void TGP::SetShowHighLow(bool value)
{
    m_showHighLow = value;
    for (TGS *gs : AllEngines())
        gs->Display().ShowHighLow = value;
    DrawChart();
}

void TGP::SetShowMenu(bool value)
{
    m_showMenu = value;
}

void TGP::SetShowBar3d(bool value)
{
    m_showBar3d = value;
    for (TGS *gs : AllEngines())
        gs->Display().ShowBar3d = value;
    DrawChart();
}

void TGP::SetZiXuan(bool value)
{
    m_ziXuan = value;
    DrawChart();
}

void TGP::SetLineColor(CanvasColor value)
{
    m_lineColor = value;
    for (TGS *gs : AllEngines())
        gs->Display().LineColor = value;
    DrawChart();
}

void TGP::SetFillColor(CanvasColor value)
{
    m_fillColor = value;
    DrawChart();
}

void TGP::SetFillStyle(BackStyle value)
{
    m_fillStyle = value;
    DrawChart();
}

void TGP::SetKStyle(TKStyple value)
{
    m_kStyle = value;
    for (TGS *gs : AllEngines())
        gs->Display().KStyle = value;
    DrawChart();
}

void TGP::SetBoradWidth(int value)
{
    // A negative width would put the board outside the control.
    if (value < 0)
        return;
    m_boradWidth = value;
    DrawChart();
}

void TGP::SetBoardFont(const CanvasFont &value)
{
    m_boardFont = value;
    DrawChart();
}

bool TGP::FsAll() const
{
    return m_intradayEngine->Display().FsAll;
}

void TGP::SetFsAll(bool value)
{
    // The intraday engine holds the only copy of this switch, and FsAll reads it from there.
    m_intradayEngine->Display().FsAll = value;
    DrawChart();
}

bool TGP::FsFull() const
{
    return m_intradayEngine->Display().FsFull;
}

void TGP::SetFsFull(bool value)
{
    m_intradayEngine->Display().FsFull = value;
    DrawChart();
}

void TGP::SetPR10(bool value)
{
    // The intraday drawing has no ten-level quote area; the switch is kept for the chart frame.
    m_pr10 = value;
    DrawChart();
}

TWeekStyle TGP::ZhouQi() const
{
    return MainEngine().Period();
}

void TGP::SetZhouQi(TWeekStyle value)
{
    // A value beyond the known periods gives an empty name instead of reading past the array. The
    // programs are not run here, so new data needs a Recalc afterwards.
    m_week = value < m_texts.PeriodName.size() ? ToGbk(m_texts.PeriodName[value]) : QByteArray();
    for (TGS *gs : AllEngines())
        gs->SetPeriod(value);
    DrawChart();
}

void TGP::SetColor(CanvasColor value)
{
    m_color = value;
    DrawChart();
}

void TGP::SetChartFont(const CanvasFont &value)
{
    m_font = value;
    DrawChart();
}

// --- events -----------------------------------------------------------------------------------

bool TGP::event(QEvent *e)
{
    // Every key typed into the chart is the chart's: no window short-cut takes it first, and
    // Tab does not move the focus away.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting this event makes Qt deliver the key as an ordinary key press instead of a
        // shortcut.
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Called directly because QWidget::event would use Tab to move the focus before the chart
        // saw it.
        keyPressEvent(key);
        // An unused Tab would go on to the parent, which moves the focus with it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            key->accept();
        return true;
    }
    return QWidget::event(e);
}

void TGP::paintEvent(QPaintEvent *)
{
    // The image is reused as long as the size matches, so uncovering the window costs no drawing.
    // The flag around DrawChart marks that the call comes from within a paint event.
    if (m_buffer.size() != size()) {
        m_inPaintEvent = true;
        DrawChart();
        m_inPaintEvent = false;
    }
    QPainter p(this);
    if (!m_buffer.isNull())
        p.drawImage(0, 0, m_buffer);
}

void TGP::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // RebuildPanes does not draw while the widget is hidden, so the image is brought up to date
    // here.
    DrawChart();
}
