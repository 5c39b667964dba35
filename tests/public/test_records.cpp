// Records and record lists: buffers, files, field copy, data-set export, the tick record.
#include "public/collectionex.h"
#include "public/exception.h"
#include "public/log.h"
#include "public/memtable.h"
#include "public/serializer.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

// Sell has the ordinal 1, and the copy and data-set tests rely on that: it arrives as the integer
// 1 in TOtherBill and as true in a Boolean field.
enum class TSide : qint32 { Buy, Sell };

// An encoded bill takes 36 bytes plus its texts: Active 4, dtOpen 8, Price 8, Qty 4, Side 4, and a
// four-byte length each for Note and Symbol. Mark adds nothing, because characters are not
// encoded. So bill("A", 1) is 37 bytes and bill("CCCC", 3) is 40. The buffer sizes in the tests
// below rest on these sums, so a new encoded field here can outgrow them.
class TBill : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Symbol;
    qint32 Qty = 0;
    double Price = 0;
    double dtOpen = 0;
    bool Active = false;
    TSide Side = TSide::Buy;
    QString Note;
    char Mark = 0;
};
// dtOpen and Price are both double, so the C++ type cannot tell a date from a number; VLM_FIELD_AS
// states the kind for dtOpen.
VLM_DEFINE_FIELDS(TBill, TCollectionDBItem, VLM_FIELD(Symbol), VLM_FIELD(Qty), VLM_FIELD(Price),
                  VLM_FIELD_AS(dtOpen, DateTime), VLM_FIELD(Active), VLM_FIELD(Side), VLM_FIELD(Note), VLM_FIELD(Mark))

class TBills final : public TCollectionOf<TBill>
{};

// Another class with some of the same names, to receive copies.
class TOtherBill final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray symbol, Note;
    // This is wider than the qint32 it is filled from, and the names differ in case, so a copy has
    // to convert the value and match names without regard to case.
    qint64 QTY = 0;
    double Price = 0, dtOpen = 0;
    // Plain integers stand here for the bool and the enum of TBill, so that copying must go
    // through the ordinal value.
    qint32 Active = 0, Side = 0;
};
VLM_DEFINE_FIELDS(TOtherBill, TCollectionDBItem, VLM_FIELD(symbol), VLM_FIELD(Note), VLM_FIELD(QTY), VLM_FIELD(Price),
                  VLM_FIELD(dtOpen), VLM_FIELD(Active), VLM_FIELD(Side))

class TSymbolOnly final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Symbol;
};
VLM_DEFINE_FIELDS(TSymbolOnly, TCollectionItemEx, VLM_FIELD(Symbol))

// Encodes to nothing: a list of these cannot be decoded from a non-empty buffer.
class TEmptyRec final : public TCollectionItemEx
{};

// The result belongs to no list. Tests write it into the item returned by Add(), and that
// assignment leaves the item's link to its list alone.
TBill bill(const char *symbol, qint32 qty)
{
    TBill b;
    b.Symbol = symbol;
    b.Qty = qty;
    return b;
}

// Records are simply joined, with no count, separator or header between them. A reader can
// therefore find the next record only by decoding the one before it.
QByteArray encode(std::initializer_list<TBill> bills)
{
    QByteArray out;
    for (const TBill &b : bills)
        out += b.Encode();
    return out;
}

QByteArrayList symbols(const TBills &list)
{
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Items(i)->Symbol);
    return out;
}

QList<QByteArray> logLines(const QString &file)
{
    QFile f(file);
    // A log that was never created counts as having no lines, which lets a test assert that
    // nothing was logged.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Splitting at the newline leaves an empty piece after the final one, which is removed below.
    // The carriage return stays at the end of each line, so an exact comparison has to include it.
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

class RecordsTest : public ::testing::Test
{
protected:
    // dir must be declared before log: members are constructed in declaration order and the path
    // given to log comes from dir. Destruction runs the other way, so the redirect ends before the
    // directory object goes.
    vlmtest::ScratchDir dir;
    LogFileRedirect log{dir.file("test.log")};
};

} // namespace

TEST_F(RecordsTest, ReadFromBufAppendsOrInsertsFirst)
{
    // The buffer holds A before B. With insertFirst each decoded record goes to the front, so A
    // gives A, C and then B gives B, A, C.
    const QByteArray ab = encode({bill("A", 1), bill("B", 2)});
    struct Case
    {
        bool clearFirst;
        bool insertFirst;
        QByteArrayList expected;
    };
    const Case cases[] = {
        {false, false, {"C", "A", "B"}},
        {false, true, {"B", "A", "C"}}, // one buffer ends up reversed in front of the older records
        {true, false, {"A", "B"}},
        {true, true, {"B", "A"}},
    };
    for (const Case &c : cases) {
        TBills list;
        *list.Add() = bill("C", 3);
        EXPECT_TRUE(list.ReadFromBuf(ab.constData(), ab.size(), c.clearFirst, c.insertFirst));
        EXPECT_EQ(symbols(list), c.expected) << c.clearFirst << c.insertFirst;
        // Records made by decoding must point back to the list that holds them, whichever end they
        // were put in at.
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.Items(i)->Collection(), &list);
    }
}

TEST_F(RecordsTest, ReadFromBufWithNothing)
{
    TBills list;
    *list.Add() = bill("C", 3);
    // A null pointer is accepted with length 0, and having nothing to read counts as success. The
    // clearing still takes place when asked for, as the second call shows.
    EXPECT_TRUE(list.ReadFromBuf(nullptr, 0, false, false));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.ReadFromBuf(nullptr, 0, true, false));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecordsTest, ReadFromBufDropsTheRecordThatFails)
{
    const QByteArray full = encode({bill("A", 1), bill("B", 2), bill("C", 3)});
    // All three records have one-letter symbols and so the same size, 37 bytes. That makes 2 * one
    // - 3 a cut at byte 71, inside the second record, and 2 * one a cut exactly between records.
    const qsizetype one = bill("A", 1).Encode().size();
    struct Case
    {
        qsizetype len;
        QByteArrayList expected;
        bool ok;
    };
    // A length that ends on a record boundary is a success even though more bytes follow in the
    // array, since only len counts. A cut inside a record returns false but keeps the whole
    // records before it.
    const Case cases[] = {
        {full.size(), {"old", "A", "B", "C"}, true},
        {2 * one - 3, {"old", "A"}, false}, // the second record cut short is not kept half-filled
        {one + 2, {"old", "A"}, false},     // cut inside the second record's length field
        {2 * one, {"old", "A", "B"}, true},
    };
    for (const Case &c : cases) {
        TBills list;
        *list.Add() = bill("old", 0);
        EXPECT_EQ(list.ReadFromBuf(full.constData(), c.len, false, false), c.ok) << c.len;
        EXPECT_EQ(symbols(list), c.expected) << c.len;
    }
    TBills front;
    *front.Add() = bill("old", 0);
    // The failing record has to be removed from the front here, not from the end; otherwise "old"
    // would be lost and a half-read record would stay.
    EXPECT_FALSE(front.ReadFromBuf(full.constData(), 2 * one - 3, false, true));
    EXPECT_EQ(symbols(front), (QByteArrayList{"A", "old"}));
}

TEST_F(RecordsTest, ReadFromBufStopsOnARecordThatTakesNoBytes)
{
    // The decoder succeeds on such a record but uses 0 bytes, so the position would never move
    // past "xyz". The list must treat this as a failure and drop the item, or the loop would not
    // end.
    TCollectionEx list(ItemClass<TEmptyRec>());
    EXPECT_FALSE(list.ReadFromBuf("xyz", 3, false, false));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.LoadFromStream(nullptr));
    QByteArray data("xyz");
    // QBuffer works on the array it is given and does not own it, so data has to outlive stream.
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(list.LoadFromStream(&stream));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecordsTest, WriteToBufStopsAtTheFirstRecordThatDoesNotFit)
{
    TBills list;
    char buf[256];
    qsizetype len = -1;
    // An empty list fits into a buffer of length 0: the call succeeds and len changes from -1 to
    // 0.
    EXPECT_TRUE(list.WriteToBuf(buf, 0, len));
    EXPECT_EQ(len, 0);

    *list.Add() = bill("A", 1);
    *list.Add() = bill("B", 2);
    *list.Add() = bill("CCCC", 3);
    const QByteArray firstTwo = encode({bill("A", 1), bill("B", 2)});
    // The sum is 37 + 37 + 40 = 114 bytes, well within buf.
    const qsizetype all = firstTwo.size() + bill("CCCC", 3).Encode().size();
    EXPECT_TRUE(list.WriteToBuf(buf, all, len));
    EXPECT_EQ(len, all);
    EXPECT_TRUE(logLines(dir.file("test.log")).isEmpty());

    std::memset(buf, 0, sizeof buf);
    // With 113 bytes the first two records fit and the third does not. The call returns false, yet
    // len is set to 74, the bytes of the complete records, so the caller can still use that part.
    EXPECT_FALSE(list.WriteToBuf(buf, all - 1, len));
    EXPECT_EQ(len, firstTwo.size());
    EXPECT_EQ(QByteArray(buf, len), firstTwo);
    const QList<QByteArray> lines = logLines(dir.file("test.log"));
    ASSERT_EQ(lines.size(), 1);
    // The line names the class of the list, the number of records in it (3, not the 2 that were
    // written) and the limit given. Only the end is compared, so whatever precedes the semicolon
    // does not matter.
    EXPECT_TRUE(lines[0].endsWith(QByteArray(";TBills  WriteToBuf  Not enough buf  Count: 3  maxlen: ")
                                  + QByteArray::number(all - 1) + ")\r"))
        << lines[0].constData();
}

TEST_F(RecordsTest, FilesRoundTripAndLoadAppends)
{
    TBills list;
    list.FileName = dir.file("bills.dat");
    *list.Add() = bill("A", 1);
    *list.Add() = bill("中", 2);
    list.SaveToFile();
    QFile raw(list.FileName);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The file is the bare encoding of the records, without a header of its own.
    EXPECT_EQ(raw.readAll(), TSerializer::EncodeCollection(list));

    TBills loaded;
    loaded.FileName = list.FileName;
    loaded.LoadFromFile();
    loaded.LoadFromFile(); // twice: the records double
    EXPECT_EQ(symbols(loaded), (QByteArrayList{"A", "中", "A", "中"}));

    TBills missing;
    missing.FileName = dir.file("none.dat");
    // LoadFromFile accepts a missing file quietly and leaves the list empty. The serializer's own
    // call reports the same case by returning false.
    missing.LoadFromFile();
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_FALSE(TSerializerCollection().LoadCollectionFromFile(&missing, missing.FileName));
}

TEST_F(RecordsTest, AFileWithABadRecordLoadsUpToItAndSaysSo)
{
    const QString name = dir.file("cut.dat");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray data = encode({bill("A", 1), bill("B", 2)});
    // Of the 74 bytes 72 are written, so A is complete and B lacks its last two bytes.
    f.write(data.left(data.size() - 2));
    f.close();
    TBills list;
    // The result is true although a record was bad: it does not mean that every record was read.
    // The cut shows only in the shorter list and in the one log line that names the file.
    EXPECT_TRUE(TSerializerCollection().LoadCollectionFromFile(&list, name));
    EXPECT_EQ(symbols(list), QByteArrayList{"A"});
    const QList<QByteArray> lines = logLines(dir.file("test.log"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(name.toUtf8())) << lines[0].constData();
}

TEST_F(RecordsTest, AFailedSaveKeepsThePreviousFile)
{
    TBills list;
    list.FileName = dir.file("keep.dat");
    *list.Add() = bill("A", 1);
    list.SaveToFile();
    // This must be taken before the second bill is added, because it stands for what the file
    // holds after the first save.
    const QByteArray before = TSerializer::EncodeCollection(list);

    // A file size limit makes the write of the longer list fail (also for a privileged user).
    *list.Add() = bill("B", 2);
    struct rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, and SaveToFile can turn that into an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The old file has 37 bytes and the new list needs 74, so a limit of 39 lets a write start and
    // then fail. Only the soft limit is lowered; the hard one stays, so that the process may raise
    // it again.
    small.rlim_cur = rlim_t(before.size() + 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        list.SaveToFile();
    } catch (const EFileError &) {
        threw = true;
    }
    // The limit and the handler apply to the whole process, so they are put back before anything
    // is checked or later tests write files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);

    QFile f(list.FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(RecordsTest, ItemBufferOperations)
{
    TBill b = bill("EURUSD", 5);
    b.Price = 1.25;
    char buf[64];
    qsizetype len = 0;
    const qsizetype size = b.Encode().size();
    // The encoded size is 42 bytes. One byte less is refused, and exactly 42 is enough.
    EXPECT_FALSE(b.WriteObjectToBuf(buf, size - 1, len));
    ASSERT_TRUE(b.WriteObjectToBuf(buf, size, len));
    EXPECT_EQ(len, size);

    TBill back;
    qsizetype used = -1;
    EXPECT_FALSE(back.ReadObjectFromBuf(buf, 0, used));
    EXPECT_EQ(used, -1);
    // Bytes after the record are allowed when reading a single object. used reports where the
    // record ended, so a caller can carry on from there.
    std::memcpy(buf + len, "tail", 4);
    ASSERT_TRUE(back.ReadObjectFromBuf(buf, len + 4, used));
    EXPECT_EQ(used, len);
    EXPECT_EQ(back.Symbol, "EURUSD");
    EXPECT_EQ(back.Price, 1.25);
}

TEST_F(RecordsTest, AssignToCopiesByNameAcrossClasses)
{
    TBill b = bill("XAU", 7);
    b.Price = 1800.5;
    b.dtOpen = 45000.25;
    b.Active = true;
    b.Side = TSide::Sell;
    b.Note = QStringLiteral("说明");
    b.Mark = 'm';

    TBill copy;
    copy.Assign(b);
    // The encodings agree although Mark differs, because Mark is not part of the encoding; that is
    // why it is checked separately.
    EXPECT_EQ(copy.Encode(), b.Encode());
    EXPECT_EQ(copy.Mark, 0); // characters are not copied

    TOtherBill other;
    // TOtherBill has no Mark, and this still succeeds: a field that is not copied is not looked up
    // in the destination either.
    b.AssignTo(other);
    EXPECT_EQ(other.symbol, "XAU");
    EXPECT_EQ(other.QTY, 7);
    EXPECT_EQ(other.Price, 1800.5);
    EXPECT_EQ(other.dtOpen, 45000.25);
    EXPECT_EQ(other.Active, 1);
    EXPECT_EQ(other.Side, 1);
    EXPECT_EQ(other.Note, QByteArray("\xcb\xb5\xc3\xf7")); // the wide text as GBK

    // A destination without one of the names is refused with the property error.
    TSymbolOnly fewer;
    try {
        b.AssignTo(fewer);
        FAIL() << "no error";
    } catch (const EPropertyError &e) {
        // The fields are taken in name order, so Active is the first one missing. In declaration
        // order Symbol would have been copied and Qty reported.
        EXPECT_STREQ(e.what(), "Property Active does not exist");
    }
}

TEST_F(RecordsTest, CopiesAreFreeStanding)
{
    TBills list;
    TBill *in = list.Add();
    in->Symbol = "A";
    TBill copy = *in;
    EXPECT_EQ(copy.Collection(), nullptr);
    EXPECT_EQ(copy.Index(), -1);
    EXPECT_EQ(in->Index(), 0);
    // Copy assignment, like copy construction, must not take over the list of the source; a copy
    // that believed it was in the list would have a false index.
    copy = *list.Items(0);
    EXPECT_EQ(copy.Collection(), nullptr);
    *in = bill("B", 1);
    EXPECT_EQ(in->Collection(), &list); // assignment keeps the list of the target
    // Extract hands ownership to the caller and clears the link to the list, so the item lives on
    // after leaving it.
    std::unique_ptr<TCollectionItemEx> out = list.Extract(0);
    EXPECT_EQ(out->Collection(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecordsTest, WriteToDataSetFillsSameNamedWritableFields)
{
    TMemTable t;
    t.FieldDefs().Add("SYMBOL", TFieldType::String, 20);
    t.FieldDefs().Add("qty", TFieldType::Integer);
    t.FieldDefs().Add("Price", TFieldType::Float);
    t.FieldDefs().Add("dtOpen", TFieldType::DateTime);
    t.FieldDefs().Add("Active", TFieldType::Boolean);
    t.FieldDefs().Add("Side", TFieldType::Boolean);
    // The text is four bytes in GBK, two for each character. A plain cut at 3 would split the
    // second character, so one character of two bytes is kept.
    t.FieldDefs().Add("Note", TFieldType::String, 3);
    t.FieldDefs().Add("TradeNum", TFieldType::Float); // no record field: stays empty

    TBill b = bill("EURUSD", 4);
    b.Price = 1.5;
    b.dtOpen = 45000.5;
    b.Active = true;
    b.Side = TSide::Sell;
    b.Note = QStringLiteral("中文");

    EXPECT_FALSE(b.WriteToDataSet(nullptr));
    EXPECT_FALSE(b.WriteToDataSet(&t)); // closed
    t.Open();
    // Being open is not enough: the data set must be in a state that takes edits, which Append
    // brings about. The refused calls add no row.
    EXPECT_FALSE(b.WriteToDataSet(&t)); // browse state
    EXPECT_EQ(t.RecordCount(), 0);

    t.FindField("Price")->SetReadOnly(true);
    t.Append();
    ASSERT_TRUE(b.WriteToDataSet(&t));
    t.Post();
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FindField("symbol")->AsString(), "EURUSD");
    EXPECT_EQ(t.FindField("QTY")->AsInteger(), 4);
    EXPECT_TRUE(t.FindField("Price")->IsNull()); // read-only fields are skipped
    EXPECT_EQ(t.FindField("dtOpen")->AsDateTime(), 45000.5);
    EXPECT_TRUE(t.FindField("Active")->AsBoolean());
    EXPECT_TRUE(t.FindField("Side")->AsBoolean());
    EXPECT_EQ(t.FindField("Note")->AsString(), QByteArray("\xd6\xd0")); // cut to 3 bytes, whole characters
    EXPECT_TRUE(t.FindField("TradeNum")->IsNull());

    TEmptyRec none;
    // The cast down is valid because b really is a TCollectionDBItem. The call through the base
    // pointer must still find the fields of TBill.
    TCollectionDBItem *asDb = static_cast<TCollectionDBItem *>(static_cast<TCollectionItemEx *>(&b));
    (void)none;
    t.Append();
    EXPECT_TRUE(asDb->WriteToDataSet(&t));
    t.Cancel();
    TCollectionDBItem bare; // publishes no fields
    t.Append();
    EXPECT_FALSE(bare.WriteToDataSet(&t));
}

// Fields found once serve every record of their class; a record of another class finds its own.
TEST_F(RecordsTest, FieldsFoundOnceServeEveryRecordOfTheirClass)
{
    TMemTable t;
    t.FieldDefs().Add("Symbol", TFieldType::String, 10);
    t.FieldDefs().Add("Qty", TFieldType::Integer);
    t.FieldDefs().Add("Price", TFieldType::Float);
    t.Open();
    // The binding ties the fields of TBill to those of t, so the name search need not be repeated
    // for each row. It is made after Open, once the table has its fields.
    const TDataSetBinding binding(&TBill::StaticFields(), &t);
    for (int i = 1; i <= 3; ++i) {
        t.Append();
        ASSERT_TRUE(bill(("S" + QByteArray::number(i)).constData(), i).WriteToDataSet(binding));
        t.Post();
    }
    TOtherBill other; // Qty and Symbol under other names and at other places of its fields
    other.symbol = "O";
    other.QTY = 9;
    other.Price = 2.5;
    t.Append();
    ASSERT_TRUE(other.WriteToDataSet(binding));
    t.Post();
    ASSERT_EQ(t.RecordCount(), 4);
    QByteArrayList symbols;
    QList<int> qtys;
    for (t.First(); !t.Eof(); t.Next()) {
        symbols << t.FindField("Symbol")->AsString();
        qtys << t.FindField("Qty")->AsInteger();
    }
    EXPECT_EQ(symbols, QByteArrayList({"S1", "S2", "S3", "O"}));
    EXPECT_EQ(qtys, QList<int>({1, 2, 3, 9}));
    // The arguments are row and column, both from 0: row 3 is the TOtherBill record and column 2
    // is Price.
    EXPECT_EQ(t.Value(3, 2).toDouble(), 2.5);
}

TEST_F(RecordsTest, SaveToDataSetPostsOneRowPerRecord)
{
    TBills list;
    *list.Add() = bill("A", 1);
    *list.Add() = bill("B", 2);
    TMemTable t;
    t.FieldDefs().Add("Symbol", TFieldType::String, 10);
    t.FieldDefs().Add("Qty", TFieldType::Integer);
    EXPECT_FALSE(list.SaveToDataSet(&t)); // closed: the first write fails
    t.Open();
    ASSERT_TRUE(list.SaveToDataSet(&t));
    // Each row was both appended and posted by the call, so no edit is left pending for the
    // caller.
    EXPECT_EQ(t.State(), TDataSetState::Browse);
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.Value(0, 0).toByteArray(), "A");
    EXPECT_EQ(t.Value(1, 1).toLongLong(), 2);
}

TEST_F(RecordsTest, TheLockIsReentrantAndTheTickHookDoesNothing)
{
    TBills list;
    list.Lock();
    list.Lock();
    // If the lock could not be taken again by the thread that holds it, this call would hang. Two
    // Lock calls need two Unlock calls.
    EXPECT_TRUE(list.ReadFromBuf(nullptr, 0, false, false)); // takes the lock again
    list.Unlock();
    list.Unlock();
    EXPECT_FALSE(list.ReceiveAllTicks);

    TTickRec tick;
    bool changed = true;
    list.ApplyTick(tick, changed);
    // Both starting values are tried, since a hook that set the flag to a constant would pass with
    // one of them.
    EXPECT_TRUE(changed);
    changed = false;
    list.ApplyTick(tick, changed);
    EXPECT_FALSE(changed);
}

// The fields lie without padding: 8 bytes of symbol, four doubles of 8, 4 for Time and 1 for
// Direction, 45 in all. A short symbol is filled up with NUL bytes.
TEST(TickRec, FortyFiveBytesLittleEndian)
{
    const QByteArray bytes = QByteArray::fromHex("4555525553440000" // "EURUSD"
                                                 "000000000000f03f" // Bid 1.0
                                                 "0000000000000040" // Ask 2.0
                                                 "0000000000000840" // High 3.0
                                                 "000000000000e03f" // Low 0.5
                                                 "00ca9a3b"         // Time 1000000000
                                                 "ff");             // Direction -1
    ASSERT_EQ(bytes.size(), TTickRec::Size);
    const TTickRec t = TTickRec::FromBytes(bytes.constData());
    EXPECT_EQ(t.SymbolText(), "EURUSD");
    EXPECT_EQ(t.Bid, 1.0);
    EXPECT_EQ(t.Ask, 2.0);
    EXPECT_EQ(t.High, 3.0);
    EXPECT_EQ(t.Low, 0.5);
    EXPECT_EQ(t.Time, 1000000000);
    EXPECT_EQ(t.Direction, -1);
    EXPECT_EQ(t.ToBytes(), bytes);

    TTickRec full;
    // The two characters beyond the eighth are dropped. SymbolText must stop at eight by itself,
    // because no terminator is there to stop it.
    full.SetSymbol("ABCDEFGHIJ"); // eight characters and no NUL
    EXPECT_EQ(full.SymbolText(), "ABCDEFGH");
}
