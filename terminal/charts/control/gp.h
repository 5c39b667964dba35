#pragma once

#include "public/framepacer.h"
#include "public/tickrec.h"
#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/control/chartlayout.h"
#include "terminal/charts/control/charttexts.h"
#include "terminal/charts/control/weistyle.h"
#include "terminal/charts/formula/charttypes.h"
#include "terminal/charts/formula/panedisplay.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChartDialogs;
class PanePainter;
class QMenu;
class QAction;
class TGS;
class TIndicators;
class TSYSResources;
struct HitGeometry;

// The price chart of one symbol and period: a price pane and up to nine indicator panes stacked
// below it, each drawn by its own formula engine, a data board at the right, a tab strip of
// indicator names at the bottom, the cross-hair and the drawing tools.
//
// The control owns twelve engines: the intraday price and volume engines, the main engine
// (pane 0, which holds the bar series) and the engines of panes 1 to 9 (which share the main
// engine's series). It keeps only the view state; the bars live in the main engine.
//
// A change the user makes redraws at once: the whole control is composed into `Buffer` by
// DrawChart and the screen shows `Buffer`. LockPaint holds the drawing back while a caller
// batches changes. Live updates (UpdateSeries with recalc, a tick) change the series at once, but
// the evaluation of the panes and the redraw they ask for are paced to at most one per frame
// (`LivePacer`): a price stream of any rate costs the chart one evaluation and one redraw per
// frame, and the last update is always shown.
//
// Text: the symbol, its display name, the period text and the indicator names are 8-bit (GBK)
// strings as the records and the template file hold them.
class TGP : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGP)

public:
    static constexpr int EngineCount = 12;
    static constexpr int SeparatePaneLimit = MaxPanes - 1;

    explicit TGP(QWidget *parent = nullptr);
    ~TGP() override;

    virtual void LockPaint();
    virtual void UnlockPaint();
    bool PaintLocked() const { return m_paintLocked; }

    // --- data and panes -------------------------------------------------------------------
    // Hands the first count values to the main engine as the input series name (appended to
    // an existing one). With recalc the view goes to the newest bar (only when it stood at the
    // start), the panes are evaluated again and the chart redraws.
    void LoadSeries(const std::string &name, const double *values, int count, bool recalc);
    // Appends a value to the series name (append, or an empty series) or replaces its last
    // one. With recalc the view goes back to the newest bar, and the panes are evaluated again
    // and redrawn, when the frame pace allows (at once after a quiet spell).
    void UpdateSeries(const std::string &name, bool append, double value, bool recalc);
    // Evaluates and redraws now what live updates have gathered (nothing when none waits).
    void FlushLive() { m_livePacer.Flush(); }
    const TFramePacer &LivePacer() const { return m_livePacer; }
    // Empties the chart; drawn objects stay.
    void ClearChart();
    // Removes the drawn objects of every engine.
    void DeleteDrawings();
    void ZoomIn();
    void ZoomOut();
    // Adds a name (upper-cased) to the shown indicators unless it is there already or four
    // panes exist; with rebuild the panes are built again.
    void AddIndicator(const QByteArray &name, bool rebuild);
    // Builds the panes from the shown indicators: one pane for each indicator that has a pane
    // of its own (at most nine), the others joined into the price pane's program.
    void RebuildPanes();
    // Attaches the indicator definitions (once; later calls change nothing). Not owned.
    void SetIndicators(TIndicators *indicators);
    TIndicators *Indicators() const { return m_indicators; }
    const QList<QByteArray> &ShownIndicators() const { return m_shownIndicators; }
    void SetShownIndicators(const QList<QByteArray> &names);

    // --- drawing tools, popup menu, template -------------------------------------------------
    // Arms a drawing tool: the next press in the price pane places its first point, the release
    // stores the object. Colour 0 means LineColor.
    void StartDrawing(int kind, CanvasColor color);
    bool Drawing() const { return m_drawing; }
    int ToolKind() const { return m_toolKind; }
    int PointCount() const { return m_pointCount; }
    QPoint ToolPoint(int i) const { return QPoint(m_pointX[size_t(i)], PixelRow(m_pointY[size_t(i)])); }
    // Lets the user remove shown indicators; the panes are rebuilt when any were removed.
    void ShowObjectList();
    // The windows the control opens (not owned); see ChartDialogs.
    void SetDialogs(ChartDialogs *dialogs) { m_dialogs = dialogs; }
    QMenu *Popup() const { return m_popup; }
    // The indicator menus: common indicators, then the five groups.
    QMenu *GroupMenu(int i) const { return m_groupMenus[size_t(i)]; }
    // Puts the popup's entries (not the indicator entries) into the language of the text table:
    // section "TGP", key "Popup(<tag>)"; the built-in Chinese captions are the defaults.
    void TranslatePopup(TSYSResources &resources);
    // The interface texts the control draws and shows (the period name of the title line, the
    // board, its messages); the built-in Chinese ones until they are set.
    void SetTexts(const TChartTexts &texts);
    const TChartTexts &Texts() const { return m_texts; }
    static QByteArray PopupKey(int tag);
    // Prepares the popup before it opens (the bar style entries are checked).
    void MenuPopup();
    // The action of a popup entry, by its tag (position 1 ... 21, 8000 + definition index).
    void MenuItemClick(QAction *item);
    // Saves the shown indicators as the template; on failure the user is told and the old
    // file stays.
    bool SaveTemplate();
    void SetTemplateFileName(const QString &fileName) { m_templateFile = fileName; }
    // The area under a point, as a press there would find it (also sets ActiveEngine).
    void HitTest(int x, int y);

    // Composes the whole control into Buffer and schedules it for the screen.
    void DrawChart();
    const QImage &Buffer() const { return m_buffer; }

    // --- engines and view state (read by the chart frame and by tests) --------------------
    TGS &MainEngine() const { return *m_paneEngines[0]; }
    TGS &PaneEngine(int i) const { return *m_paneEngines[size_t(i)]; }
    TGS &IntradayEngine() const { return *m_intradayEngine; }
    TGS &IntradayVolumeEngine() const { return *m_intradayVolumeEngine; }
    // The twelve engines in the order they were created.
    std::array<TGS *, EngineCount> AllEngines() const;
    TGS *ActiveEngine() const { return m_activeEngine; }

    int PaneHeight(int i) const { return m_paneHeights[size_t(i)]; }
    const PaneHeightArray &PaneHeights() const { return m_paneHeights; }
    int IntradayHeight(int i) const { return m_intradayHeights[size_t(i)]; }
    int LayoutHeight() const { return m_layoutHeight; }
    int SelectedPane() const { return m_selectedPane; }
    int CrossX() const { return m_crossX; }
    int CrossY() const { return m_crossY; }
    void SetCross(int x, int y)
    {
        m_crossX = x;
        m_crossY = y;
    }
    int BoardSplit() const { return m_boardSplit; }
    QRect SellArea() const { return m_sellArea; }
    QRect BuyArea() const { return m_buyArea; }
    QRect BoardArea() const { return m_boardArea; }
    const QList<QByteArray> &TabNames() const { return m_tabNames; }
    const std::vector<int> &TabWidths() const { return m_tabWidths; }
    int AnchorWidth() const { return m_range.AnchorWidth; }
    TTickRec &LastTick() { return m_lastTick; }
    void SetLastTick(const TTickRec &tick) { m_lastTick = tick; }

    // --- published properties -------------------------------------------------------------
    TQuanStyle QuanStyle() const;
    void SetQuanStyle(TQuanStyle value);
    int LeftBar() const { return m_range.LeftBar; }
    void SetLeftBar(int value);
    int Scale() const { return m_range.BarSpacing; }
    void SetScale(int value);
    int TechWindows() const { return m_techWindows; }
    void SetTechWindows(int value);
    double PrevClose() const;
    void SetPrevClose(double value);
    bool High() const;
    void SetHigh(bool value);
    QString FormatStr() const { return m_formatStr; }
    // The board's number format; its decimals are also the least the price panes' value
    // texts show.
    void SetFormatStr(const QString &value);
    QByteArray StkName() const { return m_stkName; }
    void SetStkName(const QByteArray &value) { m_stkName = value; }
    QByteArray StkLabel() const { return m_stkLabel; }
    void SetStkLabel(const QByteArray &value) { m_stkLabel = value; }
    QByteArray Week() const { return m_week; }
    void SetWeek(const QByteArray &value) { m_week = value; }
    bool ShowFs() const { return m_showFs; }
    void SetShowFs(bool value);
    bool ShowCursor() const;
    void SetShowCursor(bool value);
    bool ShowTab() const { return m_showTab; }
    void SetShowTab(bool value);
    bool ShowBottom() const { return m_showBottom; }
    void SetShowBottom(bool value);
    bool ShowTop() const { return m_showTop; }
    void SetShowTop(bool value);
    bool ShowLeft() const { return m_showLeft; }
    void SetShowLeft(bool value);
    bool ShowRight() const { return m_showRight; }
    void SetShowRight(bool value);
    bool ShowBoard() const { return m_showBoard; }
    void SetShowBoard(bool value);
    bool ShowHighLow() const { return m_showHighLow; }
    void SetShowHighLow(bool value);
    bool ShowMenu() const { return m_showMenu; }
    void SetShowMenu(bool value);
    bool ShowBar3d() const { return m_showBar3d; }
    void SetShowBar3d(bool value);
    bool ZiXuan() const { return m_ziXuan; }
    void SetZiXuan(bool value);
    CanvasColor LineColor() const { return m_lineColor; }
    void SetLineColor(CanvasColor value);
    CanvasColor FillColor() const { return m_fillColor; }
    void SetFillColor(CanvasColor value);
    BackStyle FillStyle() const { return m_fillStyle; }
    void SetFillStyle(BackStyle value);
    TKStyple KStyle() const { return m_kStyle; }
    void SetKStyle(TKStyple value);
    int BoradWidth() const { return m_boradWidth; }
    void SetBoradWidth(int value);
    CanvasFont BoardFont() const { return m_boardFont; }
    void SetBoardFont(const CanvasFont &value);
    bool FsAll() const;
    void SetFsAll(bool value);
    bool FsFull() const;
    void SetFsFull(bool value);
    bool PR10() const { return m_pr10; }
    void SetPR10(bool value);
    QString InfoStr() const { return m_infoStr; }
    TWeiStyle WeiStyle() const { return m_weiStyle; }
    TWeekStyle ZhouQi() const;
    void SetZhouQi(TWeekStyle value);
    // The control's background colour ($BBGGRR, black at creation) and the font of the panes.
    CanvasColor Color() const { return m_color; }
    void SetColor(CanvasColor value);
    CanvasFont ChartFont() const { return m_font; }
    void SetChartFont(const CanvasFont &value);
    // Switch of the keyboard cross-hair and of the double-click cross-hair toggle.
    bool ShowHintSwitch() const { return m_showHint; }
    void SetShowHintSwitch(bool value) { m_showHint = value; }

signals:
    void OnGPDate(TGP *sender, int date, float price);
    void OnTradeEvent(TGP *sender, const QByteArray &symbol, bool sell);
    void OnShowKLineEvent(TGP *sender, double open, double high, double low, double close, const QDateTime &dt);
    void ONGPDBClick(TGP *sender, TWeiStyle area);
    void ONMouseWheelUp(TGP *sender);
    void ONMouseWheelDown(TGP *sender);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    static int PixelRow(float y);
    void CreateEngines();
    void CreatePopup();
    QAction *AddMenuEntry(QMenu *menu, int tag, const QString &caption);
    HitGeometry Geometry() const;
    void DragTo(int x, int y);
    void EndDrawing();
    void StoreDrawing();
    QPoint ClampToPlot(int x, int y) const;
    // DrawChart, with only `area` of the control brought to the screen.
    void RedrawArea(const QRect &area);
    bool KeyArrowLeft();
    bool KeyArrowRight();
    void Recalc(bool always);
    // The paced part of a live update: every pane evaluated once, then one redraw.
    void RecalcLive();
    void NoteEngineOverflow();
    void LayoutDefault(int height);
    // "NAME: compiler text" for a definition that does not compile; logged with the chart.
    QString NoteCompileError(const QByteArray &name, const std::string &errorText);
    std::string Utf8(const QByteArray &gbk) const;

    // Parts of DrawChart.
    void DrawPanes(int plotWidth);
    void DrawTabStrip(int plotWidth);
    void DrawBoard(int plotWidth);
    void DrawBoardBarRows(ChartCanvas &c, int &t, int rowHeight);
    void FireBarEvent();
    void DrawPreview();
    // A view of the columns [x, x + w) and rows [y, y + h) of Buffer, drawn in place.
    QImage BufferView(int x, int y, int w, int h);

    // engines, in the order of creation: intraday, intraday volume, main, panes 1 ... 9
    std::unique_ptr<TGS> m_intradayEngine;
    std::unique_ptr<TGS> m_intradayVolumeEngine;
    std::array<std::unique_ptr<TGS>, MaxPanes> m_paneEngines;
    std::array<std::unique_ptr<PanePainter>, MaxPanes> m_painters;
    TGS *m_activeEngine = nullptr;
    TIndicators *m_indicators = nullptr;

    QImage m_buffer;
    VisibleRange m_range;
    int m_layoutHeight = 0;
    int m_downX = -1;
    int m_downY = -1;
    int m_techWindows = 3;
    int m_crossX = -1;
    int m_crossY = -1;
    int m_selectedPane = 0;
    TWeiStyle m_weiStyle = TWeiStyle::wsNone;
    bool m_paintLocked = false;
    bool m_inPaintEvent = false;
    bool m_overflowLogged = false;
    std::array<int, 2> m_intradayHeights{};
    PaneHeightArray m_paneHeights{};
    int m_boardSplit = 0;
    QRect m_boardArea;
    QRect m_sellArea;
    QRect m_buyArea;
    QPoint m_pointer{-1, -1}; // last pointer position over the control, for the hover look
    QList<QByteArray> m_tabNames;
    std::vector<int> m_tabWidths;
    QRect m_updateArea; // empty: the whole control
    ChartDialogs *m_dialogs = nullptr;
    TChartTexts m_texts;
    QMenu *m_popup = nullptr; // child of the control
    std::array<QMenu *, 6> m_groupMenus{};
    QList<QAction *> m_menuItems;
    QString m_templateFile;
    QList<QByteArray> m_shownIndicators;
    QSet<QByteArray> m_shownSet;
    // Why price-pane indicators are left out, shown after the chart's name in its title line.
    std::string m_mainProgramErrors; // the same names, for the duplicate check of a long template
    TTickRec m_lastTick;
    TFramePacer m_livePacer;

    // drawing tool
    bool m_drawing = false;
    int m_toolKind = 0;
    CanvasColor m_toolColor = 0;
    int m_toolPointsNeeded = 0;
    int m_toolWidth = 1;
    int m_toolFontSize = 0;
    QByteArray m_toolText;
    std::array<int, 3> m_pointX{};
    std::array<float, 3> m_pointY{};
    int m_pointCount = 0;

    // properties
    QString m_formatStr = QStringLiteral("%7.2f");
    QByteArray m_stkName;
    QByteArray m_stkLabel = "000001";
    QByteArray m_week;
    QString m_infoStr = QStringLiteral("分笔");
    bool m_showFs = false;
    bool m_showTab = false;
    bool m_showBottom = true;
    bool m_showTop = true;
    bool m_showLeft = true;
    bool m_showRight = true;
    bool m_showBoard = false;
    bool m_showHighLow = true;
    bool m_showMenu = true;
    bool m_showBar3d = true;
    bool m_ziXuan = false;
    bool m_pr10 = false;
    bool m_showHint = false;
    CanvasColor m_lineColor = 0x000080;
    CanvasColor m_fillColor = 0xFF0000;
    BackStyle m_fillStyle = wNone;
    TKStyple m_kStyle = ksBar;
    int m_boradWidth = 200;
    CanvasFont m_boardFont;
    CanvasFont m_font;
    CanvasColor m_color = 0x000000;
};
