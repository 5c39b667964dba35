#include "terminal/windows/grids/zkcolgrid.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/windows/base/appstyle.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSet>

#include <cmath>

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

QFont withFamily(QFont f, const QString &family)
{
    QFont g = TZKColGrid::GridFont(family, f.pointSize(), f.bold());
    g.setItalic(f.italic());
    g.setUnderline(f.underline());
    g.setStrikeOut(f.strikeOut());
    return g;
}

const TGridColumnItemEx &defaultColumn()
{
    static const TGridColumnItemEx column;
    return column;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZKColGridModel

TZKColGridModel::TZKColGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_columns.resize(1);
    m_longestText.resize(1, 0);
    m_cells.assign(1, std::vector<TGridCell>(1));
}

TZKColGridModel::~TZKColGridModel() = default;

void TZKColGridModel::BeginRebuild()
{
    if (m_rebuildDepth++ == 0)
        beginResetModel();
}

void TZKColGridModel::EndRebuild()
{
    if (m_rebuildDepth > 0 && --m_rebuildDepth == 0)
        endResetModel();
}

void TZKColGridModel::SetDataRowCount(int Count)
{
    Count = qMax(0, Count);
    if (Count == m_dataRowCount)
        return;
    const int oldRows = visibleRows();
    const int newRows = Count > 0 ? Count : 1;
    const bool signal = !Rebuilding();
    if (newRows > oldRows) {
        if (signal)
            beginInsertRows(QModelIndex(), oldRows, newRows - 1);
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

void TZKColGridModel::columnsChanged(int First, int Last)
{
    if (Rebuilding())
        return;
    emit headerDataChanged(Qt::Horizontal, First, Last);
    CellsChanged(0, visibleRows() - 1, First, Last);
}

TGridCell *TZKColGridModel::MutableCell(int DataCol, int DataRow)
{
    if (DataRow < 0 || DataRow >= int(m_cells.size()) || DataCol < 0 || DataCol >= int(m_columns.size()))
        return nullptr;
    return &m_cells[size_t(DataRow)][size_t(DataCol)];
}

const TGridCell *TZKColGridModel::Cell(int DataCol, int DataRow) const
{
    return const_cast<TZKColGridModel *>(this)->MutableCell(DataCol, DataRow);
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
    emit dataChanged(index(FirstRow, FirstCol), index(LastRow, LastCol));
}

void TZKColGridModel::SetDataCell(int DataCol, int DataRow, const QString &Text)
{
    TGridCell *cell = MutableCell(DataCol, DataRow);
    if (!cell || !SetCellText(DataCol, *cell, Text))
        return;
    CellsChanged(DataRow, DataRow, DataCol, DataCol);
}

bool TZKColGridModel::SetCellText(int DataCol, TGridCell &Cell, QString Text)
{
    if (Cell.Text == Text)
        return false;
    Cell.Text = std::move(Text);
    noteText(DataCol, Cell.Text.size()); // after the write: the view may measure the column
    return true;
}

void TZKColGridModel::noteText(int DataCol, qsizetype Chars)
{
    if (DataCol < 0 || DataCol >= int(m_longestText.size()) || Chars <= m_longestText[size_t(DataCol)])
        return;
    m_longestText[size_t(DataCol)] = int(Chars);
    if (!Rebuilding())
        emit ColumnTextGrew(DataCol);
}

int TZKColGridModel::LongestText(int DataCol) const
{
    if (DataCol < 0 || DataCol >= int(m_longestText.size()))
        return 0;
    return m_longestText[size_t(DataCol)];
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

void TZKColGridModel::ClearData()
{
    SetDataRowCount(0);
    for (auto &cell : m_cells.front())
        cell = TGridCell();
    std::fill(m_longestText.begin(), m_longestText.end(), 0);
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
    const TGridCell *cell = index.isValid() ? Cell(index.column(), index.row()) : nullptr;
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cell->Text;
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
    SetDataCell(index.column(), index.row(), value.toString());
    return true;
}

QVariant TZKColGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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

// ---------------------------------------------------------------------------------------------
// TZKColGridDelegate

TZKColGridDelegate::TZKColGridDelegate(TZKColGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

void TZKColGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int dataCol = index.column();
    const int dataRow = index.row();
    const int ACol = dataCol + TZKColGrid::FixedCols;
    const int ARow = dataRow + TZKColGrid::FixedRows;
    TGridDrawState state;
    if (option.state & QStyle::State_Selected)
        state |= gdSelected;
    if (option.state & QStyle::State_HasFocus)
        state |= gdFocused;
    const TCellColors colors = m_grid->CellColors(ACol, ARow, state);
    const QRect rect = option.rect;

    painter->save();
    painter->fillRect(rect, ToQColor(colors.Brush));

    QRect textRect = rect.adjusted(2, 0, -3, -1);
    const TGridCell *cell = m_grid->GridModel()->Cell(dataCol, dataRow);
    if (cell && !cell->Picture.isNull()) {
        const QSize size = cell->Picture.deviceIndependentSize().toSize();
        const int top = rect.top() + (rect.height() - size.height()) / 2;
        if (cell->PicturePos == TCellPicturePos::Centre) {
            painter->drawPixmap(rect.left() + (rect.width() - size.width()) / 2, top, cell->Picture);
        } else {
            painter->drawPixmap(textRect.left(), top, cell->Picture);
            textRect.setLeft(textRect.left() + size.width() + 2);
        }
    }
    if (cell && !cell->Text.isEmpty()) {
        painter->setFont(colors.Font);
        painter->setPen(ToQColor(colors.FontColor));
        const Qt::Alignment align = m_grid->GridModel()->Column(dataCol).Alignment;
        // The shaped text is kept with the cell until its text or font changes: most cells of a
        // repaint did not change since the last one.
        QStaticText &prepared = cell->Prepared;
        if (prepared.text() != cell->Text || cell->PreparedFont != colors.Font) {
            prepared.setText(cell->Text);
            prepared.setTextFormat(Qt::PlainText);
            prepared.prepare(QTransform(), colors.Font);
            cell->PreparedFont = colors.Font;
        }
        const QSizeF size = prepared.size();
        if (size.width() > textRect.width()) {
            // Only a column the user dragged narrower gets here: the cell shows a mark, never
            // a part of a number that reads as another number.
            painter->drawText(textRect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                              TZKColGrid::FittedText(cell->Text, painter->fontMetrics(), textRect.width()));
        } else {
            qreal x = textRect.left();
            if (align & Qt::AlignRight)
                x = textRect.right() + 1 - size.width();
            else if (align & Qt::AlignHCenter)
                x = textRect.left() + (textRect.width() - size.width()) / 2;
            const qreal y = textRect.top() + (textRect.height() - size.height()) / 2;
            painter->drawStaticText(QPointF(x, y), prepared);
        }
    }

    // Grid lines on the right and bottom edge of every cell.
    painter->setPen(ToQColor(m_grid->GridLineColor()));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();

    m_grid->DrawCell(*painter, ACol, ARow, rect);
}

// ---------------------------------------------------------------------------------------------
// TZKColGrid

TZKColGrid::TZKColGrid(QWidget *Owner) : TZKColGrid(std::make_unique<TZKColGridModel>(), Owner) {}

TZKColGrid::TZKColGrid(std::unique_ptr<TZKColGridModel> Model, QWidget *Owner)
    : QTableView(Owner)
    , m_model(Model.release())
{
    m_model->setParent(this);
    construct();
}

TZKColGrid::~TZKColGrid() = default;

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

    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(RepaintInterval);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TZKColGrid::onRepaintDue);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TZKColGrid::onCurrentRowChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, &TZKColGrid::onDoubleClicked);
    connect(header, &QHeaderView::sectionResized, this, &TZKColGrid::onSectionResized);
    // A reset makes the header forget its section sizes.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TZKColGrid::onModelReset);
    connect(m_model, &TZKColGridModel::ColumnTextGrew, this, [this](int DataCol) {
        if (m_fitToText)
            measureColumns(DataCol, DataCol);
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int First, int Last) {
        if (m_fitToText && o == Qt::Horizontal)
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
    setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TZKColGrid::SetFlickerActive(bool Active)
{
    if (m_flickerActive == Active)
        return;
    m_flickerActive = Active;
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
    const size_t before = m_colWidths.size();
    m_model->SetDataColCount(Count);
    const size_t after = size_t(m_model->columnCount());
    m_colWidths.resize(after, horizontalHeader()->defaultSectionSize());
    m_colMaxWidths.resize(after, 0);
    m_textWidths.resize(after, 0);
    m_userWidths.resize(after, false);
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
    m_fontSize = Size;
    const auto apply = [Size](QFont &f) { f.setPointSize(Size); };
    apply(m_columnFont);
    m_model->UpdateColumns([&](TGridColumnItemEx &col) { apply(col.Font); });
}

void TZKColGrid::SetFontStyles(TFontStyles Styles)
{
    m_fontStyles = Styles;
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
    if (m_quietRowChange || !current.isValid())
        return;
    const int R = current.row() + FixedRows;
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
    if (DataCol < 0 || DataCol >= int(m_colWidths.size()))
        return;
    m_colWidths[size_t(DataCol)] = Width;
    m_colMaxWidths[size_t(DataCol)] = MaxWidth;
    m_userWidths[size_t(DataCol)] = false;
    applyColumnWidths();
}

int TZKColGrid::ColumnWidth(int DataCol) const
{
    if (DataCol < 0 || DataCol >= int(m_colWidths.size()))
        return 0;
    return m_colWidths[size_t(DataCol)];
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
    int sum = Extra;
    for (int i = 0; i < DataColCount() && i < int(m_colWidths.size()); ++i)
        sum += m_colWidths[size_t(i)];
    return sum;
}

void TZKColGrid::SetStretchColumns(bool Stretch)
{
    m_stretchColumns = Stretch;
    applyColumnWidths();
}

void TZKColGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_stretchColumns || m_fillWidth)
        applyColumnWidths();
}

bool TZKColGrid::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows without a resize of the grid when the vertical scroll bar appears.
    if (event->type() == QEvent::Resize && (m_stretchColumns || m_fillWidth))
        applyColumnWidths();
    return handled;
}

void TZKColGrid::SetFitColumnsToText(bool Fit)
{
    m_fitToText = Fit;
    if (Fit)
        measureColumns(0, int(m_textWidths.size()) - 1);
    else
        applyColumnWidths();
}

void TZKColGrid::SetFillWidth(bool Fill)
{
    m_fillWidth = Fill;
    applyColumnWidths();
}

int TZKColGrid::TextWidth(int DataCol) const
{
    if (!m_fitToText || DataCol < 0 || DataCol >= int(m_textWidths.size()))
        return 0;
    return m_textWidths[size_t(DataCol)];
}

int TZKColGrid::ShownColumnWidth(int DataCol) const
{
    return horizontalHeader()->sectionSize(DataCol);
}

namespace {

// A figure: digits with the characters that numbers, dates and times are written with.
bool isFigure(const QString &text)
{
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

QString TZKColGrid::FittedText(const QString &Text, const QFontMetrics &Metrics, int Width)
{
    if (Metrics.horizontalAdvance(Text) <= Width)
        return Text;
    if (!isFigure(Text))
        return Metrics.elidedText(Text, Qt::ElideRight, Width);
    const int mark = qMax(1, Metrics.horizontalAdvance(QLatin1Char('#')));
    return QString(qMax(1, Width / mark), QLatin1Char('#'));
}

void TZKColGrid::onModelReset()
{
    if (m_fitToText)
        measureColumns(0, int(m_textWidths.size()) - 1); // applies the widths
    else
        applyColumnWidths();
}

void TZKColGrid::measureColumns(int First, int Last)
{
    First = qMax(0, First);
    Last = qMin(Last, int(m_textWidths.size()) - 1);
    for (int c = First; c <= Last; ++c)
        measureColumn(c);
    applyColumnWidths();
}

void TZKColGrid::measureColumn(int DataCol)
{
    const TGridColumnItemEx &column = m_model->Column(DataCol);
    // A header cell has the style's margins on both sides.
    constexpr int headerMargin = 12;
    int need =
        column.Header.isEmpty() ? 0 : QFontMetrics(column.HeaderFont).horizontalAdvance(column.Header) + headerMargin;
    // The font the colour hook paints the column's cells with.
    const QFontMetrics fm(CellColors(DataCol + FixedCols, FixedRows, TGridDrawState()).Font);
    // The width of a text of ASCII characters is the sum of its characters' advances (figures
    // do not kern): only a text whose sum beats every sum measured so far is shaped, and a
    // text of other characters only once, so a history of thousands of rows costs about one
    // pass of additions.
    int advances[128];
    for (int ch = 0; ch < 128; ++ch)
        advances[ch] = fm.horizontalAdvance(QChar(ch));
    int widest = 0;
    int widestSum = -1;
    QSet<QString> shaped;
    const int rows = qMax(1, m_model->DataRowCount());
    for (int r = 0; r < rows; ++r) {
        const TGridCell *cell = m_model->Cell(DataCol, r);
        if (!cell)
            continue;
        int picture = 0;
        if (!cell->Picture.isNull())
            picture = cell->Picture.deviceIndependentSize().toSize().width()
                + (cell->PicturePos == TCellPicturePos::BeforeText ? 2 : 0);
        if (cell->Text.isEmpty()) {
            widest = qMax(widest, picture);
            continue;
        }
        int sum = 0;
        bool ascii = true;
        for (const QChar ch : cell->Text) {
            if (ch.unicode() >= 128) {
                ascii = false;
                break;
            }
            sum += advances[ch.unicode()];
        }
        if (ascii) {
            sum += picture;
            if (sum <= widestSum)
                continue;
            widestSum = sum;
        } else if (picture == 0) {
            if (shaped.contains(cell->Text))
                continue;
            shaped.insert(cell->Text);
        }
        widest = qMax(widest, fm.horizontalAdvance(cell->Text) + picture);
    }
    if (widest > 0)
        need = qMax(need, widest + CellTextMargin);
    m_textWidths[size_t(DataCol)] = need;
}

void TZKColGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (state() == QAbstractItemView::EditingState || !isVisible() || topLeft.model() != m_model
        || bottomRight.model() != m_model) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The cells of a range of a table form one rectangle between its corners.
    const QRect area = visualRect(topLeft).united(visualRect(bottomRight)).intersected(viewport()->rect());
    if (area.isEmpty())
        return;
    if (m_directRepaint) {
        viewport()->update(area); // joins the paint already asked for
        return;
    }
    m_pendingRepaint += area;
    if (m_repaintTimer.isActive())
        return;
    if (takeRepaint()) {
        flushRepaint();
        return;
    }
    // Gathered until the pace allows the next repaint.
    m_repaintTimer.start(qMax(1, int(std::ceil((1.0 - m_repaintsAllowed) * RepaintInterval))));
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
    m_directRepaint = false;
    QTableView::paintEvent(event);
}

void TZKColGrid::refillRepaints()
{
    if (!m_repaintClock.isValid()) {
        m_repaintClock.start();
        return;
    }
    const double ms = double(m_repaintClock.nsecsElapsed()) * 1e-6;
    m_repaintClock.start();
    m_repaintsAllowed = qMin(double(RepaintBurst), m_repaintsAllowed + ms / RepaintInterval);
}

bool TZKColGrid::takeRepaint()
{
    refillRepaints();
    if (m_repaintsAllowed < 1.0)
        return false;
    m_repaintsAllowed -= 1.0;
    return true;
}

void TZKColGrid::onRepaintDue()
{
    // The timer waited for the allowance this repaint takes.
    refillRepaints();
    m_repaintsAllowed -= 1.0;
    flushRepaint();
}

void TZKColGrid::flushRepaint()
{
    if (m_pendingRepaint.isEmpty())
        return;
    viewport()->update(m_pendingRepaint);
    m_pendingRepaint = QRegion();
    m_directRepaint = true;
}

void TZKColGrid::applyColumnWidths()
{
    const size_t n = m_colWidths.size();
    std::vector<int> widths(n);
    int total = 0;
    int stretchable = 0;
    for (size_t c = 0; c < n; ++c) {
        widths[c] = m_colMaxWidths[c] > 0 ? qMin(m_colWidths[c], m_colMaxWidths[c]) : m_colWidths[c];
        total += widths[c];
        if (m_colMaxWidths[c] == 0)
            stretchable += widths[c];
    }
    if (m_fitToText) {
        for (size_t c = 0; c < n; ++c) {
            if (m_userWidths[c] || m_textWidths[c] <= widths[c])
                continue;
            if (m_colMaxWidths[c] == 0)
                stretchable += m_textWidths[c] - widths[c];
            total += m_textWidths[c] - widths[c];
            widths[c] = m_textWidths[c];
        }
    }
    const int room = viewport()->width() - total;
    if (m_fillWidth && room > 0 && n > 0)
        widths[n - 1] += room;
    else if (m_stretchColumns && room > 0 && stretchable > 0) {
        int given = 0;
        size_t last = n;
        for (size_t c = 0; c < n; ++c) {
            if (m_colMaxWidths[c] != 0)
                continue;
            const int extra = int(qint64(room) * widths[c] / stretchable);
            widths[c] += extra;
            given += extra;
            last = c;
        }
        if (last < n)
            widths[last] += room - given; // the rounding remainder
    }
    QScopedValueRollback<bool> applying(m_applyingWidths, true);
    for (size_t c = 0; c < n; ++c)
        horizontalHeader()->resizeSection(int(c), widths[c]);
}

void TZKColGrid::onSectionResized(int logicalIndex, int, int newSize)
{
    if (m_applyingWidths || logicalIndex < 0 || logicalIndex >= int(m_colWidths.size()))
        return;
    const int max = m_colMaxWidths[size_t(logicalIndex)];
    if (max > 0 && newSize > max) {
        horizontalHeader()->resizeSection(logicalIndex, max);
        return;
    }
    m_colWidths[size_t(logicalIndex)] = newSize; // the user's width is the column's width
    m_userWidths[size_t(logicalIndex)] = true;
}

// ---- text table ----

QByteArray TZKColGrid::GetResText(const QByteArray &Key, const QByteArray &Default) const
{
    if (GridClassName().isEmpty() || !m_resources)
        return Default;
    return m_resources->GetResource(QByteArray(), Key, Default);
}

QByteArray TZKColGrid::GetClassResText(const QByteArray &Key, const QByteArray &Default) const
{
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
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(m_color));
    pal.setColor(QPalette::Text, ToQColor(m_fontColor));
    setPalette(pal);

    // The look names choose the header: light for the Windows-like looks, the grid's own colour
    // for the dark Office look.
    QPalette head = horizontalHeader()->palette();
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
    m_flickerUpColor = 0x0000FF;
    m_flickerDownColor = 0x008000;
}

void TZKColGrid::ApplyDarkLargeLook()
{
    applyDark();
    SetDefaultRowHeight(21);
    SetFontSize(9);
    m_flickerUpColor = 0x00FF00;
    m_flickerDownColor = 0x0000FF;
}

void TZKColGrid::ApplyStandardLook()
{
    m_border = gbNone;
    setLook(glTMS);
    SetColumnsFont(GridFont(QStringLiteral("宋体"), 11));
    m_fixedFont = withFamily(m_fixedFont, QStringLiteral("宋体"));
    const QFont header = withSize(m_fixedFont, 9);
    m_model->UpdateColumns([&](TGridColumnItemEx &c) {
        c.HeaderFont = header;
        c.HeaderFontColor = clWindowText;
    });
    setFont(withSize(font(), 11));
    horizontalHeader()->setFont(m_fixedFont);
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
        if (AState.testFlag(gdSelected) && m_showSelection) {
            colors.Brush = m_selectionColor;
            if (m_selectionTextColor != clNone)
                colors.FontColor = m_selectionTextColor;
        }
    } else {
        AState |= gdFixed;
    }
    GetCellColor(ACol, ARow, AState, colors);
    return colors;
}

void TZKColGrid::GetCellColor(int ACol, int ARow, TGridDrawState, TCellColors &Colors)
{
    if (!m_flickerActive || ARow < FixedRows || !IsColumnFlicker(ACol - FixedCols))
        return;
    switch (GetRowDirection(ARow - FixedRows)) {
    case -1: Colors.FontColor = m_flickerDownColor; break;
    case 1: Colors.FontColor = m_flickerUpColor; break;
    case 100: Colors.FontColor = clInactiveCaption; break;
    default: break;
    }
}

void TZKColGrid::DrawCell(QPainter &, int, int, const QRect &) {}
