// Report data sets: the field definitions meet the records' fields, records fill them by
// name, and the password keys stay out.
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"

#include "public/memtable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One data set under test: the function that defines its columns and the record whose fields are
// to fill them.
struct Definition
{
    const char *List;
    // Expected to replace whatever the definitions held before, not to add to it.
    std::function<void(TFieldDefs &)> Define;
    const TRecordFields *Record;
    // The number of columns in the data set, with "TradeNum" included where it exists. It may be
    // lower than the record's own count: TCustFundSummItem publishes 25 fields for 21 columns.
    int FieldCount;
};

// Pairs each column type with exactly one record kind. An integer column over a double field is
// therefore a mismatch, and a field of kind Unencoded agrees with nothing.
bool KindsAgree(TFieldType type, TFieldKind kind)
{
    switch (type) {
    case TFieldType::Integer: return kind == TFieldKind::Int32;
    case TFieldType::Float: return kind == TFieldKind::Double;
    case TFieldType::DateTime: return kind == TFieldKind::DateTime;
    case TFieldType::String: return kind == TFieldKind::String;
    default: return false;
    }
}

class ReportDefinition : public ::testing::TestWithParam<Definition>
{};

// Every data-set field but the computed "TradeNum" has a record field of its name (letters
// without regard to case) and of a matching type, so that no column stays empty by a typo.
TEST_P(ReportDefinition, EveryFieldHasARecordFieldOfItsNameAndType)
{
    const Definition &d = GetParam();
    TFieldDefs defs;
    // Planted to show that the definition clears the list first. Were it kept, TCustBills would
    // count 32 instead of 31.
    defs.Add("Leftover", TFieldType::Integer);
    d.Define(defs);
    // Fatal, because with a wrong count the loop would only report follow-up errors.
    ASSERT_EQ(defs.Count(), d.FieldCount);
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef &f = defs[i];
        // No record field stands behind this column, so it is checked for its type and skipped
        // before the lookup would fail.
        if (f.Name == "TradeNum") {
            EXPECT_EQ(f.DataType, TFieldType::Float);
            continue;
        }
        const TRecordField *rf = d.Record->Find(f.Name);
        ASSERT_NE(rf, nullptr) << d.List << "." << f.Name.constData();
        EXPECT_TRUE(KindsAgree(f.DataType, rf->Kind)) << d.List << "." << f.Name.constData();
        // String columns need a width, and columns of other types must not have one.
        EXPECT_EQ(f.DataType == TFieldType::String, f.Size > 0) << d.List << "." << f.Name.constData();
        // Matches both spellings, "password" for customers and "Password" for companies. Such a
        // column must be read-only and no other may be, so a new read-only column fails here as
        // well.
        const bool secret = f.Name.compare("password", Qt::CaseInsensitive) == 0;
        EXPECT_EQ(f.ReadOnly, secret) << d.List << "." << f.Name.constData();
    }
}

// The counts are written out by hand; adding or removing a column in a DefineFields means changing
// the number here.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportDefinition,
    ::testing::Values(Definition{"TCustBills", TCustBills::DefineFields, &TCustBillItem::StaticFields(), 31},
                      Definition{"TCustHistorys", TCustHistorys::DefineFields, &TCustHistoryItem::StaticFields(), 24},
                      Definition{"TCustomers", TCustomers::DefineFields, &TCustomerItem::StaticFields(), 43},
                      Definition{"TCompanys", TCompanys::DefineFields, &TCompanyItem::StaticFields(), 21},
                      Definition{"TCustFunds", TCustFunds::DefineFields, &TCustFundItem::StaticFields(), 20},
                      Definition{"TCustFundSumms", TCustFundSumms::DefineFields, &TCustFundSummItem::StaticFields(),
                                 21}),
    [](const ::testing::TestParamInfo<Definition> &param) { return std::string(param.param.List); });

// Builds a table with the columns of List and writes one record into it. The columns must be
// defined before Open, and the record is written between Append and Post. List has to be named by
// the caller, while Item follows from the argument.
template <class List, class Item> std::unique_ptr<TMemTable> OneRow(const Item &record)
{
    auto table = std::make_unique<TMemTable>();
    List::DefineFields(table->FieldDefs());
    table->Open();
    table->Append();
    // A non-fatal check, because the fatal ones can only be used in functions that return void.
    EXPECT_TRUE(record.WriteToDataSet(table.get()));
    table->Post();
    table->First();
    return table;
}

// The password columns exist but have to stay empty, although the records hold a value for them.
TEST(ReportDataSets, PasswordKeysNeverReachAReport)
{
    TCustomerItem customer;
    customer.CustId = "C001";
    customer.password = "0123456789abcdef";
    customer.Equity = 9739.5;
    customer.OpenTrades = 2;
    customer.dtLogin = 45000.75;
    auto customers = OneRow<TCustomers>(customer);
    // The neighbouring columns are read back first, so that the empty password cannot simply come
    // from a record that was never written.
    EXPECT_EQ(customers->FindField("CustId")->AsString(), "C001");
    EXPECT_EQ(customers->FindField("Equity")->AsFloat(), 9739.5);
    EXPECT_EQ(customers->FindField("OpenTrades")->AsInteger(), 2);
    EXPECT_EQ(customers->FindField("dtLogin")->AsDateTime(), 45000.75);
    EXPECT_TRUE(customers->FindField("password")->AsString().isEmpty());

    TCompanyItem company;
    company.CompId = "root";
    // These bytes must arrive in the table unchanged, without conversion to another character set.
    company.CName = "\xB9\xAB\xCB\xBE"; // GBK
    company.Password = "secret";
    auto companies = OneRow<TCompanys>(company);
    EXPECT_EQ(companies->FindField("CName")->AsString(), "\xB9\xAB\xCB\xBE");
    EXPECT_TRUE(companies->FindField("Password")->AsString().isEmpty());

    // Through the list export too.
    TCustomers list;
    // The list creates the item itself and hands back a pointer for filling it in.
    list.Add()->password = "0123456789abcdef";
    TMemTable table;
    TCustomers::DefineFields(table.FieldDefs());
    table.Open();
    // Unlike OneRow, the caller appends and posts nothing here; the list adds its rows itself.
    ASSERT_TRUE(list.SaveToDataSet(&table));
    table.First();
    EXPECT_TRUE(table.FindField("password")->AsString().isEmpty());
}

// Record fields and columns are matched by name without regard to case, so FID fills "FId" and
// PIPS fills "pips". A match that minded the case would leave these columns empty.
TEST(ReportDataSets, HistoryAndFundRecordsFillFieldsOfOtherLetterCase)
{
    TCustHistoryItem h;
    h.FID = 12;
    h.SYMBOL = "EURUSD";
    // Date-times count days, with the time as the fraction: .25 is 06:00 and .5 is 12:00. Both are
    // exact in binary, so equality holds.
    h.OPENDT = 45000.25;
    h.CLOSEDT = 45001.5;
    h.PIPS = -7;
    h.AMOUNT = 30000;
    h.MTMPL = -21.0;
    h.CUSTID = "C001";
    auto history = OneRow<TCustHistorys>(h);
    EXPECT_EQ(history->FindField("FId")->AsInteger(), 12);
    EXPECT_EQ(history->FindField("Symbol")->AsString(), "EURUSD");
    EXPECT_EQ(history->FindField("OPENDT")->AsDateTime(), 45000.25);
    EXPECT_EQ(history->FindField("CLOSEDT")->AsDateTime(), 45001.5);
    EXPECT_EQ(history->FindField("pips")->AsInteger(), -7);
    EXPECT_EQ(history->FindField("Amount")->AsInteger(), 30000);
    EXPECT_EQ(history->FindField("MTMpl")->AsFloat(), -21.0);
    EXPECT_EQ(history->FindField("CustId")->AsString(), "C001");
    // Writing a record leaves the computed column null, not zero.
    EXPECT_TRUE(history->FindField("TradeNum")->IsNull());

    TCustFundItem f;
    f.DTLOG = 45002.0;
    f.DES = "\xB4\xE6\xBF\xEE";
    f.FUNDTYPE = "DP";
    f.AMOUNT = 1500.5;
    f.AUTODO = 1;
    auto funds = OneRow<TCustFunds>(f);
    EXPECT_EQ(funds->FindField("dtLog")->AsDateTime(), 45002.0);
    EXPECT_EQ(funds->FindField("des")->AsString(), "\xB4\xE6\xBF\xEE");
    EXPECT_EQ(funds->FindField("Fundtype")->AsString(), "DP");
    EXPECT_EQ(funds->FindField("Amount")->AsFloat(), 1500.5);
    EXPECT_EQ(funds->FindField("autodo")->AsInteger(), 1);

    TCustFundSummItem s;
    s.compid = "root";
    s.custname = "Li";
    s.Balance_Start = 100;
    s.Amount_DV = 2.5;
    auto summs = OneRow<TCustFundSumms>(s);
    EXPECT_EQ(summs->FindField("compid")->AsString(), "root");
    EXPECT_EQ(summs->FindField("custname")->AsString(), "Li");
    EXPECT_EQ(summs->FindField("Balance_Start")->AsFloat(), 100.0);
    EXPECT_EQ(summs->FindField("Amount_DV")->AsFloat(), 2.5);
}

// Pins the codes, their order and their display names, since the entries are compared by index.
TEST(FundTypes, CodesAndNames)
{
    struct Case
    {
        const char *Code;
        const char *Name;
    };
    const Case cases[] = {
        {"DP", "存款"},   {"WH", "取款"},     {"PL", "盈亏"}, {"PF", "仓息"},
        {"CF", "加工费"}, {"FC", "财务费用"}, {"AD", "调整"}, {"DV", "红利"},
    };
    // Fatal, so that the loop cannot index past the end of a shorter list.
    ASSERT_EQ(FundTypes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(FundTypes()[i].Code, cases[i].Code);
        EXPECT_EQ(FundTypes()[i].Name, QString::fromUtf8(cases[i].Name));
        // The lookup is given "dp" for "DP" and must still find the name.
        EXPECT_EQ(FundTypeName(QByteArray(cases[i].Code).toLower()), QString::fromUtf8(cases[i].Name));
    }
    // An unknown code yields an empty name, not the code itself.
    EXPECT_TRUE(FundTypeName("XX").isEmpty());
    EXPECT_TRUE(FundTypeName("").isEmpty());
}

} // namespace
