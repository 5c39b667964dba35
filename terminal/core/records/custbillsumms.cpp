#include "terminal/core/records/custbillsumms.h"

#include "public/numeric.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

bool TCustBillSumms::Find(const QByteArray &Symbol, qint32 itype, TCustBillSummItem *&Row) const
{
    QMutexLocker locker(&Mutex());
    for (int i = 0; i < Count(); ++i) {
        TCustBillSummItem *row = Items(i);
        if (row->itype == itype && SameKeyText(row->Symbol, Symbol)) {
            Row = row;
            return true;
        }
    }
    return false;
}

void TCustBillSumms::Refresh()
{
    if (!Bills)
        return;
    // Lock order: summaries, then positions.
    QMutexLocker locker(&Mutex());
    QMutexLocker billsLocker(&Bills->Mutex());
    Clear();
    for (int i = 0; i < Bills->Count(); ++i) {
        const TCustBillItem *bill = Bills->Items(i);
        TCustBillSummItem *row = nullptr;
        if (Find(bill->Symbol, bill->itype, row))
            continue;
        row = Add();
        row->Symbol = bill->Symbol;
        row->itype = bill->itype;
        row->CustId = bill->CustId;
        RecalcSumm(row->Symbol, row->itype);
    }
}

void TCustBillSumms::RecalcSumm(const QByteArray &Symbol, qint32 itype)
{
    QMutexLocker locker(&Mutex());
    TCustBillSummItem *row = nullptr;
    if (!Find(Symbol, itype, row))
        return;
    row->Qty = 0;
    row->Amount = 0;
    row->OpenPriceSum = 0;
    row->MTMpl = 0;
    row->ClosePrice = 0;
    if (!Bills)
        return;
    QMutexLocker billsLocker(&Bills->Mutex());
    qint64 qty = 0;
    qint64 amount = 0;
    for (int i = 0; i < Bills->Count(); ++i) {
        const TCustBillItem *bill = Bills->Items(i);
        if (bill->itype != itype || !SameKeyText(bill->Symbol, Symbol))
            continue;
        qty += bill->Qty;
        amount += bill->Amount;
        row->OpenPriceSum += bill->OpenPrice;
        row->MTMpl += bill->MTMpl;
        row->ClosePrice = bill->ClosePrice;
    }
    row->Qty = Clamp32(qty);
    row->Amount = Clamp32(amount);
}

void TCustBillSumms::ApplyTick(const TTickRec &Tick, bool &Changed)
{
    Changed = false;
    const QByteArray symbol = Tick.SymbolText();
    QMutexLocker locker(&Mutex());
    for (int i = 0; i < Count(); ++i) {
        TCustBillSummItem *row = Items(i);
        if (!SameKeyText(row->Symbol, symbol))
            continue;
        RecalcSumm(row->Symbol, row->itype);
        Changed = true;
    }
}
