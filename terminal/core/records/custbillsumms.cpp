/*
 * Totals the open positions into one row per symbol and side. Refresh builds the set of rows;
 * RecalcSumm and ApplyTick recompute only rows that already exist, summing the positions afresh
 * each time, so no rounding error builds up from tick to tick. Floating results and closing prices
 * are read as the positions hold them, so the position list has to take a tick before this list
 * does. Where both locks are needed, the summaries' lock is taken before the positions' lock.
 */
#include "terminal/core/records/custbillsumms.h"

#include "public/numeric.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

// Row points into the list and the lock ends with the call, so a caller that goes on using it must
// hold the mutex itself, as RecalcSumm does.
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
    // One pass over the positions: the first of a symbol (without regard to case) and side makes
    // its row, and each adds to its row in list order, as a row's own recalculation does.
    struct TTotals
    {
        TCustBillSummItem *Row;
        // Summed in 64 bits and narrowed once at the end: two positions of 2000000000 already
        // exceed a qint32.
        qint64 Qty;
        qint64 Amount;
    };
    std::vector<TTotals> totals;
    QHash<std::pair<QByteArray, qint32>, size_t> rowOf;
    for (int i = 0; i < Bills->Count(); ++i) {
        const TCustBillItem *bill = Bills->Items(i);
        const std::pair<QByteArray, qint32> key(SymbolIndexKey(bill->Symbol), bill->itype);
        auto found = rowOf.constFind(key);
        if (found == rowOf.cend()) {
            TCustBillSummItem *row = Add();
            row->Symbol = bill->Symbol;
            row->itype = bill->itype;
            row->CustId = bill->CustId;
            // The map holds an index, not a pointer, because totals may move its elements as it
            // grows. The index is taken before the push_back that fills it.
            found = rowOf.insert(key, totals.size());
            totals.push_back({row, 0, 0});
        }
        TTotals &t = totals[found.value()];
        t.Qty += bill->Qty;
        t.Amount += bill->Amount;
        // A plain sum, not weighted by Qty: 1.10 and 1.20 give 2.30.
        t.Row->OpenPriceSum += bill->OpenPrice;
        t.Row->MTMpl += bill->MTMpl;
        t.Row->ClosePrice = bill->ClosePrice;
    }
    for (const TTotals &t : totals) {
        t.Row->Qty = Clamp32(t.Qty);
        t.Row->Amount = Clamp32(t.Amount);
    }
}

void TCustBillSumms::RecalcSumm(const QByteArray &Symbol, qint32 itype)
{
    QMutexLocker locker(&Mutex());
    TCustBillSummItem *row = nullptr;
    if (!Find(Symbol, itype, row))
        return;
    // Zeroed before the list is looked at, so a row without matching positions stays, with zero
    // totals.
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

void TCustBillSumms::SumRow(TCustBillSummItem &Row, int FirstPosition)
{
    Row.Qty = 0;
    Row.Amount = 0;
    Row.OpenPriceSum = 0;
    Row.MTMpl = 0;
    Row.ClosePrice = 0;
    if (FirstPosition < 0)
        return;
    qint64 qty = 0;
    qint64 amount = 0;
    for (int i = FirstPosition; i >= 0; i = Bills->NextOfSymbol(i)) {
        const TCustBillItem *bill = Bills->Items(i);
        // The walk yields both sides of the symbol.
        if (bill->itype != Row.itype)
            continue;
        qty += bill->Qty;
        amount += bill->Amount;
        Row.OpenPriceSum += bill->OpenPrice;
        Row.MTMpl += bill->MTMpl;
        Row.ClosePrice = bill->ClosePrice;
    }
    Row.Qty = Clamp32(qty);
    Row.Amount = Clamp32(amount);
}

void TCustBillSumms::ApplyTick(const TTickRec &Tick, bool &Changed)
{
    Changed = false;
    const quint64 key = TickSymbolKey(Tick.Symbol);
    QMutexLocker locker(&Mutex());
    const int first = m_symbols.FirstOfKey(*this, key);
    if (first < 0)
        return;
    // Lock order: summaries, then positions.
    QMutexLocker billsLocker(Bills ? &Bills->Mutex() : nullptr);
    // Found once for all rows of the symbol; -1 leaves them zeroed.
    const int firstPosition = Bills ? Bills->FirstOfTickKey(key) : -1;
    for (int r = first; r >= 0; r = m_symbols.Next(*this, r)) {
        SumRow(*Items(r), firstPosition);
        Changed = true;
    }
}
