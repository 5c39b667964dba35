/*
 * Keeps a list of bills in step with received records and with prices. Merge removes, overwrites
 * or adds bills by BillId and has Recalc price each one it keeps, while ApplyTick reprices the
 * bills of one symbol, found through the symbol index. Both rely on RecalcWith for the figures,
 * except that a tick gives pending orders a close price only. Changed, m_recalcs and the
 * latest-tick members tell readers what was recalculated. The list lock is taken before the
 * products' lock, and it must be re-entrant because Merge, Find and IndexOf nest it.
 */
#include "terminal/core/records/custbills.h"

#include "public/memtable.h"
#include "public/numeric.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/recordkeys.h"
#include "terminal/core/records/reportfields.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

// dtOpen, ReOpenDt and validDt are registered as DateTime explicitly, unlike the other members.
VLM_DEFINE_FIELDS(TCustBillItem, TCollectionDBItem, VLM_FIELD(AlertAlias), VLM_FIELD(AlertEmail), VLM_FIELD(Amount),
                  VLM_FIELD(BillId), VLM_FIELD(Checksum), VLM_FIELD(CloseAmount), VLM_FIELD(ClosePrice),
                  VLM_FIELD(CloseQty), VLM_FIELD(Comm), VLM_FIELD(CompId), VLM_FIELD(CustId), VLM_FIELD(CustName),
                  VLM_FIELD_AS(dtOpen, DateTime), VLM_FIELD(dUnit), VLM_FIELD(FId), VLM_FIELD(itype),
                  VLM_FIELD(Leverage), VLM_FIELD(Limit), VLM_FIELD(MTMpl), VLM_FIELD(OpenPrice), VLM_FIELD(pips),
                  VLM_FIELD(Price), VLM_FIELD(Prms), VLM_FIELD(Qty), VLM_FIELD(RefBillId),
                  VLM_FIELD_AS(ReOpenDt, DateTime), VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3),
                  VLM_FIELD(reserved_4), VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(State),
                  VLM_FIELD(Stop), VLM_FIELD(StopMPips), VLM_FIELD(stype), VLM_FIELD(Symbol), VLM_FIELD(UnitSize),
                  VLM_FIELD(usedMrg), VLM_FIELD_AS(validDt, DateTime))

TCustBills::TCustBills(quint8 Kind) : m_kind(Kind) {}

void TCustBills::Merge(const TCustBills &Source)
{
    QMutexLocker locker(&Mutex());
    QMutexLocker sourceLocker(&Source.Mutex());
    const qint32 state = RecordState();
    for (int i = 0; i < Source.Count(); ++i) {
        const TCustBillItem *src = Source.Items(i);
        // A source record in any other state means the bill no longer belongs in this list, so it
        // is removed here rather than copied.
        if (src->State != state) {
            // DeleteByBillId reports nothing back, so the count shows whether a bill really went;
            // an unknown BillId leaves Changed as it was.
            const int before = Count();
            DeleteByBillId(src->BillId);
            if (Count() != before)
                Changed = true;
            continue;
        }
        // Find leaves its output alone on failure, and the null is then replaced by a new record.
        // Either way the whole record is assigned, so an update and an addition take the same
        // path.
        TCustBillItem *bill = nullptr;
        if (!Find(src->BillId, bill))
            bill = Add();
        bill->Assign(*src);
        Recalc(*bill);
    }
}

// Takes no lock itself; Merge calls it with the list lock held. The search runs from the end and
// stops after one deletion, so of several bills with the same id only the last goes.
void TCustBills::DeleteByBillId(const QByteArray &BillId)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (SameKeyText(Items(i)->BillId, BillId)) {
            Delete(i);
            return;
        }
    }
}

// Index is written only on success. The position holds only while the list is unchanged, so a
// caller that uses it afterwards keeps the list lock around both steps, as Find does.
bool TCustBills::IndexOf(const QByteArray &BillId, int &Index) const
{
    QMutexLocker locker(&Mutex());
    for (int i = 0; i < Count(); ++i) {
        if (SameKeyText(Items(i)->BillId, BillId)) {
            Index = i;
            return true;
        }
    }
    return false;
}

bool TCustBills::Find(const QByteArray &BillId, TCustBillItem *&Bill) const
{
    QMutexLocker locker(&Mutex());
    int index = 0;
    if (!IndexOf(BillId, index))
        return false;
    Bill = Items(index);
    return true;
}

// Expects the caller to hold the products' lock, as Recalc and ApplyTick do. Example with itype 0,
// Amount 100000, CloseAmount 40000, dUnit 0.0001, Rate 1, OpenPrice 1.2050 and a quote of 1.2030:
// the open amount is 60000 and delta 0.0020, giving 20 pips, a PointValue of 6 and an MTMpl of
// 120.
void TCustBills::RecalcWith(TCustBillItem &Bill, const TProductItem &Product)
{
    // Worked in extended precision and stored once, so the result does not depend on the
    // order in which the compiler keeps intermediates.
    const long double openAmount = static_cast<long double>(qint64(Bill.Amount) - Bill.CloseAmount);
    const long double rate = Product.Rate;
    // A zero, negative or non-finite point size becomes 0, which makes PointValue and pips 0;
    // MTMpl does not use it and is still worked out from the price difference.
    const double unit = std::isfinite(Bill.dUnit) && Bill.dUnit > 0 ? Bill.dUnit : 0.0;

    Bill.ClosePrice = GetQuote(Product, Bill.IsBuy());
    Bill.PointValue = double(openAmount * unit * rate);
    // Positive delta is a gain: itype 0 gains when the price falls below OpenPrice, other types
    // when it rises above it.
    const long double delta = Bill.itype == 0 ? static_cast<long double>(Bill.OpenPrice) - Bill.ClosePrice
                                              : static_cast<long double>(Bill.ClosePrice) - Bill.OpenPrice;
    // A record without a point size has no points (no division by zero).
    if (unit > 0) {
        // Rounded in 64 bits and then clamped, because a tiny point size can give more points than
        // the 32-bit field holds.
        const qint64 points = RoundToInt64(delta / unit);
        Bill.pips =
            qint32(std::clamp<qint64>(points, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    } else {
        Bill.pips = 0;
    }
    Bill.MTMpl = double(openAmount * rate * delta);
}

void TCustBills::Recalc(TCustBillItem &Bill)
{
    // Without a product list or a product for the symbol, the bill keeps the figures it has, and
    // neither the counter nor Changed moves.
    if (!Products)
        return;
    QMutexLocker productsLocker(&Products->Mutex());
    const TProductItem *product = Products->FindItem(Bill.Symbol);
    if (!product)
        return;
    RecalcWith(Bill, *product);
    ++m_recalcs;
    // This recalculation did not come from a tick, so m_latestTickKey no longer describes the
    // latest one.
    m_latestByTick = false;
    Changed = true;
}

// Starts a walk over one symbol's bills that NextOfSymbol continues; a negative position ends it.
// Neither method locks, so the caller holds the list lock for the whole walk, since positions
// shift when the list changes.
int TCustBills::FirstOfTickKey(quint64 Key)
{
    return m_symbols.FirstOfKey(*this, Key);
}

int TCustBills::NextOfSymbol(int Position)
{
    return m_symbols.Next(*this, Position);
}

void TCustBills::ApplyTick(const TTickRec &Tick, bool &TickChanged)
{
    TickChanged = false;
    if (!Products)
        return;
    // Lock order: this list, then the products.
    QMutexLocker locker(&Mutex());
    const quint64 key = TickSymbolKey(Tick.Symbol);
    // Checked before the products are locked, so a tick for a symbol without bills costs one index
    // lookup.
    const int first = m_symbols.FirstOfKey(*this, key);
    if (first < 0)
        return;
    QMutexLocker productsLocker(&Products->Mutex());
    const TProductItem *product = Products->ItemOfTick(Tick);
    if (!product)
        return;

    // For this kind TickChanged stays false and Changed is not raised, since only the displayed
    // price moves and no profit figure does.
    if (m_kind == 1) {
        // A pending order shows the price at which it would open now.
        for (int i = first; i >= 0; i = m_symbols.Next(*this, i)) {
            TCustBillItem *bill = Items(i);
            bill->ClosePrice = GetQuote(*product, bill->itype == 0);
        }
        return;
    }

    for (int i = first; i >= 0; i = m_symbols.Next(*this, i)) {
        RecalcWith(*Items(i), *product);
        TickChanged = true;
    }
    // Only raised here: a tick of another symbol must not hide a change the customer's figures
    // have not taken in yet (the customer's recalculation lowers it).
    if (TickChanged) {
        Changed = true;
        // Counted once per tick, however many bills were repriced. The key and the flag are set
        // together, so a reader can tell that the latest recalculation touched this symbol's bills
        // alone.
        ++m_recalcs;
        m_latestTickKey = key;
        m_latestByTick = true;
    }
}

bool TCustBills::SaveToDataSet(TMemTable *DataSet)
{
    QMutexLocker locker(&Mutex());
    if (!DataSet)
        return false;
    // The binding between record fields and columns is made once and reused for each row.
    const TDataSetBinding binding(&TCustBillItem::StaticFields(), DataSet);
    // The record field is called Limit but the column LIMIT_, so it is looked up by name and
    // filled by hand; a data set without that column is accepted.
    TField *const limit = DataSet->FindField("LIMIT_");
    for (int i = 0; i < Count(); ++i) {
        const TCustBillItem *bill = Items(i);
        DataSet->Append();
        // A failed write ends the export at once; rows posted earlier stay in the data set.
        if (!bill->WriteToDataSet(binding))
            return false;
        if (limit)
            limit->SetAsFloat(bill->Limit);
        DataSet->Post();
    }
    return true;
}

void TCustBills::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // TradeNum has no record field of that name, so SaveToDataSet does not fill it through a
    // like-named member. Limit is not listed either, although SaveToDataSet writes it where a
    // LIMIT_ column exists.
    DefineReportFields(FieldDefs,
                       {
                           {"FId", T::Integer},
                           {"BillId", T::String, 20},
                           {"CustId", T::String, 20},
                           {"Symbol", T::String, 20},
                           {"itype", T::Integer},
                           {"stype", T::String, 4},
                           {"Qty", T::Integer},
                           {"CloseQty", T::Integer},
                           {"dUnit", T::Float},
                           {"UnitSize", T::Integer},
                           {"Amount", T::Integer},
                           {"CloseAmount", T::Integer},
                           {"OpenPrice", T::Float},
                           {"Stop", T::Float},
                           {"ClosePrice", T::Float},
                           {"pips", T::Integer},
                           {"Comm", T::Float},
                           {"Prms", T::Float},
                           {"MTMpl", T::Float},
                           {"Leverage", T::Integer},
                           {"usedMrg", T::Float},
                           {"Price", T::Float},
                           {"dtOpen", T::DateTime},
                           {"StopMPips", T::Integer},
                           {"AlertAlias", T::String, 50},
                           {"AlertEmail", T::String, 100},
                           {"ReOpenDt", T::DateTime},
                           {"validDt", T::DateTime},
                           {"RefBillId", T::String, 20},
                           {"State", T::Integer},
                           {"TradeNum", T::Float},
                       });
}
