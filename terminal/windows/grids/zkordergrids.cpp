/*
 * Shows open positions and keeps their price-dependent cells current. Reload rebuilds all rows
 * from the bill list, and SetRow meanwhile builds an index from symbol key to row numbers. A tick
 * goes through UpdateTick to ApplyTick, which uses that index to reach only the rows of its symbol
 * and has WriteTickCells store the new figures. Row numbers equal list positions, which holds only
 * until the list changes, so bill ids are compared before a row is updated. Selecting or
 * double-clicking a row is passed on as a signal with the bill's id.
 */
#include "terminal/windows/grids/zkordergrids.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "public/tools.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridtexts.h"
#include "terminal/windows/grids/tradegridsetup.h"

#include <QMutexLocker>

#include <cstring>

namespace {

// Widths in column order; this table and kFigures must stay in step with the column enum.
constexpr int kWidths[TZKOrderGridModel::ColumnCount] = {80, 60, 40, 50, 55, 55, 55, 55, 50, 50, 55, 55, 130};

using F = TTradeFigure;
constexpr TTradeFigure kFigures[TZKOrderGridModel::ColumnCount] = {
    F::Text,       F::Text,   F::Text,   F::Lots,   F::Price,  F::PriceBlank, F::PriceBlank,
    F::PriceBlank, F::Amount, F::Amount, F::Amount, F::Amount, F::TimeSec};

} // namespace

// ---------------------------------------------------------------------------------------------
// TZKOrderGridModel

TZKOrderGridModel::TZKOrderGridModel(QObject *parent) : TTradeGridModel(kFigures, parent) {}

TZKOrderGridModel::~TZKOrderGridModel() = default;

// The index is only appended to, so each row should be set once between two calls of ClearData; a
// second call would list it twice and have each tick write it twice. Rows with key 0 are left out
// and receive no ticks.
void TZKOrderGridModel::SetRow(int DataRow, const TBillRow &Row)
{
    if (DataRow < 0)
        return;
    TTradeGridModel::SetRow(DataRow, Row);
    if (Row.SymbolKey != 0)
        m_index[Row.SymbolKey].push_back(DataRow);
}

void TZKOrderGridModel::WriteTickCells(int DataRow, const TCustBillItem &Bill)
{
    if (!Row(DataRow))
        return;
    // Only the figures are stored: their texts are made when the row is painted, so a symbol
    // with hundreds of positions off screen costs three stores a position.
    const auto store = [&](int col, double value) {
        TGridCell *cell = MutableCell(col, DataRow);
        return cell && SetCellValue(col, DataRow, *cell, value);
    };
    // The three results are kept apart because joining the calls with || would skip a store after
    // the first change. Both cell signals wait until all three figures are in place.
    const bool closeChanged = store(colClosePrice, Bill.ClosePrice);
    const bool marginChanged = store(colMargin, Bill.usedMrg);
    const bool profitChanged = store(colProfit, Bill.MTMpl);
    if (closeChanged)
        CellsChanged(DataRow, DataRow, colClosePrice, colClosePrice);
    // One signal covers margin to profit and whatever lies between. It needs colMargin to come
    // before colProfit, as CellsChanged drops a reversed range.
    if (marginChanged || profitChanged)
        CellsChanged(DataRow, DataRow, colMargin, colProfit);
}

// Returns the number of rows whose bill matched, including those whose figures turned out
// unchanged. It reads the list without locking, so the caller must hold the list's mutex, as
// UpdateTick does.
int TZKOrderGridModel::ApplyTick(const TTickRec &Tick, const TCustBills &Bills)
{
    const quint64 key = TickSymbolKey(Tick.Symbol);
    if (key == 0)
        return 0;
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return 0;
    // Texts made in another locale are made again when next painted.
    if (Numbers().Sync())
        MarkFiguresStale();
    int written = 0;
    for (const int r : *it) {
        // The list may have become shorter than the grid since the last reload.
        if (r >= Bills.Count())
            continue;
        // Example: row 4 shows bill A, but an earlier bill was removed and position 4 now holds
        // bill B. The ids differ, so the row keeps its old figures until the reload.
        const TCustBillItem *bill = Bills.Items(r);
        // A push may have changed the list without a reload yet: only the bill the row shows.
        if (!bill || bill->BillId != Row(r)->BillId)
            continue;
        WriteTickCells(r, *bill);
        ++written;
    }
    return written;
}

// The index must go together with the rows, or the next reload would add its row numbers to
// outdated ones.
void TZKOrderGridModel::ClearData()
{
    TTradeGridModel::ClearData();
    m_index.clear();
}

// ---------------------------------------------------------------------------------------------
// TZKOrderGridS

TZKOrderGridS::TZKOrderGridS(QWidget *Owner)
    : TZKColGrid(std::make_unique<TZKOrderGridModel>(), Owner)
    , m_orders(static_cast<TZKOrderGridModel *>(GridModel()))
{
    SetUpTradeGrid(*this, kWidths, 0);
}

TZKOrderGridS::~TZKOrderGridS() = default;

void TZKOrderGridS::SetBills(TCustBills *List)
{
    m_bills = List;
    Reload();
}

void TZKOrderGridS::SetCustomer(TCustomerItem *Item)
{
    m_customer = Item;
    Reload();
}

void TZKOrderGridS::Reload()
{
    // Kept outside the block because the first row is selected only after the rebuild has ended.
    int count = 0;
    {
        // One reset for the whole rebuild: the set of rows changes.
        TZKColGridModel::TRebuild rebuild(*m_orders);
        ClearData();
        if (m_bills) {
            // The lock ends with this block, before the reset is signalled. DataRowSelected below
            // leads to currentBill, which takes the same mutex again and would block on a
            // non-recursive one still held here.
            QMutexLocker billLock(&m_bills->Mutex());
            count = m_bills->Count();
            SetDataRowCount(count);
            const TSideTexts sides = ReadSideTexts(*this);
            // Thousands of positions share a few products: each name is converted once.
            QHash<const TProductItem *, QString> productNames;
            m_orders->Numbers().Sync();
            for (int i = 0; i < count; ++i) {
                const TCustBillItem *bill = m_bills->Items(i);
                if (!bill)
                    continue;
                // The id and type are recorded even when the product is unknown, so a blank row
                // can still be selected and double-clicked.
                TBillRow row;
                row.BillId = bill->BillId;
                row.stype = bill->stype;
                const TProductItem *product = m_products ? m_products->FindItem(bill->Symbol) : nullptr;
                if (!product) {
                    // No product, no decimals and no lot size: the row stays blank.
                    m_orders->SetRow(i, row);
                    continue;
                }
                // This key enters the row into the tick index, so it has to be filled in before
                // SetRow.
                row.SymbolKey = SymbolKey(bill->Symbol.constData(), bill->Symbol.size());
                row.Digit = product->PriceDigits();
                m_orders->SetRow(i, row);
                using M = TZKOrderGridModel;
                auto name = productNames.find(product);
                if (name == productNames.end())
                    name = productNames.insert(product, FromGbk(product->sName));
                m_orders->WriteOrderCells(i, *bill, *product, *name, sides.Of(bill->itype));
                m_orders->SetDataValue(M::colComm, i, bill->Comm);
                m_orders->SetDataValue(M::colPrms, i, bill->Prms);
                // The same method serves reloads and ticks; during the rebuild its signals are
                // suppressed.
                m_orders->WriteTickCells(i, *bill);
            }
        }
    }
    if (count > 0) {
        // The highlighted row is the position that the close and modify commands act on.
        SetCurrentDataRowQuietly(0);
        // Called directly, so listeners hear of the first bill after each reload that found any.
        // An empty list sends no selection signal.
        DataRowSelected(0);
    }
}

void TZKOrderGridS::UpdateTick(const TTickRec &Tick)
{
    if (!m_bills)
        return;
    // Held for the whole update, so slots connected directly to the model's signals run with the
    // mutex locked.
    QMutexLocker billLock(&m_bills->Mutex());
    m_orders->ApplyTick(Tick, *m_bills);
}

// The row is checked against the list, not the model, because an empty grid still shows one blank
// row: a click on it has row 0 and count 0 and gives null. The pointer leads into the model's own
// rows, so callers copy what they need before they emit.
const TBillRow *TZKOrderGridS::currentBill(int DataRow) const
{
    if (!m_bills || DataRow < 0)
        return nullptr;
    int count = 0;
    {
        QMutexLocker billLock(&m_bills->Mutex());
        count = m_bills->Count();
    }
    return DataRow < count ? m_orders->Row(DataRow) : nullptr;
}

void TZKOrderGridS::DataCellDblClick(int DataRow, int DataCol)
{
    const TBillRow *row = currentBill(DataRow);
    if (!row)
        return;
    // A copy: the handler opens a dialog whose event loop may reload the grid.
    const QByteArray billId = row->BillId;
    // The stop and limit columns ask for a change of that level; a double click in any other
    // column asks to close the position.
    if (DataCol == TZKOrderGridModel::colStop || DataCol == TZKOrderGridModel::colLimit)
        emit OnBillStopLimit(this, billId, DataCol == TZKOrderGridModel::colStop ? tpStop : tpLimit);
    else
        emit OnBillCloseTradeEvent(this, billId);
}

void TZKOrderGridS::DataRowSelected(int DataRow)
{
    const TBillRow *row = currentBill(DataRow);
    if (!row)
        return;
    // Both values are copied before the signal, since a slot that reloads the grid would
    // invalidate the row.
    const QByteArray billId = row->BillId;
    const QByteArray type = row->stype;
    emit OnBillSelected(this, billId, type);
}

void TZKOrderGridS::ApplyStandardLook()
{
    TZKColGrid::ApplyStandardLook();
    // Set after the base look so that this colour is the one that remains.
    SetSelectionColor(0x0080FF);
}

void TZKOrderGridS::ApplyTitles()
{
    ApplyTradeGridTitles(*this, BillGridTitle);
}
