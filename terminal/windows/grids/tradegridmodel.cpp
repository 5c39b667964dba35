/*
 * Holds the cells of the trade grids and turns their numbers into text on demand. A rebuild stores
 * a row's copy with SetRow, then writes its cells, names as texts and numbers as raw values. When
 * a cell is painted or measured, ValueText and ValueChars look up the column's figure and the
 * row's decimals and pass the value to the kept number texts. The row copy has to come before the
 * figures, or prices would be read with the fallback decimals.
 */
#include "terminal/windows/grids/tradegridmodel.h"

#include "public/gbktext.h"
#include "public/tools.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridtexts.h"
#include "terminal/windows/grids/tradegridsetup.h"

TTradeGridModel::TTradeGridModel(std::span<const TTradeFigure> Figures, QObject *parent)
    : TZKColGridModel(parent)
    , m_figures(Figures.begin(), Figures.end())
    , m_dateFormat(BillDateFormat())
{
}

TTradeGridModel::~TTradeGridModel() = default;

// The pointer leads into the row vector, so it lasts only until SetRow grows the vector or
// ClearData empties it.
const TBillRow *TTradeGridModel::Row(int DataRow) const
{
    if (DataRow < 0 || DataRow >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(DataRow)];
}

void TTradeGridModel::SetRow(int DataRow, const TBillRow &Row)
{
    if (DataRow < 0)
        return;
    // Rows may be set in any order: row 4 of an empty model makes five rows, and rows 0 to 3 stay
    // default copies with SymbolKey 0 until they are set.
    if (DataRow >= int(m_rows.size()))
        m_rows.resize(size_t(DataRow) + 1);
    m_rows[size_t(DataRow)] = Row;
}

// Leaves the close price, margin, profit, commission and premium columns as they are. The open
// amount is worked out in 64 bits: an Amount of 100 with 30 closed passes 70 to AmountToLots.
void TTradeGridModel::WriteOrderCells(int DataRow, const TCustBillItem &Bill, const TProductItem &Product,
                                      const QString &Name, const QString &Type)
{
    using C = TTradeGridColumns;
    SetDataCell(C::colBillId, DataRow, FromGbk(Bill.BillId));
    SetDataCell(C::colName, DataRow, Name);
    SetDataCell(C::colType, DataRow, Type);
    // What is still open of the order, in lots of its product.
    SetDataValue(C::colLots, DataRow, AmountToLots(Product, qint64(Bill.Amount) - Bill.CloseAmount));
    SetDataValue(C::colOpenPrice, DataRow, Bill.OpenPrice);
    SetDataValue(C::colStop, DataRow, Bill.Stop);
    SetDataValue(C::colLimit, DataRow, Bill.Limit);
    SetDataValue(C::colTime, DataRow, Bill.dtOpen);
}

TTradeFigure TTradeGridModel::Figure(int DataCol) const
{
    if (DataCol < 0 || DataCol >= int(m_figures.size()))
        return TTradeFigure::Text;
    return m_figures[size_t(DataCol)];
}

int TTradeGridModel::digits(int DataRow) const
{
    // A row without a copy reads with two decimals, so a figure written too early still gives a
    // text.
    return DataRow >= 0 && DataRow < int(m_rows.size()) ? m_rows[size_t(DataRow)].Digit : 2;
}

QString TTradeGridModel::ValueText(int DataCol, int DataRow, double Value) const
{
    // The lots' decimals follow the figure: "0.05" below a tenth of a lot, "1.5" and "2.0" above.
    const int lotDigits = Value < 0.1 ? 2 : 1;
    // Price writes plain digits and Amount groups the thousands; the flag between decimals and
    // value turns a zero into an empty text.
    switch (Figure(DataCol)) {
    case TTradeFigure::Price: return m_numbers.Price(digits(DataRow), false, Value);
    case TTradeFigure::PriceBlank: return m_numbers.Price(digits(DataRow), true, Value);
    case TTradeFigure::GroupedPrice: return m_numbers.Amount(digits(DataRow), false, Value);
    case TTradeFigure::GroupedPriceBlank: return m_numbers.Amount(digits(DataRow), true, Value);
    case TTradeFigure::AmountBlank: return m_numbers.Amount(2, true, Value);
    case TTradeFigure::Lots: return m_numbers.Price(lotDigits, false, Value);
    case TTradeFigure::GroupedLots: return m_numbers.Amount(lotDigits, false, Value);
    case TTradeFigure::TimeSec: return FormatDateTimeSec(m_dateFormat, QLatin1Char(BillDateSeparator), Value);
    case TTradeFigure::TimeMin: return FormatDateTimeMin(m_dateFormat, QLatin1Char(BillDateSeparator), Value);
    case TTradeFigure::Amount:
    case TTradeFigure::Text: break;
    }
    // Amount ends here, and so does a number stored in a text column.
    return m_numbers.Amount(2, false, Value);
}

int TTradeGridModel::ValueChars(int DataCol, int DataRow, double Value) const
{
    // The decimals must be chosen as in ValueText, or the column is measured for another text than
    // it shows.
    const int lotDigits = Value < 0.1 ? 2 : 1;
    switch (Figure(DataCol)) {
    case TTradeFigure::Price: return m_numbers.Chars(digits(DataRow), false, false, Value);
    case TTradeFigure::PriceBlank: return m_numbers.Chars(digits(DataRow), true, false, Value);
    case TTradeFigure::GroupedPrice: return m_numbers.Chars(digits(DataRow), false, true, Value);
    case TTradeFigure::GroupedPriceBlank: return m_numbers.Chars(digits(DataRow), true, true, Value);
    case TTradeFigure::AmountBlank: return m_numbers.Chars(2, true, true, Value);
    case TTradeFigure::Lots: return m_numbers.Chars(lotDigits, false, false, Value);
    case TTradeFigure::GroupedLots: return m_numbers.Chars(lotDigits, false, true, Value);
    case TTradeFigure::TimeSec:
    case TTradeFigure::TimeMin:
        // At most the length of the format (a date the calendar cannot hold reads empty); times
        // are written once a reload, so a guess on the long side costs nothing.
        if (Value == 0)
            return 0;
        // A time of day alone takes 8 characters as "hh:nn:ss" and 5 as "hh:nn".
        if (Value < 1)
            return Figure(DataCol) == TTradeFigure::TimeSec ? 8 : 5;
        return int(m_dateFormat.size());
    case TTradeFigure::Amount:
    case TTradeFigure::Text: break;
    }
    return m_numbers.Chars(2, false, true, Value);
}

void TTradeGridModel::ClearData()
{
    TZKColGridModel::ClearData();
    m_rows.clear();
}
