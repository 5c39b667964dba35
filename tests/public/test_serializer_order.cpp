// The order of published field names, which fixes every record layout.
#include "public/collectionex.h"
#include "public/serializer.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

namespace {

// Reduces a comparison result to -1, 0 or 1, because the table checks the sign of
// CompareFieldNames and not its magnitude. For v = 5 the two tests give 1 - 0 = 1, for v = -3 they
// give 0 - 1 = -1, and zero gives 0.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The 51 fields of the distribution record, declared in a scrambled order; the table must sort
// them into the order of the file layout.
class TDistributionLayout final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray UserRegUrl, TradeHostB, TradeHost5B, TradeHost2B, TradeHost, TradeHost2, TradeHost3, TradeHost3B,
        TradeHost4, TradeHost4B, TradeHost5, TradeHostName5, TradeHostName, TradeHostName2, TradeHostName3,
        TradeHostName4, UpdateHost, SoftStatement, SoftName, SoftHelpUrl, ManageUpdateFile, ImgSoftTitleClassName,
        ImgCompTitleClassName, DataHost2, DataHost, CustPayUrl, CompShortName, CompHomepage, CompanyName,
        ClientUpdateFile, AdminUpdateFile;
    // The integers need their explicit zeros: unlike QByteArray they have no constructor, and the
    // encoding test below sets two strings and encodes the rest as they stand.
    qint32 UserRegType = 0, UpdatePort = 0, TradePort5 = 0, TradePort = 0, TradePort2 = 0, TradePort3 = 0,
           TradePort4 = 0, TickPort5 = 0, TickPort4 = 0, TickPort3 = 0, TickPort2 = 0, TickPort = 0, TickHPort = 0,
           TickHPort5 = 0, TickHPort2 = 0, TickHPort4 = 0, TickHPort3 = 0, DataPort2 = 0, DataPort = 0, CustPayType = 0;
};

// A member takes part in lookup and encoding through its entry here, so adding one means touching
// both the class and this list. The order of the entries carries no meaning, since the table sorts
// them; 31 strings and 20 integers make up the 51.
VLM_DEFINE_FIELDS(TDistributionLayout, TCollectionItemEx, VLM_FIELD(UserRegUrl), VLM_FIELD(TradeHostB),
                  VLM_FIELD(TradeHost5B), VLM_FIELD(TradeHost2B), VLM_FIELD(TradeHost), VLM_FIELD(TradeHost2),
                  VLM_FIELD(TradeHost3), VLM_FIELD(TradeHost3B), VLM_FIELD(TradeHost4), VLM_FIELD(TradeHost4B),
                  VLM_FIELD(TradeHost5), VLM_FIELD(TradeHostName5), VLM_FIELD(TradeHostName), VLM_FIELD(TradeHostName2),
                  VLM_FIELD(TradeHostName3), VLM_FIELD(TradeHostName4), VLM_FIELD(UpdateHost), VLM_FIELD(SoftStatement),
                  VLM_FIELD(SoftName), VLM_FIELD(SoftHelpUrl), VLM_FIELD(ManageUpdateFile),
                  VLM_FIELD(ImgSoftTitleClassName), VLM_FIELD(ImgCompTitleClassName), VLM_FIELD(DataHost2),
                  VLM_FIELD(DataHost), VLM_FIELD(CustPayUrl), VLM_FIELD(CompShortName), VLM_FIELD(CompHomepage),
                  VLM_FIELD(CompanyName), VLM_FIELD(ClientUpdateFile), VLM_FIELD(AdminUpdateFile),
                  VLM_FIELD(UserRegType), VLM_FIELD(UpdatePort), VLM_FIELD(TradePort5), VLM_FIELD(TradePort),
                  VLM_FIELD(TradePort2), VLM_FIELD(TradePort3), VLM_FIELD(TradePort4), VLM_FIELD(TickPort5),
                  VLM_FIELD(TickPort4), VLM_FIELD(TickPort3), VLM_FIELD(TickPort2), VLM_FIELD(TickPort),
                  VLM_FIELD(TickHPort), VLM_FIELD(TickHPort5), VLM_FIELD(TickHPort2), VLM_FIELD(TickHPort4),
                  VLM_FIELD(TickHPort3), VLM_FIELD(DataPort2), VLM_FIELD(DataPort), VLM_FIELD(CustPayType))

// A base and a derived record: inherited fields take their place in the one sorted order.
class TBaseRec : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    qint32 Middle = 0;
};
// The name is picked so that this inherited field has to land between the two fields of the
// derived class, which neither "base first" nor "base last" would produce.
VLM_DEFINE_FIELDS(TBaseRec, TCollectionItemEx, VLM_FIELD(Middle))

class TDerivedRec final : public TBaseRec
{
public:
    VLM_DECLARE_FIELDS
    qint32 zLast = 0;
    // Declared after zLast on purpose: taking the base first and then the declaration order would
    // give Middle, zLast, aFirst, which differs from the sorted result.
    qint32 aFirst = 0;
};
// Naming TBaseRec as the parent is what brings Middle into this table; the class itself lists just
// its own two fields.
VLM_DEFINE_FIELDS(TDerivedRec, TBaseRec, VLM_FIELD(zLast), VLM_FIELD(aFirst))

QByteArrayList names(const TRecordFields &fields)
{
    // Copies the names in table order into a plain list, so that one comparison covers count,
    // order and spelling, and a failure prints both lists.
    QByteArrayList out;
    for (const TRecordField &f : fields)
        out.append(f.Name);
    return out;
}

} // namespace

TEST(FieldOrder, ComparisonTable)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Example for the first row: the names part at the fifth character, 'a' against 'H'.
    // Upper-cased that is 0x41 against 0x48, so CompanyName comes first; compared as written, 0x61
    // against 0x48 would reverse them. Folding has to go to upper case, because the underscore
    // (0x5F) lies above 'Z' (0x5A) but below 'a' (0x61).
    const Case cases[] = {
        {"CompanyName", "CompHomepage", -1},
        {"abc", "ABC", 0},      // letters without regard to case
        {"Port2", "PortB", -1}, // digits before letters
        {"Port9", "Porta", -1},
        {"Trade_X", "TradeZ", 1}, // the underscore after every letter
        {"A_", "AZ", 1},
        {"Trade", "TradeHost", -1}, // a beginning comes first
        {"TradeHost", "Trade", 1},
        {"", "A", -1},
        {"TradeHost2B", "TradeHost3", -1},
        {"TradeHost5B", "TradeHostB", -1},
        {"TradeHostB", "TradeHostName", -1},
        {"\xB0\xA1", "\x90\x81", 0}, // bytes above 0x7F: bit 5 cleared too ...
        {"\xB0", "\x9F", -1},        // (0x90 against 0x9F)
        {"\xC1", "Z", 1},            // ... and compared unsigned
        {"dtOpen", "DTOPEN", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(CompareFieldNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // The swapped pair must give the opposite sign, and equal names 0 both ways. A comparison
        // that fails this cannot be used for sorting, as the result would depend on the order of
        // the input.
        EXPECT_EQ(sign(CompareFieldNames(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(FieldOrder, TradeHostExampleSortsAsDocumented)
{
    class THosts final : public TCollectionItemEx
    {
    public:
        // A local class has to define its members inside its own body, so the table is written out
        // here instead of coming from a definition at namespace scope.
        const TRecordFields *Fields() const override
        {
            using Self = THosts;
            // Being static, the table is built on the first call and outlives the object, which
            // keeps the returned pointer valid. The final nullptr stands where a derived class
            // would hand over its parent's table.
            static const TRecordFields f({VLM_FIELD(TradeHostName), VLM_FIELD(TradeHostB), VLM_FIELD(TradeHost5B),
                                          VLM_FIELD(TradeHost3), VLM_FIELD(TradeHost2B), VLM_FIELD(TradeHost2),
                                          VLM_FIELD(TradeHost)},
                                         nullptr);
            return &f;
        }
        QByteArray TradeHostName, TradeHostB, TradeHost5B, TradeHost3, TradeHost2B, TradeHost2, TradeHost;
    } r;
    // The first differing character decides before length does: TradeHost2B precedes TradeHost3
    // because '2' is below '3', and TradeHost5B precedes TradeHostB because '5' is below 'B'.
    EXPECT_EQ(names(*r.Fields()),
              (QByteArrayList{"TradeHost", "TradeHost2", "TradeHost2B", "TradeHost3", "TradeHost5B", "TradeHostB",
                              "TradeHostName"}));
}

TEST(FieldOrder, DistributionRecordFieldsComeOutInLayoutOrder)
{
    // Written out by hand rather than sorted by the test, so a change in the comparison rule shows
    // up as a difference instead of moving both sides together.
    const QByteArrayList expected = {"AdminUpdateFile",
                                     "ClientUpdateFile",
                                     "CompanyName",
                                     "CompHomepage",
                                     "CompShortName",
                                     "CustPayType",
                                     "CustPayUrl",
                                     "DataHost",
                                     "DataHost2",
                                     "DataPort",
                                     "DataPort2",
                                     "ImgCompTitleClassName",
                                     "ImgSoftTitleClassName",
                                     "ManageUpdateFile",
                                     "SoftHelpUrl",
                                     "SoftName",
                                     "SoftStatement",
                                     "TickHPort",
                                     "TickHPort2",
                                     "TickHPort3",
                                     "TickHPort4",
                                     "TickHPort5",
                                     "TickPort",
                                     "TickPort2",
                                     "TickPort3",
                                     "TickPort4",
                                     "TickPort5",
                                     "TradeHost",
                                     "TradeHost2",
                                     "TradeHost2B",
                                     "TradeHost3",
                                     "TradeHost3B",
                                     "TradeHost4",
                                     "TradeHost4B",
                                     "TradeHost5",
                                     "TradeHost5B",
                                     "TradeHostB",
                                     "TradeHostName",
                                     "TradeHostName2",
                                     "TradeHostName3",
                                     "TradeHostName4",
                                     "TradeHostName5",
                                     "TradePort",
                                     "TradePort2",
                                     "TradePort3",
                                     "TradePort4",
                                     "TradePort5",
                                     "UpdateHost",
                                     "UpdatePort",
                                     "UserRegType",
                                     "UserRegUrl"};
    // Checks the hand-written list itself first; a line lost from it would otherwise look like a
    // fault in the table.
    ASSERT_EQ(expected.size(), 51);
    EXPECT_EQ(names(TDistributionLayout::StaticFields()), expected);
    // Indexes count from zero, so 29 is the 30th field. These two positions pin the names with a
    // trailing B, which are the easiest to misplace: TradeHost2B sits among the numbered hosts,
    // TradeHostB after all of them.
    EXPECT_EQ(TDistributionLayout::StaticFields()[29].Name, QByteArrayLiteral("TradeHost2B")); // the 30th
    EXPECT_EQ(TDistributionLayout::StaticFields()[36].Name, QByteArrayLiteral("TradeHostB"));  // the 37th

    // The encoding follows the same order: the first field's bytes come first, the last's last.
    TDistributionLayout d;
    d.AdminUpdateFile = "adm";
    d.UserRegUrl = "url";
    // Just the first and the last field are filled; the 49 between them encode as four zero bytes
    // each. A string is a 4-byte little-endian length and its bytes, so "adm" becomes 03 00 00 00
    // 61 64 6d.
    const QByteArray bytes = d.Encode();
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("03000000") + "adm"));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("03000000") + "url"));
}

TEST(FieldOrder, InheritedFieldsAreSortedWithTheClassOwn)
{
    EXPECT_EQ(names(TDerivedRec::StaticFields()), (QByteArrayList{"aFirst", "Middle", "zLast"}));
    TDerivedRec r;
    r.aFirst = 1;
    r.Middle = 2;
    r.zLast = 3;
    // The values 1, 2 and 3 follow the sorted names, so the twelve bytes show directly which field
    // was written where. Had the base been written first, the record would begin with 02.
    EXPECT_EQ(r.Encode(), QByteArray::fromHex("010000000200000003000000"));
    // The table is built once per class and shared.
    EXPECT_EQ(r.Fields(), &TDerivedRec::StaticFields());
    // Compares addresses, not contents: a second object has to return the very same table. The
    // temporary may die afterwards, since the table does not belong to it.
    EXPECT_EQ(TDerivedRec().Fields(), r.Fields());
}

TEST(FieldOrder, FindUsesTheSameComparison)
{
    const TRecordFields &f = TDistributionLayout::StaticFields();
    // Stops the test here if the name is missing, because the next line dereferences the result.
    ASSERT_NE(f.Find("tradehost2b"), nullptr);
    EXPECT_STREQ(f.Find("tradehost2b")->Name, "TradeHost2B");
    EXPECT_EQ(f.Find("TradeHost6"), nullptr);
    // "Trade" begins many of the names but equals none, so a lookup that accepted a matching
    // beginning would fail here. TradeHost6 is the other kind of miss, a name that would sort
    // between two existing entries.
    EXPECT_EQ(f.Find("Trade"), nullptr);
}
