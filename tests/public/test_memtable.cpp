// The in-memory table of the report data sets.
#include "public/memtable.h"

#include <gtest/gtest.h>

namespace {

void define(TMemTable &t)
{
    t.FieldDefs().Add("FId", TFieldType::Integer);
    t.FieldDefs().Add("Name", TFieldType::String, 4);
    t.FieldDefs().Add("Price", TFieldType::Float);
    t.FieldDefs().Add("dtOpen", TFieldType::DateTime);
    t.FieldDefs().Add("Ok", TFieldType::Boolean);
}

} // namespace

TEST(MemTable, StatesGovernWriting)
{
    TMemTable t;
    define(t);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.State(), TDataSetState::Inactive);
    EXPECT_EQ(t.FindField("FId"), nullptr);
    t.Append(); // closed: nothing happens
    EXPECT_EQ(t.State(), TDataSetState::Inactive);

    t.Open();
    EXPECT_EQ(t.State(), TDataSetState::Browse);
    TField *id = t.FindField("fid");
    ASSERT_NE(id, nullptr);
    EXPECT_FALSE(id->SetAsInteger(1)); // browse: refused
    t.Append();
    EXPECT_EQ(t.State(), TDataSetState::Insert);
    EXPECT_TRUE(id->SetAsInteger(1));
    EXPECT_EQ(t.RecordCount(), 0); // pending until posted
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Append();
    id->SetAsInteger(2);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Append();
    id->SetAsInteger(3);
    t.Append(); // a pending row is posted before the next starts
    id->SetAsInteger(4);
    t.Post();
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.Value(1, 0).toLongLong(), 3);

    t.SetRecNo(0);
    ASSERT_TRUE(t.Edit());
    id->SetAsInteger(10);
    t.Post();
    EXPECT_EQ(t.Value(0, 0).toLongLong(), 10);
    EXPECT_EQ(t.RecordCount(), 3);

    int seen = 0;
    for (t.First(); !t.Eof(); t.Next())
        seen += id->AsInteger();
    EXPECT_EQ(seen, 17);

    t.Close();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_FALSE(t.Active());
}

TEST(MemTable, ValuesConvertToTheFieldType)
{
    TMemTable t;
    define(t);
    t.Open();
    t.Append();
    TField *id = t.FindField("FId");
    TField *name = t.FindField("NAME");
    TField *price = t.FindField("Price");
    TField *ok = t.FindField("Ok");
    EXPECT_TRUE(id->IsNull());
    EXPECT_TRUE(id->SetAsFloat(2.5)); // rounds half to even
    EXPECT_EQ(id->AsInteger(), 2);
    EXPECT_FALSE(id->SetAsString("x1")); // not a number: unchanged
    EXPECT_EQ(id->AsInteger(), 2);
    EXPECT_TRUE(id->SetAsString(" 12 "));
    EXPECT_EQ(id->AsLargeInt(), 12);
    EXPECT_TRUE(name->SetAsString("ABCDEF")); // cut to the field size
    EXPECT_EQ(name->AsString(), "ABCD");
    EXPECT_TRUE(name->SetAsString("A\xd6\xd0\xce\xc4")); // never half a GBK character
    EXPECT_EQ(name->AsString(), QByteArray("A\xd6\xd0"));
    EXPECT_TRUE(name->SetAsInteger(123456));
    EXPECT_EQ(name->AsString(), "1234");
    EXPECT_TRUE(price->SetAsInteger(3));
    EXPECT_EQ(price->AsFloat(), 3.0);
    EXPECT_TRUE(ok->SetAsInteger(5));
    EXPECT_TRUE(ok->AsBoolean());
    EXPECT_FALSE(ok->SetAsString("maybe"));
    EXPECT_TRUE(price->Clear());
    EXPECT_TRUE(price->IsNull());
    price->SetReadOnly(true);
    EXPECT_FALSE(price->SetAsFloat(1));
    t.Post();
    EXPECT_EQ(t.FieldCount(), 5);
    EXPECT_EQ(t.Fields(1)->Name(), "Name");
    EXPECT_EQ(t.Fields(5), nullptr);
}

// The reports order their rows by a date or a text; rows of equal value keep the order in which
// the server sent them, and rows without a value come first.
TEST(MemTable, SortOnOneFieldIsStableAndAscending)
{
    TMemTable t;
    define(t);
    t.Open();
    struct Row
    {
        int id;
        const char *name; // nullptr: no value
        double open;
    };
    const Row rows[] = {{1, "b", 45000.5}, {2, "a", 45000.25}, {3, nullptr, 45000.5}, {4, "b", 0}, {5, "a", 45000.5}};
    for (const Row &r : rows) {
        t.Append();
        t.FindField("FId")->SetAsInteger(r.id);
        if (r.name)
            t.FindField("Name")->SetAsString(r.name);
        if (r.id != 3)
            t.FindField("dtOpen")->SetAsDateTime(r.open);
        t.Post();
    }
    auto ids = [&t] {
        std::vector<int> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FindField("FId")->AsInteger());
        return out;
    };
    EXPECT_FALSE(t.SortOn("NoSuchField"));
    ASSERT_TRUE(t.SortOn("DTOPEN"));
    EXPECT_EQ(ids(), (std::vector<int>{3, 4, 2, 1, 5}));
    ASSERT_TRUE(t.SortOn("name"));
    EXPECT_EQ(ids(), (std::vector<int>{3, 2, 5, 4, 1}));

    // An edited row keeps its new value through a later sort.
    t.First();
    ASSERT_TRUE(t.Edit());
    t.FindField("Name")->SetAsString("z");
    t.Post();
    ASSERT_TRUE(t.SortOn("Name"));
    EXPECT_EQ(ids(), (std::vector<int>{2, 5, 4, 1, 3}));
}

// Field names are found without regard to the case of their letters, and only of their letters.
TEST(MemTable, FieldNamesAreFoundIgnoringTheCaseOfLetters)
{
    TMemTable t;
    for (const char *name : {"Price", "PRICE_2", "A[1]", "dtOpen", "Symbol", "symbol", "Z", "TradeNum"})
        t.FieldDefs().Add(name, TFieldType::String);
    t.Open();
    struct Case
    {
        const char *Name;
        int Field; // -1: none
    };
    const Case cases[] = {
        {"Price", 0},  {"price", 0},  {"pRICE", 0},    {"Price_2", 1},  {"price_2", 1},
        {"A[1]", 2},   {"a[1]", 2},   {"A{1}", -1},    {"a{1}", -1}, // "[" and "{" differ in bit 5 only
        {"DTOPEN", 3}, {"Symbol", 4}, {"SYMBOL", 4},   {"Pric", -1},    {"Prices", -1},
        {"", -1},      {"z", 6},      {"tradenum", 7}, {"TradeNu", -1}, {"Price ", -1},
    };
    for (const Case &c : cases) {
        const TField *f = t.FindField(c.Name);
        if (c.Field < 0)
            EXPECT_EQ(f, nullptr) << c.Name;
        else
            EXPECT_EQ(f, t.Fields(c.Field)) << c.Name; // of a name defined twice, the first field
    }
}
