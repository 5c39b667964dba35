#pragma once

#include "public/framepacer.h"
#include "public/gfx/tcolor.h"
#include "terminal/windows/grids/gridcolumnwidths.h"
#include "terminal/windows/grids/zkcolgridmodel.h"

#include <QByteArray>
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QFontMetrics>
#include <QRegion>
#include <QString>
#include <QTableView>

#include <memory>
#include <vector>

class TSYSResources;

// The data grids of the main window (quote board, positions, pending orders, history, account,
// news) stand on these classes, each in a file of its own:
//
//   TZKColGridModel     the cells: texts, figures and pictures addressed by data column and data
//                       row, the column collection (titles, alignment, fonts, colours, the
//                       rise/fall mark). Every grid has a model of its own derived from it.
//   TZKColGridDelegate  paints a cell with the colours the grid's colour hook decides; it never
//                       looks anything up in the text table.
//   TGridColumnWidths   the column-width policy: set widths, texts' needs, the user's widths.
//   TFramePacer         the repaint pacing: at most one paint a frame, a lone change at once.
//   TZKColGrid          the view (this file): data coordinates, the look presets, rise/fall
//                       colouring, titles from the text table, and the two hooks that descendants
//                       override to raise their events (a double click on a data cell, a new
//                       current row).
//
// Coordinates. The grid has one fixed row (the header) and no fixed column. "Grid" coordinates
// count the header row: data row r is grid row r + 1, data column c is grid column c. Every
// operation takes data coordinates unless its arguments are named ACol/ARow.
//
// A descendant (see TZKRateGrid):
//
//     class TZKOrderGridS final : public TZKColGrid {
//         Q_OBJECT
//     public:
//         explicit TZKOrderGridS(QWidget *Owner = nullptr)
//             : TZKColGrid(std::make_unique<TZKColGridModel>(), Owner) { SetDataColCount(13); ... }
//         void DataCellDblClick(int DataRow, int DataCol) override;   // raise OnBillCloseTradeEvent
//         void DataRowSelected(int DataRow) override;                 // raise OnBillSelected
//         void ApplyTitles() override;                                // headers via GetClassResText
//     signals:
//         void OnBillCloseTradeEvent(QObject *Sender, const QByteArray &BillId);
//     };
//
// and rebuilds its rows with ClearData, SetDataRowCount and SetDataCell, preferably inside a
// TZKColGridModel::TRebuild so that the view sees one reset instead of a signal per cell.
// Changes of existing cells signal only those cells (or one row); nothing resets the model but
// a rebuild, so the selection and the scroll position survive price updates.

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The look names of the presets. They choose the header's colours; every other colour of a
// preset is set explicitly.
enum TGridLook { glXP, glOffice2007, glSoft, glTMS };
enum TGridBorder { gbNone, gbSingle };

class TZKColGrid;

// The state of a cell handed to the colour hook.
enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// The brush and font of a cell as the colour hooks leave them.
struct TCellColors
{
    TColor Brush = clWindow;
    TColor FontColor = clWindowText;
    QFont Font;
};

struct TGridBands
{
    bool Active = false;
    TColor Primary = clWindow;
    TColor Secondary = 0xEEEEEE;
};

class TZKColGrid : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKColGrid)

public:
    static constexpr int FixedRows = 1;
    static constexpr int FixedCols = 0;

    // A grid with the plain cell model.
    explicit TZKColGrid(QWidget *Owner = nullptr);
    ~TZKColGrid() override;

    // ---- fields ----
    bool ReadOnly() const;
    void SetReadOnly(bool ReadOnly);
    bool FlickerActive() const { return m_flickerActive; }
    void SetFlickerActive(bool Active);
    TColor FlickerDownColor() const { return m_flickerDownColor; }
    void SetFlickerDownColor(TColor Color);
    TColor FlickerUpColor() const { return m_flickerUpColor; }
    void SetFlickerUpColor(TColor Color);
    int DataRowCount() const;
    void SetDataRowCount(int Count);
    int DataColCount() const;
    void SetDataColCount(int Count);
    // The text table; not owned, may stay unset.
    TSYSResources *SYSResources() const { return m_resources; }
    void SetSYSResources(TSYSResources *Resources) { m_resources = Resources; }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int Size);
    TFontStyles FontStyles() const { return m_fontStyles; }
    void SetFontStyles(TFontStyles Styles);
    // The run-time class name ("TZKRateGrid", ...): the text table's section of the grid.
    QByteArray GridClassName() const;

    // Grid rows and columns including the fixed ones.
    int RowCount() const;
    int ColCount() const;

    // ---- hooks for descendants ----
    // -1 falling, 1 rising, 100 the row's symbol cannot trade, anything else no colour.
    virtual qint16 GetRowDirection(int DataRow);
    // A double click on grid cell (ACol, ARow): DataCellDblClick for a data cell right of the
    // fixed columns (so never for data column 0 while there are none) and below the header.
    virtual void DblClickCell(QObject *Sender, int ARow, int ACol);
    virtual void DataCellDblClick(int DataRow, int DataCol);
    virtual void DataRowSelected(int DataRow);
    virtual void ClearData();
    virtual void ApplyDarkLook();
    virtual void ApplySilverLook();
    virtual void ApplySystemLook();
    virtual void ApplyDarkLargeLook();
    virtual void ApplyStandardLook();
    virtual void ApplyTitles();

    // ---- cells and columns (data coordinates) ----
    bool IsColumnFlicker(int DataCol) const;
    void SetColumnFlicker(int DataCol, bool Value);
    void SetColumnHeader(int DataCol, const QString &Text);
    void SetDataCell(int DataCol, int DataRow, const QString &Text);
    void GetDataCell(int DataCol, int DataRow, QString &Text) const;
    void SetColumnWidth(int DataCol, int Width, int MaxWidth = 0);
    int ColumnWidth(int DataCol) const;
    void SetColumnAlignment(int DataCol, Qt::Alignment Alignment, Qt::Alignment HeaderAlignment);
    // Sum of the column widths plus Extra: the grid's width when it shows all columns.
    int ColumnsWidth(int Extra = 0) const;
    // With stretching on, a grid wider than its columns shares the room among the columns
    // without a maximum width, in proportion to their widths; a narrower grid shows the widths
    // as they are. A column the user resizes takes that width as its own.
    bool StretchColumns() const { return m_widths.Stretch(); }
    void SetStretchColumns(bool Stretch);

    // ---- widths that follow the text ----
    // With fitting on, a column is never narrower than the widest text of its header and its
    // cells in the fonts they are painted with, and its set width is a minimum. Columns are
    // measured again when the grid is rebuilt, when a title or font changes, and when a cell
    // takes a text longer than any before; a tick that keeps the length costs nothing. A width
    // the user drags stays as dragged, narrower or not: a cell that cannot fit then shows a
    // mark (FittedText).
    bool FitColumnsToText() const { return m_widths.Fit(); }
    void SetFitColumnsToText(bool Fit);
    // With filling on, the last column takes the room the others leave in the grid's width.
    bool FillWidth() const { return m_widths.Fill(); }
    void SetFillWidth(bool Fill);
    // The width the texts of a column need, margins included (0 while fitting is off).
    int TextWidth(int DataCol) const;
    // The width a column has on screen.
    int ShownColumnWidth(int DataCol) const;
    // What a cell Width pixels wide shows of Text: the whole text when it fits. Otherwise a
    // number (digits with separators, sign, brackets, percent, a date or time) becomes "#"
    // marks, as many as fit and at least one, so no part of it passes for a whole figure;
    // other text is cut at its end with "…".
    static QString FittedText(const QString &Text, const QFontMetrics &Metrics, int Width);
    // Pixels of a cell that its text does not get: the margins left and right and the line.
    static constexpr int CellTextMargin = TGridColumnWidths::CellTextMargin;

    // ---- text table ----
    // The text of Key in the shared section; Default without a text table or class name.
    QByteArray GetResText(const QByteArray &Key, const QByteArray &Default) const;
    // The same in the section GridClassName.
    QByteArray GetClassResText(const QByteArray &Key, const QByteArray &Default) const;
    // The text-table key of the title of data column i: "<GridClassName>_GridTitle(<i>)".
    QByteArray GridTitleKey(int DataCol) const;

    // ---- look ----
    TGridLook Look() const { return m_look; }
    TGridBorder Border() const { return m_border; }
    TColor Color() const { return m_color; }
    TColor FontColor() const { return m_fontColor; }
    TColor GridLineColor() const { return m_gridLineColor; }
    const TGridBands &Bands() const { return m_bands; }
    void SetBands(const TGridBands &Bands);
    TColor SelectionColor() const { return m_selectionColor; }
    void SetSelectionColor(TColor Color);
    // clNone keeps each cell's own text colour on the selected row.
    TColor SelectionTextColor() const { return m_selectionTextColor; }
    bool ShowSelection() const { return m_showSelection; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int Height);
    int FixedRowHeight() const { return m_fixedRowHeight; }
    void SetFixedRowHeight(int Height);
    const QFont &FixedFont() const { return m_fixedFont; }

    // The colours of grid cell (ACol, ARow) as painted: the grid's own (column colour, bands,
    // selection), then the colour hook.
    TCellColors CellColors(int ACol, int ARow, TGridDrawState AState);
    // The drawing hook, after the cell has been painted (grid coordinates).
    virtual void DrawCell(QPainter &Painter, int ACol, int ARow, const QRect &Rect);

    TZKColGridModel *GridModel() const { return m_model; }
    // The repaint pacing of the grid's changes (paints made so far, a paint waiting).
    const TFramePacer &Pacer() const { return m_pacer; }

    // The font of every column (and of columns added later).
    void SetColumnsFont(const QFont &Font);
    // A design font (size in points) with the fallbacks of the application style, so that
    // Chinese text renders on machines without the family.
    static QFont GridFont(const QString &family, int pointSize, bool bold = false);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // A changed range repaints only its visible part: a tick's row, or nothing when the row is
    // scrolled away (the item view would repaint the whole viewport for any range). Repaints
    // are paced by the frame (TFramePacer): a change after a quiet spell is painted at once
    // (with the changes that come before that paint), the changes of a fast price stream are
    // gathered into at most one repaint a frame, and every change is painted within a frame.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;

    // Descendants bring their own model; the grid owns it.
    TZKColGrid(std::unique_ptr<TZKColGridModel> Model, QWidget *Owner);

    // The colour hook: rise/fall colouring of the marked columns. Descendants add their rules
    // after calling it.
    virtual void GetCellColor(int ACol, int ARow, TGridDrawState AState, TCellColors &Colors);

    // Sets the current row without reporting it through DataRowSelected (a descendant that
    // reports the row itself after a rebuild).
    void SetCurrentDataRowQuietly(int DataRow);

private:
    void construct();
    void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void onDoubleClicked(const QModelIndex &index);
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void applyColumnWidths();
    void onModelReset();
    void measureColumns(int First, int Last);
    void onTextGrew(int DataCol, int DataRow);
    QFont cellFont(int DataCol);
    void applyPalette();
    void flushRepaint();
    void setLook(TGridLook Look);
    void setColors(TColor ColumnColor, TColor ColumnFontColor, TColor GridColor, TColor GridFontColor);
    void applyDark();

    TZKColGridModel *m_model;
    TSYSResources *m_resources = nullptr;
    // Column widths are the view's: kept here so that a model reset, which makes the header
    // forget its section sizes, does not lose them; a user's resize is stored back.
    TGridColumnWidths m_widths;
    bool m_applyingWidths = false;
    QFont m_columnFont; // the font new columns get
    bool m_flickerActive = false;
    TColor m_flickerDownColor = 0x0000FF;
    TColor m_flickerUpColor = 0xFF0000;
    int m_fontSize = 8;
    TFontStyles m_fontStyles;

    TGridLook m_look = glXP;
    TGridBorder m_border = gbSingle;
    TColor m_color = clWindow;
    TColor m_fontColor = clWindowText;
    TColor m_gridLineColor = clSilver;
    TGridBands m_bands;
    bool m_showSelection = true;
    TColor m_selectionColor = clHighlight;
    TColor m_selectionTextColor = clHighlightText;
    int m_defaultRowHeight = 19;
    int m_fixedRowHeight = 19;
    QFont m_fixedFont;
    bool m_quietRowChange = false;
    QRegion m_pendingRepaint;     // changes gathered for the next repaint the pace allows
    bool m_directRepaint = false; // a repaint is asked for and not made yet: changes join it
    TFramePacer m_pacer;
};
