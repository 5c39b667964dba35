/*
 * Holds the texts, figures and pictures of a grid and serves them to Qt views as a flat table.
 * Writers change a cell through SetCellText or SetCellValue and then signal it through
 * CellsChanged, which stays silent during a rebuild. A figure is stored first and turned into text
 * later: data() reads through Cell, which has refreshText make the text of a stale cell. New texts
 * pass noteText, which keeps the longest length per column and reports growth at once or, for a
 * text made on reading, through a queued call.
 */
#include "terminal/windows/grids/zkcolgridmodel.h"

#include "public/numeric.h"

#include <QBrush>
#include <QMetaObject>

#include <cmath>

#include <algorithm>

namespace {

// One shared instance with the default values, so that Column can return a reference even for an
// index outside the grid.
const TGridColumnItemEx &defaultColumn()
{
    static const TGridColumnItemEx column;
    return column;
}

} // namespace

// The stores start at one row by one column, matching what visibleRows and visibleCols give while
// both counts are 0. ClearData relies on that first row when it calls front().
TZKColGridModel::TZKColGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_columns.resize(1);
    m_longestText.resize(1, 0);
    m_cells.assign(1, std::vector<TGridCell>(1));
}

TZKColGridModel::~TZKColGridModel() = default;

void TZKColGridModel::BeginRebuild()
{
    // Only the step from 0 to 1 opens the reset; a nested call just raises the depth.
    if (m_rebuildDepth++ == 0)
        beginResetModel();
}

void TZKColGridModel::EndRebuild()
{
    // A call without a matching BeginRebuild is ignored, which keeps the depth from going below 0.
    if (m_rebuildDepth > 0 && --m_rebuildDepth == 0)
        endResetModel();
}

void TZKColGridModel::SetDataRowCount(int Count)
{
    Count = qMax(0, Count);
    if (Count == m_dataRowCount)
        return;
    // Qt is told about rows on screen, not data rows. Going from 0 to 3 inserts rows 1 to 2,
    // because the blank row 0 becomes the first data row and keeps its cells; going from 5 to 0
    // removes rows 1 to 4.
    const int oldRows = visibleRows();
    const int newRows = Count > 0 ? Count : 1;
    const bool signal = !Rebuilding();
    if (newRows > oldRows) {
        if (signal)
            beginInsertRows(QModelIndex(), oldRows, newRows - 1);
        // rowCount() reads this count, so it has to change between the begin and end calls.
        m_dataRowCount = Count;
        m_cells.resize(size_t(newRows), std::vector<TGridCell>(size_t(visibleCols())));
        if (signal)
            endInsertRows();
    } else if (newRows < oldRows) {
        if (signal)
            beginRemoveRows(QModelIndex(), newRows, oldRows - 1);
        m_dataRowCount = Count;
        m_cells.resize(size_t(newRows));
        if (signal)
            endRemoveRows();
    } else {
        // 0 <-> 1: the same single row stays on screen.
        m_dataRowCount = Count;
    }
}

void TZKColGridModel::SetDataColCount(int Count)
{
    Count = qMax(0, Count);
    if (Count == m_dataColCount)
        return;
    const int oldCols = visibleCols();
    const int newCols = Count > 0 ? Count : 1;
    const bool signal = !Rebuilding();
    // Whatever is sized by column changes in one step: MutableCell checks a column against
    // m_columns only and then indexes the row with it.
    const auto resizeAll = [&] {
        m_dataColCount = Count;
        m_columns.resize(size_t(newCols));
        m_longestText.resize(size_t(newCols), 0);
        for (auto &row : m_cells)
            row.resize(size_t(newCols));
    };
    if (newCols > oldCols) {
        if (signal)
            beginInsertColumns(QModelIndex(), oldCols, newCols - 1);
        resizeAll();
        if (signal)
            endInsertColumns();
    } else if (newCols < oldCols) {
        if (signal)
            beginRemoveColumns(QModelIndex(), newCols, oldCols - 1);
        resizeAll();
        if (signal)
            endRemoveColumns();
    } else {
        m_dataColCount = Count;
    }
}

const TGridColumnItemEx &TZKColGridModel::Column(int DataCol) const
{
    if (DataCol < 0 || DataCol >= int(m_columns.size()))
        return defaultColumn();
    return m_columns[size_t(DataCol)];
}

// A cell takes its alignment and font from its column, so a changed column means new cell data in
// all rows as well as a new header.
void TZKColGridModel::columnsChanged(int First, int Last)
{
    if (Rebuilding())
        return;
    emit headerDataChanged(Qt::Horizontal, First, Last);
    CellsChanged(0, visibleRows() - 1, First, Last);
}

// The pointer lasts only until rows or columns are resized. The text behind it may be out of date,
// as nothing is refreshed here.
TGridCell *TZKColGridModel::MutableCell(int DataCol, int DataRow)
{
    if (DataRow < 0 || DataRow >= int(m_cells.size()) || DataCol < 0 || DataCol >= int(m_columns.size()))
        return nullptr;
    return &m_cells[size_t(DataRow)][size_t(DataCol)];
}

// A const read that may still write: a stale text is made in place, so the next read finds it
// ready.
const TGridCell *TZKColGridModel::Cell(int DataCol, int DataRow) const
{
    TGridCell *cell = const_cast<TZKColGridModel *>(this)->MutableCell(DataCol, DataRow);
    if (cell && cell->Stale)
        refreshText(DataCol, DataRow, *cell);
    return cell;
}

void TZKColGridModel::refreshText(int DataCol, int DataRow, TGridCell &Cell) const
{
    // The text of a figure is made here, when it is first read after a change: reading is what
    // painting and measuring do, so figures off screen cost no text at all.
    auto *self = const_cast<TZKColGridModel *>(this);
    Cell.Stale = false;
    Cell.Text = std::isfinite(Cell.Value) ? ValueText(DataCol, DataRow, Cell.Value) : NotANumberText();
    // This may run inside a paint, so growth is noted as painting and its signal is put off.
    self->noteText(DataCol, DataRow, Cell.Text.size(), true);
}

QString TZKColGridModel::ValueText(int, int, double Value) const
{
    return m_defaultNumbers.Amount(2, false, Value);
}

// Has to agree with ValueText: SetCellValue goes by this length when it decides whether to format,
// and a count that is too low would leave a wider text unreported until it is read.
int TZKColGridModel::ValueChars(int, int, double Value) const
{
    return m_defaultNumbers.Chars(2, false, true, Value);
}

bool TZKColGridModel::SetCellValue(int DataCol, int DataRow, TGridCell &Cell, double Value)
{
    // A NaN stored once is not stored again on every change.
    if (Cell.HasValue && (Cell.Value == Value || (std::isnan(Cell.Value) && std::isnan(Value))))
        return false;
    Cell.Value = Value;
    Cell.HasValue = true;
    Cell.Stale = true;
    // Only a figure that may be longer than every text of its column is formatted now (the
    // view measures it); any other waits until it is read.
    const int chars = std::isfinite(Value) ? ValueChars(DataCol, DataRow, Value) : 1;
    // With a longest text of 6 characters, a figure of 8 is formatted here and raises the mark to
    // 8; a later one of 8 or fewer stays stale until read.
    if (DataCol >= 0 && DataCol < int(m_longestText.size()) && chars > m_longestText[size_t(DataCol)]) {
        // The cell is complete before noteText runs, because a slot of ColumnTextGrew may read it
        // straight away.
        Cell.Stale = false;
        Cell.Text = std::isfinite(Value) ? ValueText(DataCol, DataRow, Value) : NotANumberText();
        noteText(DataCol, DataRow, Cell.Text.size(), false);
    }
    return true;
}

void TZKColGridModel::SetDataValue(int DataCol, int DataRow, double Value)
{
    TGridCell *cell = MutableCell(DataCol, DataRow);
    if (!cell || !SetCellValue(DataCol, DataRow, *cell, Value))
        return;
    CellsChanged(DataRow, DataRow, DataCol, DataCol);
}

double TZKColGridModel::DataValue(int DataCol, int DataRow) const
{
    // Goes past Cell on purpose: asking for the number must not cost the making of a text.
    const TGridCell *cell = const_cast<TZKColGridModel *>(this)->MutableCell(DataCol, DataRow);
    return cell && cell->HasValue ? cell->Value : std::numeric_limits<double>::quiet_NaN();
}

void TZKColGridModel::CellsChanged(int FirstRow, int LastRow, int FirstCol, int LastCol)
{
    if (Rebuilding() || FirstRow > LastRow || FirstCol > LastCol)
        return;
    // Ranges inside the table (all that the grids signal) make their corners directly: a tick
    // signals a row, and the checks of index() cost as much as the signal's own work.
    if (FirstRow >= 0 && FirstCol >= 0 && LastRow < visibleRows() && LastCol < visibleCols()) {
        emit dataChanged(createIndex(FirstRow, FirstCol), createIndex(LastRow, LastCol));
        return;
    }
    // index() turns a corner outside the table into an invalid index.
    emit dataChanged(index(FirstRow, FirstCol), index(LastRow, LastCol));
}

void TZKColGridModel::SetDataCell(int DataCol, int DataRow, const QString &Text)
{
    TGridCell *cell = MutableCell(DataCol, DataRow);
    if (!cell || !SetCellText(DataCol, DataRow, *cell, Text))
        return;
    CellsChanged(DataRow, DataRow, DataCol, DataCol);
}

// Turns the cell into a text cell, whatever it was. If it held a figure, the result is true even
// when the text is equal, because RawValueRole now gives a string instead of a double.
bool TZKColGridModel::SetCellText(int DataCol, int DataRow, TGridCell &Cell, QString Text)
{
    const bool wasFigure = Cell.HasValue;
    Cell.HasValue = false;
    Cell.Stale = false;
    Cell.Value = std::numeric_limits<double>::quiet_NaN();
    if (Cell.Text == Text)
        return wasFigure;
    Cell.Text = std::move(Text);
    noteText(DataCol, DataRow, Cell.Text.size(), false); // after the write: the view may measure it
    return true;
}

void TZKColGridModel::noteText(int DataCol, int DataRow, qsizetype Chars, bool Painting)
{
    if (DataCol < 0 || DataCol >= int(m_longestText.size()) || Chars <= m_longestText[size_t(DataCol)])
        return;
    // The mark rises during a rebuild too, so that afterwards only a text longer than the rebuilt
    // ones is reported.
    m_longestText[size_t(DataCol)] = int(Chars);
    if (Rebuilding())
        return;
    if (!Painting) {
        emit ColumnTextGrew(DataCol, DataRow);
        return;
    }
    // A text made while the view paints: the column is widened after the paint, not inside it.
    if (m_grewLater.empty())
        QMetaObject::invokeMethod(this, &TZKColGridModel::reportGrowth, Qt::QueuedConnection);
    // Only the first entry posts the call: three growing texts in one paint give one reportGrowth
    // that emits three signals.
    m_grewLater.emplace_back(DataCol, DataRow);
}

void TZKColGridModel::reportGrowth()
{
    // The list is emptied before the first signal, so growth noted by a slot starts a new batch
    // with its own queued call.
    const auto grew = std::move(m_grewLater);
    m_grewLater.clear();
    // The grid may have shrunk since the paint; cells that are gone are skipped.
    for (const auto &[col, row] : grew)
        if (col < DataColCount() && row < qMax(1, DataRowCount()))
            emit ColumnTextGrew(col, row);
}

bool TZKColGridModel::GetDataCell(int DataCol, int DataRow, QString &Text) const
{
    const TGridCell *cell = Cell(DataCol, DataRow);
    Text = cell ? cell->Text : QString();
    return cell != nullptr;
}

void TZKColGridModel::SetCellPicture(int DataCol, int DataRow, const QPixmap &Picture, TCellPicturePos Pos)
{
    TGridCell *cell = MutableCell(DataCol, DataRow);
    if (!cell)
        return;
    cell->Picture = Picture;
    cell->PicturePos = Pos;
    CellsChanged(DataRow, DataRow, DataCol, DataCol);
}

// Sends no signal, so the old texts stay on screen until the view asks for the cells again. Longer
// new texts are found by noteText at that time.
void TZKColGridModel::MarkFiguresStale()
{
    for (auto &row : m_cells)
        for (auto &cell : row)
            if (cell.HasValue)
                cell.Stale = true;
}

// Columns and their settings stay. Row 0 survives SetDataRowCount with its contents, hence the
// separate loop that empties it.
void TZKColGridModel::ClearData()
{
    SetDataRowCount(0);
    for (auto &cell : m_cells.front())
        cell = TGridCell();
    std::fill(m_longestText.begin(), m_longestText.end(), 0);
    // Growth still waiting refers to rows just removed; a call already queued then finds nothing
    // to report.
    m_grewLater.clear();
    CellsChanged(0, 0, 0, visibleCols() - 1);
}

void TZKColGridModel::SetReadOnly(bool ReadOnly)
{
    if (m_readOnly == ReadOnly)
        return;
    m_readOnly = ReadOnly;
    CellsChanged(0, visibleRows() - 1, 0, visibleCols() - 1); // the flags changed
}

int TZKColGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : visibleRows();
}

int TZKColGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : visibleCols();
}

QVariant TZKColGridModel::data(const QModelIndex &index, int role) const
{
    // Reading any role brings a stale text up to date first, even when only the raw value or the
    // font is wanted.
    const TGridCell *cell = index.isValid() ? Cell(index.column(), index.row()) : nullptr;
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cell->Text;
    case RawValueRole: return cell->HasValue ? QVariant(cell->Value) : QVariant(cell->Text);
    case Qt::DecorationRole: return cell->Picture.isNull() ? QVariant() : QVariant(cell->Picture);
    case Qt::TextAlignmentRole:
        // Every cell is centred vertically, whatever its column's alignment.
        return QVariant::fromValue(Qt::Alignment(Column(index.column()).Alignment | Qt::AlignVCenter));
    case Qt::FontRole: return Column(index.column()).Font;
    default: return {};
    }
}

bool TZKColGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (m_readOnly || role != Qt::EditRole || !index.isValid() || !Cell(index.column(), index.row()))
        return false;
    // An edit is stored as text, so a figure cell that is edited loses its figure and DataValue
    // gives NaN for it.
    SetDataCell(index.column(), index.row(), value.toString());
    return true;
}

QVariant TZKColGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 1, and the blank row of an empty grid also shows a 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= int(m_columns.size()))
        return {};
    const TGridColumnItemEx &c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return c.Header;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(c.HeaderAlignment | Qt::AlignVCenter));
    case Qt::FontRole: return c.HeaderFont;
    case Qt::ForegroundRole: return QBrush(ToQColor(c.HeaderFontColor));
    default: return {};
    }
}

Qt::ItemFlags TZKColGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}
