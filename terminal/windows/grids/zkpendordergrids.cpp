/*
 * Fills a grid with one row per bill of a list and turns clicks on those rows into signals
 * carrying the bill's id. Reload copies each bill into the model while holding the list's mutex,
 * taking names and price digits from the product list. Both event handlers go through currentBill,
 * which checks the row against the list as it is now.
 */
#include "terminal/windows/grids/zkpendordergrids.h"

#include "public/gbktext.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridtexts.h"

#include <QMutexLocker>

namespace {

constexpr int kWidths[TZKPendOrderGridS::ColumnCount] = {80, 60, 50, 50, 55, 55, 55, 55, 50, 50, 55, 55, 120};

using F = TTradeFigure;
constexpr TTradeFigure kFigures[TZKPendOrderGridS::ColumnCount] = {
    F::Text,       F::Text, F::Text, F::Lots, F::Price, F::Text,   F::PriceBlank,
    F::PriceBlank, F::Text, F::Text, F::Text, F::Text,  F::TimeSec};

} // namespace

TZKPendOrderGridModel::TZKPendOrderGridModel(QObject *parent) : TTradeGridModel(kFigures, parent) {}

TZKPendOrderGridModel::~TZKPendOrderGridModel() = default;

TZKPendOrderGridS::TZKPendOrderGridS(QWidget *Owner)
    : TZKColGrid(std::make_unique<TZKPendOrderGridModel>(), Owner)
    , m_orders(static_cast<TZKPendOrderGridModel *>(GridModel()))
{
    SetUpTradeGrid(*this, kWidths, 2);
}

TZKPendOrderGridS::~TZKPendOrderGridS() = default;

void TZKPendOrderGridS::SetBills(TCustBills *List)
{
    // The products must be set before this, since SetProducts does not reload; a null list leaves
    // the grid empty.
    m_bills = List;
    Reload();
}

void TZKPendOrderGridS::Reload()
{
    // Declared before the lock, so the rebuild ends only after the mutex is released.
    TZKColGridModel::TRebuild rebuild(*m_orders);
    ClearData();
    if (!m_bills)
        return;
    QMutexLocker billLock(&m_bills->Mutex());
    const int count = m_bills->Count();
    SetDataRowCount(count);
    m_orders->Numbers().Sync();
    for (int i = 0; i < count; ++i) {
        const TCustBillItem *bill = m_bills->Items(i);
        // Skipping keeps row i matched to bill i; the row itself remains.
        if (!bill)
            continue;
        TBillRow row;
        row.BillId = bill->BillId;
        row.stype = bill->stype;
        const TProductItem *product = m_products ? m_products->FindItem(bill->Symbol) : nullptr;
        if (!product) {
            m_orders->SetRow(i, row); // no product: the row stays blank
            continue;
        }
        row.Digit = product->PriceDigits();
        m_orders->SetRow(i, row);
        // An empty key gives an empty cell without a text lookup.
        const TGridText type = PendTypeText(bill->itype, bill->stype);
        m_orders->WriteOrderCells(i, *bill, *product, FromGbk(product->sName),
                                  type.Key.isEmpty() ? QString() : FromGbk(GetResText(type.Key, ToGbk(type.Default))));
    }
}

// If five rows are shown and the list has shrunk to three, rows 3 and 4 give nullptr.
const TBillRow *TZKPendOrderGridS::currentBill(int DataRow) const
{
    if (!m_bills || DataRow < 0)
        return nullptr;
    QMutexLocker billLock(&m_bills->Mutex());
    return DataRow < m_bills->Count() ? m_orders->Row(DataRow) : nullptr;
}

void TZKPendOrderGridS::DataCellDblClick(int DataRow, int)
{
    const TBillRow *row = currentBill(DataRow);
    if (!row)
        return;
    // Copied because a handler may reload the grid, which clears the rows that row points into.
    const QByteArray billId = row->BillId;
    emit OnBillPendViewEvent(this, billId);
}

void TZKPendOrderGridS::DataRowSelected(int DataRow)
{
    const TBillRow *row = currentBill(DataRow);
    if (!row)
        return;
    const QByteArray billId = row->BillId;
    const QByteArray type = row->stype;
    emit OnPendBillSelected(this, billId, type);
}

void TZKPendOrderGridS::ApplyTitles()
{
    ApplyTradeGridTitles(*this, BillGridTitle);
}
