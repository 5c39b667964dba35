/*
 * Shows a customer's account as a two-column table under a single header title. LoadCustomer
 * writes the header, the account id, the name and the figures; RefreshValues goes straight to
 * writeValues, which both share, and leaves the id alone. The figures go to the model in one call,
 * and the model signals a single range of rows that covers those that moved. The row titles come
 * separately from ApplyTitles, so a change of the text table needs no new customer data.
 */
#include "terminal/windows/grids/zkaccountinfogrid.h"

#include "public/gbktext.h"
#include "terminal/core/records/customer.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

// A header row with one title over all columns: every section paints the whole span, so the
// title is whole whichever part of the header is repainted.
class SpanningHeader final : public QHeaderView
{
public:
    explicit SpanningHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int) const override
    {
        // Without a section there is no column 0 to take the title, colour and font from.
        if (!model() || count() == 0)
            return;
        int width = 0;
        for (int i = 0; i < count(); ++i)
            width += sectionSize(i);
        QStyleOptionHeader option;
        initStyleOption(&option);
        // The span starts where section 0 lies at the current scroll position, not at the section
        // being painted, so the centred title falls on the same spot from either section.
        option.rect = QRect(sectionViewportPosition(0), rect.top(), width, rect.height());
        option.section = 0;
        // The style is told of a single section because the two columns are to look like one
        // header cell.
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
        option.textAlignment = Qt::AlignCenter;
        const QVariant foreground = model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole);
        // Colour and font come from column 0 of the model, so a look that changes the columns'
        // header style reaches this title too.
        if (foreground.canConvert<QBrush>())
            option.palette.setBrush(QPalette::ButtonText, foreground.value<QBrush>());
        QFont font = this->font();
        const QVariant modelFont = model()->headerData(0, Qt::Horizontal, Qt::FontRole);
        if (modelFont.canConvert<QFont>())
            font = modelFont.value<QFont>();
        font.setBold(true);
        painter->setFont(font);
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }
};

// Indexed by row. The entry of row 0 is never read, since that row's title cell holds the account
// id.
const char *const kTitles[TZKAccountInfoGrid::RowCount] = {
    "", "余额", "净值", "冻结", "盈亏", "已用保证金", "可用保证金", "风险率",
};

} // namespace

// The cast holds because the base constructor is handed exactly this model, which then belongs to
// the grid; m_cells is only a typed view of it.
TZKAccountInfoGrid::TZKAccountInfoGrid(QWidget *Owner)
    : TZKColGrid(std::make_unique<TZKAccountInfoModel>(), Owner)
    , m_cells(static_cast<TZKAccountInfoModel *>(GridModel()))
{
    // The spanning header takes over the settings of the plain one.
    QHeaderView *plain = horizontalHeader();
    // The plain header is read for its font, palette and section size first: setHorizontalHeader
    // deletes it, so it must not be used after that call.
    auto *header = new SpanningHeader(this);
    header->setFont(plain->font());
    header->setPalette(plain->palette());
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(plain->defaultSectionSize());
    setHorizontalHeader(header);
    // The height is set on the header widget itself, so the new header needs the stored value
    // applied again.
    SetFixedRowHeight(FixedRowHeight());

    // A page lower than the eight rows (a small screen) scrolls rather than hiding the last
    // figures; one as wide as the columns never shows the bars.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    SetDataRowCount(RowCount);
    SetDataColCount(ColumnCount);
    TGridBands bands = Bands();
    bands.Active = true;
    SetBands(bands);
    SetColumnAlignment(colTitle, Qt::AlignLeft, Qt::AlignHCenter);
    SetColumnAlignment(colValue, Qt::AlignRight, Qt::AlignHCenter);
    SetColumnWidth(colTitle, 105);
    SetColumnWidth(colValue, 110);
    resize(ColumnsWidth(2), height());
    SetFitColumnsToText(true); // the design widths are minimums
}

TZKAccountInfoGrid::~TZKAccountInfoGrid() = default;

QString TZKAccountInfoGrid::HeaderText()
{
    return QStringLiteral("基本信息资料");
}

void TZKAccountInfoGrid::SetCustomer(TCustomerItem *Item)
{
    m_customer = Item;
    LoadCustomer();
}

void TZKAccountInfoGrid::LoadCustomer()
{
    SetColumnHeader(colTitle, FromGbk(GetClassResText("HeaderText", ToGbk(HeaderText()))));
    // The spanning header reads column 0 only; a text here would never be painted but could still
    // widen the column.
    SetColumnHeader(colValue, QString());
    if (!m_customer)
        return;
    SetDataCell(colTitle, rowAccount, FromGbk(m_customer->CustId));
    // Forces the name to be written even if its bytes equal the last ones, as a load has to fill
    // every cell whatever was there before.
    m_nameWritten = false;
    writeValues();
}

void TZKAccountInfoGrid::RefreshValues()
{
    if (m_customer)
        writeValues();
}

void TZKAccountInfoGrid::writeValues()
{
    const TCustomerItem &c = *m_customer;
    if (!m_nameWritten || c.FirstName != m_firstName) {
        m_firstName = c.FirstName;
        m_nameWritten = true;
        SetDataCell(colValue, rowAccount, FromGbk(c.FirstName));
    }
    // The order is that of TRow, so a value's index is its row. The leading 0 only fills the
    // account row's place.
    const double values[RowCount] = {0, c.Balance, c.Equity, c.MC, c.MTMpl, c.usedMrg, c.usblMrg, c.GetRiskRate()};
    m_cells->WriteFigures(values);
}

void TZKAccountInfoGrid::ApplyStandardLook()
{
    TZKColGrid::ApplyStandardLook();
    // The base look sets a header height of 18, so the settings of this page must follow that
    // call.
    setSelectionMode(QAbstractItemView::NoSelection);
    SetFixedRowHeight(22);
}

void TZKAccountInfoGrid::ApplyTitles()
{
    for (int r = rowBalance; r < RowCount; ++r)
        SetDataCell(colTitle, r, FromGbk(GetClassResText(GridTitleKey(r), ToGbk(QString::fromUtf8(kTitles[r])))));
}

void TZKAccountInfoGrid::GetCellColor(int ACol, int ARow, TGridDrawState AState, TCellColors &Colors)
{
    TZKColGrid::GetCellColor(ACol, ARow, AState, Colors);
    // The base hook runs first and its other colours stay; only the title column turns bold.
    // Column measuring asks the same hook, so the bold width is counted.
    if (ACol - FixedCols == colTitle)
        Colors.Font.setBold(true);
}

void TZKAccountInfoModel::WriteFigures(const double (&Values)[TZKAccountInfoGrid::RowCount])
{
    constexpr int col = TZKAccountInfoGrid::colValue;
    // An empty range to begin with: first lies past the last row and last before row 0. If only
    // rows 1 and 4 move, they end as 1 and 4 and one signal covers rows 1 to 4; if none moves,
    // last stays -1 and nothing is signalled.
    int first = TZKAccountInfoGrid::RowCount;
    int last = -1;
    if (m_numbers.Sync()) {
        // The separators changed: every figure reads anew, so every one is signalled.
        MarkFiguresStale();
        first = TZKAccountInfoGrid::rowBalance;
        last = TZKAccountInfoGrid::RowCount - 1;
    }
    for (int r = TZKAccountInfoGrid::rowBalance; r < TZKAccountInfoGrid::RowCount; ++r) {
        // A row without a cell, or one whose stored value does not change, leaves the range as it
        // is.
        TGridCell *cell = MutableCell(col, r);
        if (!cell || !SetCellValue(col, r, *cell, Values[r]))
            continue;
        first = qMin(first, r);
        last = qMax(last, r);
    }
    // The figures that moved, as one change of their part of the column.
    if (last >= 0)
        CellsChanged(first, last, col, col);
}

QString TZKAccountInfoModel::ValueText(int, int DataRow, double Value) const
{
    QString text = m_numbers.Amount(2, false, Value);
    if (DataRow == TZKAccountInfoGrid::rowRiskRate)
        text += QLatin1Char('%');
    return text;
}

int TZKAccountInfoModel::ValueChars(int, int DataRow, double Value) const
{
    // Counts the form that ValueText writes, two decimals with grouping and zeros shown, plus one
    // character for the percent sign of the risk rate.
    return m_numbers.Chars(2, false, true, Value) + (DataRow == TZKAccountInfoGrid::rowRiskRate ? 1 : 0);
}
