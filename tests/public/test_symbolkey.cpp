// Symbol keys and the symbol index: the folded number of a tick's symbol against the byte rule,
// and the index's answers against a plain scan of the same list.
#include "public/symbolindex.h"
#include "public/symbolkey.h"
#include "tests/support/xorshift.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The rule byte by byte: up to the first NUL, ASCII lower-case letters upper-cased, the first
// byte lowest.
quint64 plainTickKey(const char *symbol8)
{
    quint64 key = 0;
    for (int i = 0; i < 8 && symbol8[i] != 0; ++i) {
        const char c = symbol8[i];
        key |= quint64(quint8(c >= 'a' && c <= 'z' ? c - 32 : c)) << (8 * i);
    }
    return key;
}

TEST(SymbolKey, TickKeyFollowsTheByteRule)
{
    // Letters and their neighbours ('@', '[', '`', '{'), GBK bytes, 0x01 and 0xFF, NUL at every
    // place (and bytes after it that must not count).
    const char edge[] = {'a', 'z',        'A',        'Z',        '`',        '{',        '@',        '[',        '0',
                         '_', char(0x01), char(0x7F), char(0x80), char(0xE1), char(0xFA), char(0xC5), char(0xFF), 'q'};
    vlmtest::XorShift next(0x2545F4914F6CDD1Dull);
    for (int round = 0; round < 200000; ++round) {
        const quint64 seed = next();
        char symbol[8];
        for (int i = 0; i < 8; ++i)
            symbol[i] = (seed >> (i * 5)) & 1 ? edge[(seed >> (i * 7)) % sizeof edge] : char(seed >> (i * 8));
        if (round % 3 == 0)
            symbol[(seed >> 60) % 8] = 0;
        ASSERT_EQ(TickSymbolKey(symbol), plainTickKey(symbol)) << round;
    }
    const char full[8] = {'e', 'u', 'r', 'u', 's', 'd', 'x', 'y'};
    EXPECT_EQ(TickSymbolKey(full), SymbolKey("EURUSDXY", 8));
    const char empty[8] = {};
    EXPECT_EQ(TickSymbolKey(empty), 0u);
}

// The index against a plain scan: duplicates in any letter case, long symbols, symbols with a
// NUL, the empty symbol, positions appended after a build and past the point of a rebuild.
TEST(SymbolIndex, AnswersAsAPlainScanDoes)
{
    std::vector<QByteArray> list = {
        "EURUSD", "eurusd", "GBPUSD", "A_VERY_LONG_SYMBOL", "a_very_long_symbol", QByteArray("AB\0C", 4),
        "",       "XAUUSD", "EurUsd", "\xC5\xB7\xD4\xAA"};
    TSymbolIndex index;
    index.Rebuild(int(list.size()), [&](int i) -> const QByteArray & { return list[size_t(i)]; });
    for (int i = 0; i < 40; ++i) {
        list.push_back(i % 3 == 0 ? QByteArray("gbpusd") : "S" + QByteArray::number(i));
        index.Append(list.back());
        if (index.NeedsRebuild()) {
            index.Rebuild(int(list.size()), [&](int k) -> const QByteArray & { return list[size_t(k)]; });
            index.Rebuilt();
        }
    }
    std::vector<QByteArray> probes = list;
    probes.insert(probes.end(), {"NONE", "EURUSDX", "A_VERY_LONG_SYMBOL_", QByteArray("ab\0c", 4), "s39"});
    for (const QByteArray &probe : probes) {
        std::vector<int> expected;
        for (size_t i = 0; i < list.size(); ++i) {
            if (SameKeyText(list[i], probe))
                expected.push_back(int(i));
        }
        std::vector<int> got;
        for (int i = index.First(probe); i >= 0; i = index.Next(i))
            got.push_back(i);
        EXPECT_EQ(got, expected) << probe.toHex().constData();
        for (int i : got)
            EXPECT_TRUE(index.Current(i, list[size_t(i)]));
    }
    // A symbol written since the build no longer counts as current.
    list[0] = "USDJPY";
    EXPECT_FALSE(index.Current(0, list[0]));
    list[2][0] = 'g';
    EXPECT_FALSE(index.Current(2, list[2]));
}

// A record list as it stands to its index: records by position and a generation that moves only
// with announced changes (never here: every rename below is made in place).
struct NamedList
{
    struct Record
    {
        QByteArray Symbol;
    };
    std::vector<Record> Records;
    const Record *Items(int i) const { return &Records[size_t(i)]; }
    int Count() const { return int(Records.size()); }
    quint64 Generation() const { return 1; }
};

std::vector<int> positionsOf(TListSymbolIndex<NamedList> &index, const NamedList &list, const QByteArray &symbol,
                             bool byKey)
{
    quint64 key = 0;
    const int first =
        byKey ? (TickKeyOfSymbol(symbol, key) ? index.FirstOfKey(list, key) : -1) : index.FirstOf(list, symbol);
    std::vector<int> got;
    for (int i = first; i >= 0; i = index.Next(list, i))
        got.push_back(i);
    return got;
}

// A record renamed in place to a name no other record carries is found under its new name and no
// longer under its old one, whichever of the two is asked first: a "none" is checked as a position
// found is, by a tick's key and by name alike.
TEST(ListSymbolIndex, FollowsARenameInPlaceAskedInEitherOrder)
{
    struct Case
    {
        const char *name;
        int renamed;
        QByteArray newName;
        QByteArray oldName;
        std::vector<int> underOld, underNew;
    };
    const std::vector<Case> cases = {
        {"a name no record had", 1, "XAGUSD", "XAUUSD", {3}, {1}},
        {"a name no tick can carry", 2, "A_VERY_LONG_SYMBOL", "GBPUSD", {}, {2}},
    };
    for (const Case &c : cases) {
        for (const bool newFirst : {true, false}) {
            for (const bool byKey : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (newFirst ? ", new name first" : ", old name first")
                             + (byKey ? ", by key" : ", by name"));
                if (byKey && c.newName.size() > 8)
                    continue;
                NamedList list;
                for (const char *symbol : {"EURUSD", "XAUUSD", "GBPUSD", "XAUUSD"})
                    list.Records.push_back({symbol});
                TListSymbolIndex<NamedList> index;
                index.FirstOf(list, c.newName); // built, and asked once before the rename
                const quint64 before = index.Rebuilds();
                list.Records[size_t(c.renamed)].Symbol = c.newName;
                if (newFirst) {
                    EXPECT_EQ(positionsOf(index, list, c.newName, byKey), c.underNew);
                    EXPECT_EQ(positionsOf(index, list, c.oldName, byKey), c.underOld);
                } else {
                    EXPECT_EQ(positionsOf(index, list, c.oldName, byKey), c.underOld);
                    EXPECT_EQ(positionsOf(index, list, c.newName, byKey), c.underNew);
                }
                EXPECT_EQ(index.Rebuilds(), before + 1); // one rebuild follows the rename
            }
        }
    }
}

} // namespace
