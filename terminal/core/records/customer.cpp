#include "terminal/core/records/customer.h"

#include "public/numeric.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/recordkeys.h"
#include "terminal/core/records/reportfields.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

VLM_DEFINE_FIELDS(TCustomerItem, TCollectionDBItem,
    VLM_FIELD(Address),
    VLM_FIELD(Amount),
    VLM_FIELD(Area),
    VLM_FIELD(Balance),
    VLM_FIELD(BankCode),
    VLM_FIELD(BankName),
    VLM_FIELD(bCanFund),
    VLM_FIELD(bCanTrade),
    VLM_FIELD(bOnline),
    VLM_FIELD(Checksum),
    VLM_FIELD(Comm),
    VLM_FIELD(CommScale),
    VLM_FIELD(CompId),
    VLM_FIELD(Currency),
    VLM_FIELD(CustId),
    VLM_FIELD(DefaultQty),
    VLM_FIELD_AS(dtLogin, DateTime),
    VLM_FIELD_AS(dtLogout, DateTime),
    VLM_FIELD_AS(dtOpen, DateTime),
    VLM_FIELD(Email),
    VLM_FIELD(Equity),
    VLM_FIELD(Fax),
    VLM_FIELD(FirstName),
    VLM_FIELD(iCustId),
    VLM_FIELD(IDCard),
    VLM_FIELD(IPLogin),
    VLM_FIELD(itype),
    VLM_FIELD(LastName),
    VLM_FIELD(Leverage),
    VLM_FIELD(MC),
    VLM_FIELD(MinMC),
    VLM_FIELD(Mnmt),
    VLM_FIELD(MnmtScale),
    VLM_FIELD(Mobile),
    VLM_FIELD(MTMpl),
    VLM_FIELD(Netpl),
    VLM_FIELD(OpenTrades),
    VLM_FIELD(password),
    VLM_FIELD(Prms),
    VLM_FIELD(Qty),
    VLM_FIELD(reserved_1),
    VLM_FIELD(reserved_2),
    VLM_FIELD(reserved_3),
    VLM_FIELD(reserved_4),
    VLM_FIELD(reserved_5),
    VLM_FIELD(reserved_6),
    VLM_FIELD(Sale),
    VLM_FIELD(State),
    VLM_FIELD(Tel),
    VLM_FIELD(UnitSize),
    VLM_FIELD(usblMrg),
    VLM_FIELD(usblMrgScale),
    VLM_FIELD(usedMrg),
    VLM_FIELD(usedMrgScale))

double TCustomerItem::GetRiskRate() const
{
    if (usedMrg == 0)
        return 0.0;
    return RoundTo(RoundTo(Equity, 2) / usedMrg * 100, 2);
}

double TCustomerItem::GetLotScale() const
{
    return UnitSize / 100000.0;
}

void TCustomerItem::Recalc(bool IncludePending)
{
    Changed = false;
    if (!Bills || !PendBills)
        return;

    double mtmpl = 0;
    double prms = 0;
    double comm = 0;
    double used = 0;
    qint64 amount = 0;
    qint64 qty = 0;
    qint64 trades = 0;
    {
        QMutexLocker locker(&Bills->Mutex());
        for (int i = 0; i < Bills->Count(); ++i) {
            const TCustBillItem *bill = Bills->Items(i);
            if (!SameKeyText(bill->CustId, CustId))
                continue;
            ++trades;
            mtmpl += bill->MTMpl;
            prms += bill->Prms;
            comm += bill->Comm;
            used += bill->usedMrg;
            amount += qint64(bill->Amount) - bill->CloseAmount;
            qty += qint64(bill->Qty) - bill->CloseQty;
        }
    }
    if (IncludePending || PendBillUseMrg) {
        QMutexLocker locker(&PendBills->Mutex());
        for (int i = 0; i < PendBills->Count(); ++i) {
            const TCustBillItem *bill = PendBills->Items(i);
            if (!SameKeyText(bill->CustId, CustId))
                continue;
            ++trades;
            used += bill->usedMrg;
        }
    }

    const double netpl = mtmpl + comm + prms;
    const double equity = Balance + netpl - MC;
    const double usedScale = equity != 0 ? RoundTo(used / equity * 100, 2) : 0.0;

    Equity = equity;
    Qty = Clamp32(qty);
    Amount = Clamp32(amount);
    usedMrg = used;
    usedMrgScale = usedScale;
    usblMrg = equity - used;
    usblMrgScale = 100 - usedScale;
    Comm = comm;
    Prms = prms;
    MTMpl = mtmpl;
    Netpl = netpl;
    OpenTrades = Clamp32(trades);
    MinMC = 0;
    Mnmt = 0;
    // The figures have taken in every change of both lists.
    Bills->Changed = false;
    PendBills->Changed = false;
    Changed = true;
}

void TCustomerItem::RecalcOnTick(const TTickRec &, bool IncludePending)
{
    Changed = false;
    if (!Bills || !PendBills)
        return;
    if (Bills->Changed || PendBills->Changed)
        Recalc(IncludePending);
}

void TCustomers::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    DefineReportFields(FieldDefs, {
        {"CustId", T::String, 20},
        {"password", T::String, 20, true},
        {"itype", T::Integer},
        {"CompId", T::String, 20},
        {"FirstName", T::String, 20},
        {"LastName", T::String, 20},
        {"IDCard", T::String, 20},
        {"BankName", T::String, 50},
        {"BankCode", T::String, 50},
        {"Tel", T::String, 50},
        {"Fax", T::String, 50},
        {"Email", T::String, 50},
        {"Mobile", T::String, 50},
        {"Area", T::String, 20},
        {"Address", T::String, 100},
        {"State", T::Integer},
        {"bOnline", T::Integer},
        {"CommScale", T::Float},
        {"MnmtScale", T::Float},
        {"dtOpen", T::DateTime},
        {"dtLogin", T::DateTime},
        {"dtLogout", T::DateTime},
        {"IPLogin", T::String, 20},
        {"Currency", T::String, 20},
        {"UnitSize", T::Integer},
        {"Leverage", T::Integer},
        {"DefaultQty", T::Integer},
        {"Balance", T::Float},
        {"Equity", T::Float},
        {"Qty", T::Integer},
        {"Amount", T::Integer},
        {"usedMrg", T::Float},
        {"usedMrgScale", T::Float},
        {"usblMrg", T::Float},
        {"usblMrgScale", T::Float},
        {"MC", T::Float},
        {"MinMC", T::Float},
        {"Comm", T::Float},
        {"Mnmt", T::Float},
        {"Prms", T::Float},
        {"MTMpl", T::Float},
        {"Netpl", T::Float},
        {"OpenTrades", T::Integer},
    });
}
