/*
 * A table view that leaves texts and column styles to its model and itself decides on widths,
 * colours and the moment of repainting. Widths set by code, dragged by the user or measured from
 * texts all go into m_widths, and applyColumnWidths lays them out on the header. Changed cells
 * gather in a region that the pacer flushes in step with the frames. CellColors builds a cell's
 * look in layers and ends with a hook that subclasses override. The colour code counts rows and
 * columns with the fixed ones included, while the model starts at the first data cell.
 */
#include "terminal/windows/grids/zkcolgrid.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/grids/zkcolgriddelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>

#include <cmath>
#include <utility>

QFont TZKColGrid::GridFont(const QString &family, int pointSize, bool bold)
{
    QFont f;
    f.setFamilies(FontFamiliesFor(family));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

namespace {

QFont withSize(QFont f, int pointSize)
{
    f.setPointSize(pointSize);
    return f;
}

// The family is changed by building a new font, because GridFont turns the name into a list of
// families. It carries over only size and bold, so the other three styles are copied by hand.
QFont withFamily(QFont f, const QString &family)
{
    QFont g = TZKColGrid::GridFont(family, f.pointSize(), f.bold());
    g.setItalic(f.italic());
    g.setUnderline(f.underline());
    g.setStrikeOut(f.strikeOut());
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZKColGrid

TZKColGrid::TZKColGrid(QWidget *Owner) : TZKColGrid(std::make_unique<TZKColGridModel>(), Owner) {}

TZKColGrid::TZKColGrid(std::unique_ptr<TZKColGridModel> Model, QWidget *Owner)
    : QTableView(Owner)
    , m_model(Model.release())
    , m_pacer([this] { flushRepaint(); })
{
    // The unique_ptr gave up the model in the initialiser list; from here on the grid, as its Qt
    // parent, deletes it.
    m_model->setParent(this);
    construct();
}

TZKColGrid::~TZKColGrid() = default;

// The order matters: the model goes in first, the fonts are set before the first column count,
// since new columns copy them, and the signals are connected last, so that the set-up does not run
// the slots.
void TZKColGrid::construct()
{
    setModel(m_model);
    setItemDelegate(new TZKColGridDelegate(this));

    // Whole-row selection of one row, column sizing by the user, no editing while read-only.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false); // the delegate draws the lines in the grid's line colour
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of one pixel keeps the style's own minimum from overruling the heights and widths
    // set here.
    rows->setMinimumSectionSize(1);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(64);

    m_columnFont = GridFont(QStringLiteral("Tahoma"), 8);
    m_fixedFont = m_columnFont;
    setFont(m_columnFont);
    header->setFont(m_fixedFont);
    m_fontSize = 8;

    SetDataRowCount(0);
    SetDataColCount(0);
    SetDefaultRowHeight(19);
    SetFixedRowHeight(19);
    m_flickerUpColor = 0xFF0000;   // blue
    m_flickerDownColor = 0x0000FF; // red
    applyPalette();

    // setModel creates the selection model, so this connection is possible only after it. Another
    // call of setModel would bring a new selection model without this connection.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TZKColGrid::onCurrentRowChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, &TZKColGrid::onDoubleClicked);
    connect(header, &QHeaderView::sectionResized, this, &TZKColGrid::onSectionResized);
    // A reset makes the header forget its section sizes.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TZKColGrid::onModelReset);
    connect(m_model, &TZKColGridModel::ColumnTextGrew, this, &TZKColGrid::onTextGrew);
    // A new header text may need more room, so its columns are measured again, but only while the
    // grid fits columns to their texts.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int First, int Last) {
        if (m_widths.Fit() && o == Qt::Horizontal)
            measureColumns(First, Last);
    });
}

// ---- fields ----

bool TZKColGrid::ReadOnly() const
{
    return m_model->ReadOnly();
}

void TZKColGrid::SetReadOnly(bool ReadOnly)
{
    m_model->SetReadOnly(ReadOnly);
    // The model's flag alone would not open an editor: the view needs triggers as well, here the
    // edit key or any typed key.
    setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TZKColGrid::SetFlickerActive(bool Active)
{
    if (m_flickerActive == Active)
        return;
    m_flickerActive = Active;
    // Colours are chosen when a cell is painted, so a repaint is enough and no cell has to change.
    viewport()->update();
}

void TZKColGrid::SetFlickerDownColor(TColor Color)
{
    m_flickerDownColor = Color;
    viewport()->update();
}

void TZKColGrid::SetFlickerUpColor(TColor Color)
{
    m_flickerUpColor = Color;
    viewport()->update();
}

int TZKColGrid::DataRowCount() const
{
    return m_model->DataRowCount();
}

void TZKColGrid::SetDataRowCount(int Count)
{
    m_model->SetDataRowCount(Count);
}

int TZKColGrid::DataColCount() const
{
    return m_model->DataColCount();
}

void TZKColGrid::SetDataColCount(int Count)
{
    // The old count is taken before the model changes, to tell new columns from kept ones: going
    // from 3 to 5 gives fonts to columns 3 and 4, and a smaller count gives none.
    const size_t before = size_t(m_widths.Count());
    m_model->SetDataColCount(Count);
    // The model's own count is used rather than Count, so widths and model agree on the number of
    // columns.
    const size_t after = size_t(m_model->columnCount());
    m_widths.Resize(int(after), horizontalHeader()->defaultSectionSize());
    // New columns take the grid's column font, as every column has it.
    for (size_t c = before; c < after; ++c)
        m_model->UpdateColumn(int(c), [&](TGridColumnItemEx &col) {
            col.Font = m_columnFont;
            col.HeaderFont = m_fixedFont;
        });
    applyColumnWidths();
}

void TZKColGrid::SetFontSize(int Size)
{
    // Changes the cells' fonts only; the header keeps its size. m_columnFont changes too, so that
    // columns added later match.
    m_fontSize = Size;
    const auto apply = [Size](QFont &f) { f.setPointSize(Size); };
    apply(m_columnFont);
    m_model->UpdateColumns([&](TGridColumnItemEx &col) { apply(col.Font); });
}

void TZKColGrid::SetFontStyles(TFontStyles Styles)
{
    m_fontStyles = Styles;
    // Touches these four styles alone, so each column keeps its own family and size.
    const auto apply = [Styles](QFont &f) {
        f.setBold(Styles.testFlag(fsBold));
        f.setItalic(Styles.testFlag(fsItalic));
        f.setUnderline(Styles.testFlag(fsUnderline));
        f.setStrikeOut(Styles.testFlag(fsStrikeOut));
    };
    apply(m_columnFont);
    m_model->UpdateColumns([&](TGridColumnItemEx &col) { apply(col.Font); });
}

void TZKColGrid::SetColumnsFont(const QFont &Font)
{
    m_columnFont = Font;
    m_model->UpdateColumns([&](TGridColumnItemEx &col) { col.Font = Font; });
}

QByteArray TZKColGrid::GridClassName() const
{
    // metaObject is virtual, so this names the actual subclass that carries Q_OBJECT. The name is
    // the section of the text table, and renaming a grid class changes which texts it finds.
    return QByteArray(metaObject()->className());
}

int TZKColGrid::RowCount() const
{
    return m_model->rowCount() + FixedRows;
}

int TZKColGrid::ColCount() const
{
    return m_model->columnCount() + FixedCols;
}

// ---- hooks ----

qint16 TZKColGrid::GetRowDirection(int)
{
    return 0;
}

void TZKColGrid::DblClickCell(QObject *, int ARow, int ACol)
{
    if (ARow >= FixedRows && ACol > FixedCols)
        DataCellDblClick(ARow - FixedRows, ACol - FixedCols);
}

void TZKColGrid::DataCellDblClick(int, int) {}

void TZKColGrid::DataRowSelected(int) {}

void TZKColGrid::ClearData()
{
    m_model->ClearData();
}

void TZKColGrid::ApplyTitles() {}

void TZKColGrid::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    // Silent while SetCurrentDataRowQuietly moves the row, and when the current index is gone, as
    // after a reset.
    if (m_quietRowChange || !current.isValid())
        return;
    const int R = current.row() + FixedRows;
    // The view can hold rows past the data rows; selecting one of those is not reported.
    if (R - FixedRows < DataRowCount())
        DataRowSelected(R - FixedRows);
}

void TZKColGrid::onDoubleClicked(const QModelIndex &index)
{
    if (index.isValid())
        DblClickCell(this, index.row() + FixedRows, index.column() + FixedCols);
}

void TZKColGrid::SetCurrentDataRowQuietly(int DataRow)
{
    // The view reports the new row during setCurrentIndex, so the flag has to be up before that
    // call; the rollback restores it on leaving.
    QScopedValueRollback<bool> quiet(m_quietRowChange, true);
    setCurrentIndex(m_model->index(DataRow, 0));
}

// ---- cells and columns ----

bool TZKColGrid::IsColumnFlicker(int DataCol) const
{
    return m_model->Column(DataCol).IsFlicker;
}

void TZKColGrid::SetColumnFlicker(int DataCol, bool Value)
{
    m_model->UpdateColumn(DataCol, [&](TGridColumnItemEx &c) { c.IsFlicker = Value; });
}

void TZKColGrid::SetColumnHeader(int DataCol, const QString &Text)
{
    // A header it already has changes nothing: no signal, so no measuring of the column (a
    // window that sets its titles on every load pays nothing).
    if (m_model->Column(DataCol).Header == Text)
        return;
    m_model->UpdateColumn(DataCol, [&](TGridColumnItemEx &c) { c.Header = Text; });
}

void TZKColGrid::SetDataCell(int DataCol, int DataRow, const QString &Text)
{
    m_model->SetDataCell(DataCol, DataRow, Text);
}

void TZKColGrid::GetDataCell(int DataCol, int DataRow, QString &Text) const
{
    m_model->GetDataCell(DataCol, DataRow, Text);
}

void TZKColGrid::SetColumnWidth(int DataCol, int Width, int MaxWidth)
{
    if (DataCol < 0 || DataCol >= m_widths.Count())
        return;
    m_widths.Set(DataCol, Width, MaxWidth);
    applyColumnWidths();
}

int TZKColGrid::ColumnWidth(int DataCol) const
{
    return m_widths.Width(DataCol);
}

void TZKColGrid::SetColumnAlignment(int DataCol, Qt::Alignment Alignment, Qt::Alignment HeaderAlignment)
{
    m_model->UpdateColumn(DataCol, [&](TGridColumnItemEx &c) {
        c.Alignment = Alignment;
        c.HeaderAlignment = HeaderAlignment;
    });
}

int TZKColGrid::ColumnsWidth(int Extra) const
{
    // Extra makes room for what surrounds the columns: widths of 105 and 110 with an Extra of 2
    // give 217.
    int sum = Extra;
    for (int i = 0; i < DataColCount() && i < m_widths.Count(); ++i)
        sum += m_widths.Width(i);
    return sum;
}

void TZKColGrid::SetStretchColumns(bool Stretch)
{
    m_widths.SetStretch(Stretch);
    applyColumnWidths();
}

void TZKColGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Only stretched or filled columns depend on the viewport's width; other layouts stay as they
    // are when the window changes.
    if (m_widths.Stretch() || m_widths.Fill())
        applyColumnWidths();
}

bool TZKColGrid::viewportEvent(QEvent *event)
{
    // The base handles the event first, so that the layout below sees the view in its new state.
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows without a resize of the grid when the vertical scroll bar appears.
    if (event->type() == QEvent::Resize && (m_widths.Stretch() || m_widths.Fill()))
        applyColumnWidths();
    return handled;
}

void TZKColGrid::SetFitColumnsToText(bool Fit)
{
    m_widths.SetFit(Fit);
    // measureColumns applies the widths itself. Without fitting there is nothing to measure, and
    // the layout is only made again.
    if (Fit)
        measureColumns(0, m_widths.Count() - 1);
    else
        applyColumnWidths();
}

void TZKColGrid::SetFillWidth(bool Fill)
{
    m_widths.SetFill(Fill);
    applyColumnWidths();
}

int TZKColGrid::TextWidth(int DataCol) const
{
    return m_widths.TextWidth(DataCol);
}

int TZKColGrid::ShownColumnWidth(int DataCol) const
{
    return horizontalHeader()->sectionSize(DataCol);
}

namespace {

// A figure: digits with the characters that numbers, dates and times are written with.
bool isFigure(const QString &text)
{
    // At least one digit is required, so an empty text or a lone "-" is no figure. "1,234.50" and
    // "12:30" are figures; "12a" fails at the letter.
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isDigit()) {
            digit = true;
            continue;
        }
        switch (ch.unicode()) {
        case ',':
        case '.':
        case '-':
        case '+':
        // The typographic minus sign, U+2212, as distinct from the hyphen above.
        case 0x2212:
        case '(':
        case ')':
        case '%':
        case ' ':
        case ':':
        case '/': continue;
        default: return false;
        }
    }
    return digit;
}

} // namespace

// A name may be cut with an ellipsis, but a number that lost digits would read as another number,
// so a figure that does not fit turns into a row of "#".
QString TZKColGrid::FittedText(const QString &Text, const QFontMetrics &Metrics, int Width)
{
    if (Metrics.horizontalAdvance(Text) <= Width)
        return Text;
    if (!isFigure(Text))
        return Metrics.elidedText(Text, Qt::ElideRight, Width);
    // The lower bound of 1 keeps the division below valid for a font that gives no width. With a
    // mark of 8 pixels, a width of 50 gives six signs, and a width of 5 still gives one.
    const int mark = qMax(1, Metrics.horizontalAdvance(QLatin1Char('#')));
    return QString(qMax(1, Width / mark), QLatin1Char('#'));
}

void TZKColGrid::onModelReset()
{
    if (m_widths.Fit())
        measureColumns(0, m_widths.Count() - 1); // applies the widths
    else
        applyColumnWidths();
}

void TZKColGrid::measureColumns(int First, int Last)
{
    // The bounds are clamped so that callers may pass the range of a signal unchanged; a grid
    // without columns gives Last = -1 and an empty loop. Each column needs the wider of its header
    // and its cells, and the layout is made once, after the loop.
    First = qMax(0, First);
    Last = qMin(Last, m_widths.Count() - 1);
    for (int c = First; c <= Last; ++c) {
        const TGridColumnItemEx &column = m_model->Column(c);
        m_widths.SetTextWidth(c,
                              qMax(TGridColumnWidths::HeaderNeed(column.Header, column.HeaderFont),
                                   TGridColumnWidths::ColumnNeed(*m_model, c, cellFont(c))));
    }
    applyColumnWidths();
}

void TZKColGrid::onTextGrew(int DataCol, int DataRow)
{
    // Without fitting, the text widths are not in use; switching it on later measures every column
    // from the start.
    if (!m_widths.Fit())
        return;
    // Only the text that grew is measured: the column is as wide as every other text already.
    const TGridCell *cell = m_model->Cell(DataCol, DataRow);
    // GrowTextWidth tells whether the column really became wider, so a text that still fits costs
    // no new layout.
    if (cell && m_widths.GrowTextWidth(DataCol, TGridColumnWidths::CellNeed(*cell, QFontMetrics(cellFont(DataCol)))))
        applyColumnWidths();
}

// Asks for the first data row, neither selected nor fixed. A subclass whose hook changes the font
// from row to row would have its column measured with that row's font alone.
QFont TZKColGrid::cellFont(int DataCol)
{
    // The font the colour hook paints the column's cells with.
    return CellColors(DataCol + FixedCols, FixedRows, TGridDrawState()).Font;
}

void TZKColGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The base class takes over while an editor is open, which it has to keep up to date, and when
    // the grid is hidden or the indexes belong to another model. On the path below the base is not
    // called and only a repaint is arranged.
    if (state() == QAbstractItemView::EditingState || !isVisible() || topLeft.model() != m_model
        || bottomRight.model() != m_model) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The cells of a range of a table form one rectangle between its corners.
    const QRect area = visualRect(topLeft).united(visualRect(bottomRight)).intersected(viewport()->rect());
    // Cells scrolled out of view need no paint: they are drawn from the model when they come into
    // sight.
    if (area.isEmpty())
        return;
    // Set from the moment flushRepaint asks for a paint until that paint begins. A change in
    // between can still be part of it and need not wait for another frame.
    if (m_directRepaint) {
        viewport()->update(area); // joins the paint already asked for
        return;
    }
    // The region is added to before the pacer is asked, because the request may call flushRepaint
    // at once, which returns without painting if it finds the region empty.
    m_pendingRepaint += area;
    m_pacer.Request(); // at once after a quiet spell, else with the next frame's paint
}

void TZKColGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The scroll moved the pixels of cells still waiting for their repaint: repaint the whole
    // viewport then.
    if (m_directRepaint)
        viewport()->update();
    else if (!m_pendingRepaint.isEmpty())
        m_pendingRepaint = QRegion(viewport()->rect());
}

void TZKColGrid::paintEvent(QPaintEvent *event)
{
    // This paint shows the paced changes (the one asked for at once, or the frame's gathered
    // one): the next frame counts from its start, so no two such paints come within a frame.
    if (std::exchange(m_directRepaint, false) || m_pacer.RunningGathered())
        m_pacer.Shown();
    QTableView::paintEvent(event);
}

void TZKColGrid::flushRepaint()
{
    if (m_pendingRepaint.isEmpty())
        return;
    // The region is emptied before painting, so a change reported during the paint starts a new
    // one instead of being lost.
    const QRegion region = std::exchange(m_pendingRepaint, QRegion());
    if (m_pacer.RunningGathered()) {
        // The frame's gathered paint: made now, not queued behind other events, since these
        // changes have already waited for their frame.
        viewport()->repaint(region);
        return;
    }
    // This paint is only queued; the flag lets dataChanged add to it and lets paintEvent recognise
    // it as the paced one.
    viewport()->update(region);
    m_directRepaint = true;
}

void TZKColGrid::applyColumnWidths()
{
    // Layout works from the viewport's width, which already leaves out a visible vertical scroll
    // bar.
    const std::vector<int> widths = m_widths.Layout(viewport()->width());
    // resizeSection makes the header report each new size. The flag stops onSectionResized from
    // taking these for widths chosen by the user, which would overwrite the design widths.
    QScopedValueRollback<bool> applying(m_applyingWidths, true);
    for (size_t c = 0; c < widths.size(); ++c)
        horizontalHeader()->resizeSection(int(c), widths[c]);
}

void TZKColGrid::onSectionResized(int logicalIndex, int, int newSize)
{
    // Resizes made by applyColumnWidths are not the user's, and a section the width list does not
    // know is ignored. A width that UserResized turns down is set back to the column's maximum,
    // which enters this slot once more with that size.
    if (m_applyingWidths || logicalIndex < 0 || logicalIndex >= m_widths.Count())
        return;
    // The user's width is the column's width, up to its maximum.
    if (!m_widths.UserResized(logicalIndex, newSize))
        horizontalHeader()->resizeSection(logicalIndex, m_widths.MaxWidth(logicalIndex));
}

// ---- text table ----

QByteArray TZKColGrid::GetResText(const QByteArray &Key, const QByteArray &Default) const
{
    // Until the grid has its resources, callers get their built-in text, so titles may be asked
    // for at any time.
    if (GridClassName().isEmpty() || !m_resources)
        return Default;
    return m_resources->GetResource(QByteArray(), Key, Default);
}

QByteArray TZKColGrid::GetClassResText(const QByteArray &Key, const QByteArray &Default) const
{
    // The same key can carry different texts in different grids, because the class name selects
    // the section.
    const QByteArray section = GridClassName();
    if (section.isEmpty() || !m_resources)
        return Default;
    return m_resources->GetResource(section, Key, Default);
}

QByteArray TZKColGrid::GridTitleKey(int DataCol) const
{
    return TSYSResources::GridTitleKey(GridClassName(), DataCol);
}

// ---- look ----

void TZKColGrid::SetBands(const TGridBands &Bands)
{
    m_bands = Bands;
    viewport()->update();
}

void TZKColGrid::SetSelectionColor(TColor Color)
{
    m_selectionColor = Color;
    viewport()->update();
}

void TZKColGrid::SetDefaultRowHeight(int Height)
{
    m_defaultRowHeight = Height;
    verticalHeader()->setDefaultSectionSize(Height);
}

void TZKColGrid::SetFixedRowHeight(int Height)
{
    // The value is kept besides being set, so that a header put in later can be given the same
    // height.
    m_fixedRowHeight = Height;
    horizontalHeader()->setFixedHeight(Height);
}

void TZKColGrid::setLook(TGridLook Look)
{
    m_look = Look;
    applyPalette();
}

void TZKColGrid::setColors(TColor ColumnColor, TColor ColumnFontColor, TColor GridColor, TColor GridFontColor)
{
    // Cells take their colours from their column and the empty area takes them from the grid, so
    // both have to be set for an even background.
    m_model->UpdateColumns([&](TGridColumnItemEx &c) {
        c.Color = ColumnColor;
        c.FontColor = ColumnFontColor;
    });
    m_color = GridColor;
    m_fontColor = GridFontColor;
    applyPalette();
}

void TZKColGrid::applyPalette()
{
    // Brings the stored colours, look and border into the widgets. The looks change m_border
    // before they call setLook, which ends here; set afterwards, the border would wait for the
    // next call.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(m_color));
    pal.setColor(QPalette::Text, ToQColor(m_fontColor));
    setPalette(pal);

    // The look names choose the header: light for the Windows-like looks, the grid's own colour
    // for the dark Office look.
    QPalette head = horizontalHeader()->palette();
    // The header has a palette of its own, so the grid's colours do not reach it by themselves.
    const QColor face = m_look == glOffice2007 ? ToQColor(m_color) : ToQColor(clBtnFace);
    head.setColor(QPalette::Button, face);
    head.setColor(QPalette::Window, face);
    head.setColor(QPalette::ButtonText, m_look == glOffice2007 ? ToQColor(m_fontColor) : QColor(Qt::black));
    horizontalHeader()->setPalette(head);

    setFrameShape(m_border == gbNone ? QFrame::NoFrame : QFrame::Box);
    viewport()->update();
}

void TZKColGrid::applyDark()
{
    // Shared by both dark looks. It sets the two band colours but not whether bands are active,
    // and it keeps the border; the flicker colours are left to the callers.
    setLook(glOffice2007);
    setColors(0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
    m_gridLineColor = 0x1B1B1B;
    m_bands.Primary = 0x090909;
    m_bands.Secondary = 0x151616;
    viewport()->update();
}

void TZKColGrid::ApplyDarkLook()
{
    applyDark();
    m_flickerUpColor = 0x008000;
    m_flickerDownColor = 0x7BE3F2;
}

void TZKColGrid::ApplySilverLook()
{
    m_border = gbSingle;
    setLook(glSoft);
    setColors(0xC0C0C0, 0xFF0000, 0xC0C0C0, 0xFF0000);
    m_gridLineColor = 0x008080;
    // Switches the bands on with the colours they already have, so the cells show the band colours
    // rather than the column colour set above.
    m_bands.Active = true;
    m_flickerUpColor = 0x0000FF;
    m_flickerDownColor = 0x008000;
}

void TZKColGrid::ApplySystemLook()
{
    m_border = gbSingle;
    setLook(glSoft);
    setColors(clWindow, clWindowText, clWindow, clWindowText);
    m_bands.Active = true;
    // Rises are red and falls green here, the reverse of ApplyDarkLargeLook; colour values hold
    // blue in the high byte and red in the low one.
    m_flickerUpColor = 0x0000FF;
    m_flickerDownColor = 0x008000;
}

void TZKColGrid::ApplyDarkLargeLook()
{
    applyDark();
    SetDefaultRowHeight(21);
    // The rows are raised to 21 together with the 9-point font, since row heights do not follow
    // the font by themselves.
    SetFontSize(9);
    m_flickerUpColor = 0x00FF00;
    m_flickerDownColor = 0x0000FF;
}

void TZKColGrid::ApplyStandardLook()
{
    m_border = gbNone;
    setLook(glTMS);
    // Replaces the fonts of all columns and the one for later columns, so sizes or styles set
    // before this look are lost; a caller that wants its own sets them afterwards.
    SetColumnsFont(GridFont(QStringLiteral("宋体"), 11));
    m_fixedFont = withFamily(m_fixedFont, QStringLiteral("宋体"));
    // The columns carry a 9-point header font in the model, while the header widget below takes
    // m_fixedFont in its own size.
    const QFont header = withSize(m_fixedFont, 9);
    m_model->UpdateColumns([&](TGridColumnItemEx &c) {
        c.HeaderFont = header;
        c.HeaderFontColor = clWindowText;
    });
    setFont(withSize(font(), 11));
    horizontalHeader()->setFont(m_fixedFont);
    // Unlike the other looks, this one replaces the band settings as a whole, the active flag
    // included.
    m_bands = {true, clWindow, 0xF5F2EE};
    m_showSelection = true;
    m_selectionColor = 0xF2EEDF;
    // The selection colour is light: the row keeps its own text colours (rise and fall stay
    // visible on the selected row).
    m_selectionTextColor = clNone;
    SetDefaultRowHeight(21);
    SetFixedRowHeight(18);
    m_flickerUpColor = 0x0000FF;
    m_flickerDownColor = 0x008000;
    viewport()->update();
}

// ---- painting ----

TCellColors TZKColGrid::CellColors(int ACol, int ARow, TGridDrawState AState)
{
    // Each layer overwrites the one before: the column's style, then the band, then the selection,
    // and last the hook. With one fixed row, data row 0 is grid row 1 and takes the primary band;
    // data row 1 is grid row 2 and takes the secondary.
    TCellColors colors;
    const TGridColumnItemEx &column = m_model->Column(ACol - FixedCols);
    colors.Brush = column.Color;
    colors.FontColor = column.FontColor;
    colors.Font = column.Font;
    const int dataRow = ARow - FixedRows;
    if (dataRow >= 0) {
        // The grid's own bands: the first data row takes the primary colour, then they
        // alternate (odd grid rows primary, even grid rows secondary).
        if (m_bands.Active)
            colors.Brush = (ARow % 2 == 1) ? m_bands.Primary : m_bands.Secondary;
        // The selection replaces the band's background. The text colour changes only if a
        // selection text colour is set; clNone leaves the column's own.
        if (AState.testFlag(gdSelected) && m_showSelection) {
            colors.Brush = m_selectionColor;
            if (m_selectionTextColor != clNone)
                colors.FontColor = m_selectionTextColor;
        }
    } else {
        // A negative data row is a header cell. The hook learns this from the state, and neither
        // band nor selection applies.
        AState |= gdFixed;
    }
    // The hook runs last, so what it sets is final, and a flicker colour also shows on a selected
    // row.
    GetCellColor(ACol, ARow, AState, colors);
    return colors;
}

void TZKColGrid::GetCellColor(int ACol, int ARow, TGridDrawState, TCellColors &Colors)
{
    // Recolours text in data rows alone, and only in columns marked for flicker while flicker is
    // on.
    if (!m_flickerActive || ARow < FixedRows || !IsColumnFlicker(ACol - FixedCols))
        return;
    // The direction comes from the subclass: -1 takes the down colour, 1 the up colour and 100 the
    // inactive caption colour. The base GetRowDirection returns 0, which keeps the text colour
    // found so far.
    switch (GetRowDirection(ARow - FixedRows)) {
    case -1: Colors.FontColor = m_flickerDownColor; break;
    case 1: Colors.FontColor = m_flickerUpColor; break;
    case 100: Colors.FontColor = clInactiveCaption; break;
    default: break;
    }
}

void TZKColGrid::DrawCell(QPainter &, int, int, const QRect &) {}
