#include "terminal/windows/grids/zkpendordergrids.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/tools.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridtexts.h"
#include "terminal/windows/grids/tradegridsetup.h"

#include <QMutexLocker>

namespace {

constexpr int kWidths[TZKPendOrderGridS::ColumnCount] = {80, 60, 50, 50, 55, 55, 55, 55, 50, 50, 55, 55, 120};

} // namespace

TZKPendOrderGridS::TZKPendOrderGridS(QWidget *Owner) : TZKColGrid(Owner)
{
    SetUpTradeGrid(*this, kWidths, 2);
}

TZKPendOrderGridS::~TZKPendOrderGridS() = default;

void TZKPendOrderGridS::SetBills(TCustBills *List)
{
    m_bills = List;
    Reload();
}

void TZKPendOrderGridS::Reload()
{
    TZKColGridModel::TRebuild rebuild(*GridModel());
    ClearData();
    m_rows.clear();
    if (!m_bills)
        return;
    QMutexLocker billLock(&m_bills->Mutex());
    const int count = m_bills->Count();
    SetDataRowCount(count);
    m_rows.resize(size_t(count));
    const QString dateFormat = BillDateFormat();
    for (int i = 0; i < count; ++i) {
        const TCustBillItem *bill = m_bills->Items(i);
        if (!bill)
            continue;
        m_rows[size_t(i)].BillId = bill->BillId;
        m_rows[size_t(i)].stype = bill->stype;
        const TProductItem *product = m_products ? m_products->FindItem(bill->Symbol) : nullptr;
        if (!product)
            continue; // no product: the row stays blank
        const int D = product->PriceDigits();
        const TGridText type = PendTypeText(bill->itype, bill->stype);
        SetDataCell(colBillId, i, FromGbk(bill->BillId));
        SetDataCell(colName, i, FromGbk(product->sName));
        SetDataCell(colType, i, type.Key.isEmpty() ? QString() : FromGbk(GetResText(type.Key, ToGbk(type.Default))));
        SetDataCell(colLots, i, LotsText(*product, qint64(bill->Amount) - bill->CloseAmount, false));
        SetDataCell(colOpenPrice, i, FormatPrice(D, bill->OpenPrice));
        SetDataCell(colStop, i, FormatPrice(D, true, bill->Stop));
        SetDataCell(colLimit, i, FormatPrice(D, true, bill->Limit));
        SetDataCell(colTime, i, FormatDateTimeSec(dateFormat, QLatin1Char(BillDateSeparator), bill->dtOpen));
    }
}

const TBillRow *TZKPendOrderGridS::currentBill(int DataRow) const
{
    if (!m_bills || DataRow < 0 || DataRow >= int(m_rows.size()))
        return nullptr;
    QMutexLocker billLock(&m_bills->Mutex());
    return DataRow < m_bills->Count() ? &m_rows[size_t(DataRow)] : nullptr;
}

void TZKPendOrderGridS::DataCellDblClick(int DataRow, int)
{
    const TBillRow *row = currentBill(DataRow);
    if (!row)
        return;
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
    for (int i = 0; i < DataColCount() && i < ColumnCount; ++i) {
        SetColumnHeader(i, FromGbk(GetClassResText(GridTitleKey(i), ToGbk(BillGridTitle(i)))));
        SetColumnAlignment(i, BillGridAlignment(i), BillGridAlignment(i));
    }
}
