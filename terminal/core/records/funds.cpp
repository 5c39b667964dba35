/*
 * Ties the cash movement and fund summary records to their named fields, describes the report
 * columns of both lists, and holds the table of fund types. The two DefineFields functions are
 * static and touch no records: they only add column definitions to the TFieldDefs passed in.
 * Column names differ from the record's member names in letter case in places, such as FId and
 * FID. FundTypeName searches the same table that FundTypes hands out, so codes and display names
 * have one source.
 */
#include "terminal/core/records/funds.h"

#include "terminal/core/records/recordkeys.h"
#include "terminal/core/records/reportfields.h"

// The three date-times are plain doubles in the class, so they are listed with an explicit
// DateTime type; nothing else here would tell them from prices and amounts.
VLM_DEFINE_FIELDS(TCustFundItem, TCollectionDBItem, VLM_FIELD(ACTIVE), VLM_FIELD(AMOUNT), VLM_FIELD(AUTODO),
                  VLM_FIELD(BEFAMOUNT), VLM_FIELD(BILLID), VLM_FIELD(BILLTYPE), VLM_FIELD(CLOSEPRICE),
                  VLM_FIELD(CompId), VLM_FIELD(CUSTID), VLM_FIELD(CustName), VLM_FIELD(DES),
                  VLM_FIELD_AS(DTCLOSE, DateTime), VLM_FIELD_AS(DTLOG, DateTime), VLM_FIELD_AS(DTOPEN, DateTime),
                  VLM_FIELD(FID), VLM_FIELD(FUNDTYPE), VLM_FIELD(ITYPE), VLM_FIELD(LASTAMOUNT), VLM_FIELD(OPENPRICE),
                  VLM_FIELD(QTY), VLM_FIELD(STYPE), VLM_FIELD(SYMBOL))

VLM_DEFINE_FIELDS(TCustFundSummItem, TCollectionDBItem, VLM_FIELD(Amount_AD), VLM_FIELD(Amount_CF),
                  VLM_FIELD(Amount_DP), VLM_FIELD(Amount_DV), VLM_FIELD(Amount_FC), VLM_FIELD(Amount_PF),
                  VLM_FIELD(Amount_PL), VLM_FIELD(Amount_WH), VLM_FIELD(Balance), VLM_FIELD(Balance_End),
                  VLM_FIELD(Balance_Start), VLM_FIELD(compid), VLM_FIELD(CompName), VLM_FIELD(CustId),
                  VLM_FIELD(custname), VLM_FIELD_AS(dtEnd, DateTime), VLM_FIELD_AS(dtStart, DateTime),
                  VLM_FIELD(Equity), VLM_FIELD(HBillAmount), VLM_FIELD(HBillNum), VLM_FIELD(HBillQty),
                  VLM_FIELD(iCustId), VLM_FIELD(MTMpl), VLM_FIELD(Sale), VLM_FIELD(usedMrg))

void TCustFunds::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // CompId and CustName are fields of the record but get no column here.
    DefineReportFields(FieldDefs,
                       {
                           {"FId", T::Integer},         {"CustId", T::String, 20}, {"BillId", T::String, 20},
                           {"Symbol", T::String, 10},   {"itype", T::Integer},     {"Qty", T::Integer},
                           {"OpenPrice", T::Float},     {"ClosePrice", T::Float},  {"dtOpen", T::DateTime},
                           {"dtClose", T::DateTime},    {"stype", T::String, 10},  {"Fundtype", T::String, 10},
                           {"BillType", T::String, 10}, {"des", T::String, 20},    {"BefAmount", T::Float},
                           {"Amount", T::Float},        {"LastAmount", T::Float},  {"dtLog", T::DateTime},
                           {"autodo", T::Integer},      {"Active", T::Integer},
                       });
}

void TCustFundSumms::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // The closed-trade totals (HBillAmount, HBillNum, HBillQty) and Sale stay out of the columns.
    // Each fund type code has its own Amount_ column, so a new type needs a member, a field entry
    // and a column as well as a row in FundTypes.
    DefineReportFields(FieldDefs,
                       {
                           {"iCustId", T::Integer},      {"CustId", T::String, 20},    {"compid", T::String, 20},
                           {"CompName", T::String, 100}, {"custname", T::String, 100}, {"dtStart", T::DateTime},
                           {"dtEnd", T::DateTime},       {"Balance_Start", T::Float},  {"Amount_DP", T::Float},
                           {"Amount_WH", T::Float},      {"Amount_PL", T::Float},      {"Amount_CF", T::Float},
                           {"Amount_PF", T::Float},      {"Amount_FC", T::Float},      {"Amount_AD", T::Float},
                           {"Amount_DV", T::Float},      {"Balance_End", T::Float},    {"Balance", T::Float},
                           {"Equity", T::Float},         {"usedMrg", T::Float},        {"MTMpl", T::Float},
                       });
}

std::span<const TFundType> FundTypes()
{
    // Static because the returned span owns nothing: it points into this array, which has to
    // outlive the call. The order of the rows is the display order.
    static const TFundType types[] = {
        {"DP", QStringLiteral("存款")}, {"WH", QStringLiteral("取款")},   {"PL", QStringLiteral("盈亏")},
        {"PF", QStringLiteral("仓息")}, {"CF", QStringLiteral("加工费")}, {"FC", QStringLiteral("财务费用")},
        {"AD", QStringLiteral("调整")}, {"DV", QStringLiteral("红利")},
    };
    return types;
}

QString FundTypeName(const QByteArray &Code)
{
    for (const TFundType &t : FundTypes()) {
        // The comparison ignores case, so "dp" finds the DP row. A code that matches no row falls
        // through to the empty string.
        if (SameKeyText(t.Code, Code))
            return t.Name;
    }
    return {};
}
