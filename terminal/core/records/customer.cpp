/*
 * Recomputes the customer's account figures from the open positions and, on request, the pending
 * orders. Recalc is the full path: it picks out the customer's own records, sums them into m_sums,
 * notes in m_sumsBasis what the sums were taken from, and lets StoreFigures derive the visible
 * figures. RecalcOnPush and RecalcOnTick compare that basis with the lists and reuse the sums when
 * they still hold, otherwise they fall back to Recalc. Both lists must be linked, or the figures
 * stay as they are.
 */
#include "terminal/core/records/customer.h"

#include "public/log.h"
#include "public/numeric.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/recordkeys.h"
#include "terminal/core/records/reportfields.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

// The dates are plain doubles in the class, so they are marked DateTime here. The members kept in
// memory only, such as Bills and PendBillUseMrg, are left out.
VLM_DEFINE_FIELDS(TCustomerItem, TCollectionDBItem, VLM_FIELD(Address), VLM_FIELD(Amount), VLM_FIELD(Area),
                  VLM_FIELD(Balance), VLM_FIELD(BankCode), VLM_FIELD(BankName), VLM_FIELD(bCanFund),
                  VLM_FIELD(bCanTrade), VLM_FIELD(bOnline), VLM_FIELD(Checksum), VLM_FIELD(Comm), VLM_FIELD(CommScale),
                  VLM_FIELD(CompId), VLM_FIELD(Currency), VLM_FIELD(CustId), VLM_FIELD(DefaultQty),
                  VLM_FIELD_AS(dtLogin, DateTime), VLM_FIELD_AS(dtLogout, DateTime), VLM_FIELD_AS(dtOpen, DateTime),
                  VLM_FIELD(Email), VLM_FIELD(Equity), VLM_FIELD(Fax), VLM_FIELD(FirstName), VLM_FIELD(iCustId),
                  VLM_FIELD(IDCard), VLM_FIELD(IPLogin), VLM_FIELD(itype), VLM_FIELD(LastName), VLM_FIELD(Leverage),
                  VLM_FIELD(MC), VLM_FIELD(MinMC), VLM_FIELD(Mnmt), VLM_FIELD(MnmtScale), VLM_FIELD(Mobile),
                  VLM_FIELD(MTMpl), VLM_FIELD(Netpl), VLM_FIELD(OpenTrades), VLM_FIELD(password), VLM_FIELD(Prms),
                  VLM_FIELD(Qty), VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3),
                  VLM_FIELD(reserved_4), VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(Sale),
                  VLM_FIELD(State), VLM_FIELD(Tel), VLM_FIELD(UnitSize), VLM_FIELD(usblMrg), VLM_FIELD(usblMrgScale),
                  VLM_FIELD(usedMrg), VLM_FIELD(usedMrgScale))

double TCustomerItem::GetRiskRate() const
{
    if (usedMrg == 0)
        return 0.0;
    // Equity 1234.567 with 500 used: 1234.57 / 500 * 100 = 246.914, stored as 246.91.
    return RoundTo(RoundTo(Equity, 2) / usedMrg * 100, 2);
}

double TCustomerItem::GetLotScale() const
{
    // The divisor is a double, so small accounts keep their fraction: a UnitSize of 10000 gives
    // 0.1.
    return UnitSize / 100000.0;
}

const std::vector<TCustomerItem::TOwnRecords::TMark> &TCustomerItem::TOwnRecords::Sync(const TCustBills &List,
                                                                                       const QByteArray &Id)
{
    // Any of these differences makes the whole set of marks stale. The marks hold record pointers,
    // which are good only as long as the list's generation stands.
    if (m_list != &List || m_generation != List.Generation() || !m_custId.Marks(Id)
        || m_marks.size() != size_t(List.Count())) {
        m_list = &List;
        m_generation = List.Generation();
        m_custId = TKeyTextMark::Of(Id);
        m_marks.resize(size_t(List.Count()));
        for (int i = 0; i < List.Count(); ++i) {
            m_marks[size_t(i)].Bill = List.Items(i);
            Judge(m_marks[size_t(i)], Id);
        }
    }
    // Catches a record whose CustId was assigned in place, which the checks above do not look for.
    // Equal text in another buffer may be judged again, with the same result.
    for (TMark &mark : m_marks) {
        if (!mark.Id.Marks(mark.Bill->CustId))
            Judge(mark, Id);
    }
    return m_marks;
}

void TCustomerItem::TOwnRecords::Judge(TMark &Mark, const QByteArray &CustId)
{
    // Remembers the text the verdict rests on, so that Sync can tell when it has to be judged
    // again.
    Mark.Id = TKeyTextMark::Of(Mark.Bill->CustId);
    Mark.Own = SameKeyText(Mark.Bill->CustId, CustId);
}

void TCustomerItem::Recalc(bool IncludePending)
{
    Changed = false;
    if (!Bills || !PendBills)
        return;

    TSums sums;
    {
        QMutexLocker locker(&Bills->Mutex());
        const std::vector<TOwnRecords::TMark> &marks = m_ownBills.Sync(*Bills, CustId);
        // Maps list positions to terms of the floating sum: with own, foreign, own records it
        // becomes 0, -1, 1. RecalcOnTick uses it to replace single terms.
        m_termOf.assign(marks.size(), -1);
        int own = 0;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i].Own)
                m_termOf[i] = own++;
        }
        std::vector<double> floating;
        floating.reserve(size_t(own));
        for (size_t i = 0; i < marks.size(); ++i) {
            if (m_termOf[i] < 0)
                continue;
            const TCustBillItem &bill = *marks[i].Bill;
            // A value that is not a number is pushed as 0, not skipped, so that the terms stay in
            // step with m_termOf.
            floating.push_back(Summable(bill.MTMpl, bill, "MTMpl"));
            ++sums.Trades;
            sums.Prms += Summable(bill.Prms, bill, "Prms");
            sums.Comm += Summable(bill.Comm, bill, "Comm");
            sums.Used += Summable(bill.usedMrg, bill, "usedMrg");
            // Only the part still open counts: Amount 100000 with CloseAmount 30000 adds 70000.
            // The cast makes the subtraction run in 64 bits.
            sums.Amount += qint64(bill.Amount) - bill.CloseAmount;
            sums.Qty += qint64(bill.Qty) - bill.CloseQty;
        }
        m_floating.Assign(floating);
        sums.MTMpl = m_floating.Total();
        // Noted under the same lock as the sums, so the recalculation count belongs to exactly the
        // floating results that were read.
        m_sumsBasis.Bills = Bills;
        m_sumsBasis.BillsGeneration = Bills->Generation();
        m_sumsBasis.BillsRecalcs = Bills->Recalcs();
    }
    // Pending orders add to the trade count and the used margin only. When RecalcOnPush or
    // RecalcOnTick is the caller, the positions' lock is still held here, so the order is
    // positions, then pending orders.
    const bool pending = IncludePending || PendBillUseMrg;
    if (pending) {
        QMutexLocker locker(&PendBills->Mutex());
        for (const TOwnRecords::TMark &mark : m_ownPendBills.Sync(*PendBills, CustId)) {
            if (!mark.Own)
                continue;
            ++sums.Trades;
            sums.Used += Summable(mark.Bill->usedMrg, *mark.Bill, "usedMrg");
        }
    }
    // Noted even when pending orders were not counted, so a changed pending list leads to a full
    // recalculation in either case.
    m_sumsBasis.PendBills = PendBills;
    m_sumsBasis.PendBillsGeneration = PendBills->Generation();
    m_sumsBasis.Pending = pending;
    m_sumsBasis.CustId = TKeyTextMark::Of(CustId);
    m_sumsBasis.Valid = true;
    m_sums = sums;
    // Balance and MC come from the server and are not sums: a figure made from one that is not
    // a number is not a number either (shown as such), but the log says where it came from.
    if (!std::isfinite(Balance))
        ReportNonFinite("Balance", "the balance");
    if (!std::isfinite(MC))
        ReportNonFinite("MC", "the deducted amount (MC)");
    StoreFigures();
}

// One NaN or infinite term would spoil the whole total, so such a value counts as 0. The log key
// joins BillId and field name, which lets two bad fields of one record be reported separately.
double TCustomerItem::Summable(double Value, const TCustBillItem &Bill, const char *Field)
{
    if (std::isfinite(Value))
        return Value;
    ReportNonFinite(Bill.BillId + '.' + Field,
                    QByteArray(Field) + " of position " + Bill.BillId + "; the account figures leave it out");
    return 0.0;
}

void TCustomerItem::ReportNonFinite(const QByteArray &Key, const QByteArray &What)
{
    // Bounded: a server that sends a new bad record with every push fills no memory.
    constexpr int MaxReported = 1000;
    // Keys are not removed, so a figure that recovers and goes bad again is not logged twice. Once
    // 1000 keys are held, new ones go unlogged.
    if (m_reported.size() >= MaxReported || m_reported.contains(Key))
        return;
    m_reported.insert(Key);
    Log(QByteArray("TCustomerItem: not a number: ") + What);
}

// Example: Balance 1000, MTMpl 50, Comm -10, Prms -5 and MC 10 give Netpl 35 and Equity 1025. With
// 205 used, usedMrgScale is 20, usblMrg 820 and usblMrgScale 80.
void TCustomerItem::StoreFigures()
{
    const TSums &s = m_sums;
    const double netpl = s.MTMpl + s.Comm + s.Prms;
    const double equity = Balance + netpl - MC;
    // Zero equity would divide by zero; it gives 0 percent used, and so 100 percent usable.
    const double usedScale = equity != 0 ? RoundTo(s.Used / equity * 100, 2) : 0.0;

    Equity = equity;
    Qty = Clamp32(s.Qty);
    Amount = Clamp32(s.Amount);
    usedMrg = s.Used;
    usedMrgScale = usedScale;
    usblMrg = equity - s.Used;
    usblMrgScale = 100 - usedScale;
    Comm = s.Comm;
    Prms = s.Prms;
    MTMpl = s.MTMpl;
    Netpl = netpl;
    OpenTrades = Clamp32(s.Trades);
    MinMC = 0;
    Mnmt = 0;
    // The figures have taken in every change of both lists.
    Bills->Changed = false;
    PendBills->Changed = false;
    // The recalculating methods lower this flag first, so after a call it tells whether the
    // figures were made anew.
    Changed = true;
}

// Recalcs() is left to the callers, since each allows a different step: RecalcOnPush none,
// RecalcOnTick exactly one. Both lists are dereferenced, so callers check them for null first.
bool TCustomerItem::OnlyTicksSinceSums(bool IncludePending) const
{
    const TSumsBasis &b = m_sumsBasis;
    return b.Valid && b.Bills == Bills && b.PendBills == PendBills && b.BillsGeneration == Bills->Generation()
        && b.PendBillsGeneration == PendBills->Generation() && b.Pending == (IncludePending || PendBillUseMrg)
        && (b.CustId.Marks(CustId) || SameKeyText(b.CustId.Text, CustId));
}

void TCustomerItem::RecalcOnPush(bool IncludePending)
{
    Changed = false;
    if (!Bills || !PendBills)
        return;
    // Held from the comparison to the end, so no tick can slip in between. Recalc locks the same
    // mutex again, which relies on it being recursive.
    QMutexLocker locker(&Bills->Mutex());
    if (!OnlyTicksSinceSums(IncludePending) || Bills->Recalcs() != m_sumsBasis.BillsRecalcs) {
        Recalc(IncludePending);
        return;
    }
    // The lists are as the sums found them: only the record's own figures (balance, MC) are new.
    // A pushed record brings its CustId in a buffer of its own: the same text is marked anew.
    m_sumsBasis.CustId = TKeyTextMark::Of(CustId);
    // The short path bypasses Recalc and its checks, and these two values may have come with the
    // push.
    if (!std::isfinite(Balance))
        ReportNonFinite("Balance", "the balance");
    if (!std::isfinite(MC))
        ReportNonFinite("MC", "the deducted amount (MC)");
    StoreFigures();
}

void TCustomerItem::RecalcOnTick(const TTickRec &, bool IncludePending)
{
    Changed = false;
    if (!Bills || !PendBills)
        return;
    // StoreFigures lowers both flags, so a tick that touched none of the records since then costs
    // nothing.
    if (!Bills->Changed && !PendBills->Changed)
        return;
    QMutexLocker locker(&Bills->Mutex());
    // The one change since the sums were taken was a tick (normally this one; the positions of
    // the tick that made it are the ones walked).
    quint64 latestTick = 0;
    // If the sums took in count 41, the count must now be 42 and the latest step a tick. A larger
    // gap means other symbols may have moved too.
    const bool oneTick = Bills->LatestRecalcByTick(latestTick) && Bills->Recalcs() == m_sumsBasis.BillsRecalcs + 1;
    if (!oneTick || !OnlyTicksSinceSums(IncludePending)) {
        Recalc(IncludePending);
        return;
    }
    // Only that tick's positions have moved since the sums were taken, and only in their
    // floating results: their terms are set anew, the other sums stay.
    for (int i = Bills->FirstOfTickKey(latestTick); i >= 0; i = Bills->NextOfSymbol(i)) {
        // The walk also meets other customers' positions; they have no term and are passed over.
        const int term = size_t(i) < m_termOf.size() ? m_termOf[size_t(i)] : -1;
        if (term >= 0) {
            const TCustBillItem &bill = *Bills->Items(i);
            m_floating.Set(term, Summable(bill.MTMpl, bill, "MTMpl"));
        }
    }
    // Without this the next tick would find the count two ahead and take the full path.
    m_sumsBasis.BillsRecalcs = Bills->Recalcs();
    // Totalled from the stored terms, not by adding a difference to the old total, so the result
    // matches a full recalculation and does not drift.
    m_sums.MTMpl = m_floating.Total();
    StoreFigures();
}

void TCustomers::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // The names are those of the record's own fields above, but not all of them: bCanFund,
    // bCanTrade, Checksum, iCustId, Sale and the reserved fields have no column.
    DefineReportFields(FieldDefs,
                       {
                           {"CustId", T::String, 20},    {"password", T::String, 20, true},
                           {"itype", T::Integer},        {"CompId", T::String, 20},
                           {"FirstName", T::String, 20}, {"LastName", T::String, 20},
                           {"IDCard", T::String, 20},    {"BankName", T::String, 50},
                           {"BankCode", T::String, 50},  {"Tel", T::String, 50},
                           {"Fax", T::String, 50},       {"Email", T::String, 50},
                           {"Mobile", T::String, 50},    {"Area", T::String, 20},
                           {"Address", T::String, 100},  {"State", T::Integer},
                           {"bOnline", T::Integer},      {"CommScale", T::Float},
                           {"MnmtScale", T::Float},      {"dtOpen", T::DateTime},
                           {"dtLogin", T::DateTime},     {"dtLogout", T::DateTime},
                           {"IPLogin", T::String, 20},   {"Currency", T::String, 20},
                           {"UnitSize", T::Integer},     {"Leverage", T::Integer},
                           {"DefaultQty", T::Integer},   {"Balance", T::Float},
                           {"Equity", T::Float},         {"Qty", T::Integer},
                           {"Amount", T::Integer},       {"usedMrg", T::Float},
                           {"usedMrgScale", T::Float},   {"usblMrg", T::Float},
                           {"usblMrgScale", T::Float},   {"MC", T::Float},
                           {"MinMC", T::Float},          {"Comm", T::Float},
                           {"Mnmt", T::Float},           {"Prms", T::Float},
                           {"MTMpl", T::Float},          {"Netpl", T::Float},
                           {"OpenTrades", T::Integer},
                       });
}
