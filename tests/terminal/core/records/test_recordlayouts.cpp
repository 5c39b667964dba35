// Wire layouts of the broker records. Each table lists a record's fields with their kinds in
// the order in which they travel (sorted by name with bit 5 of every byte cleared, a shorter
// name before a longer one it begins). The expected bytes are built from the table alone; the
// record is filled through its field names, encoded, compared byte for byte, decoded again and
// compared field by field.
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

enum Kind { I, D, T, S }; // int32, double, date-time, 8-bit string

struct Field
{
    // Must match the published name letter for letter, because the test compares the spelling
    // after the lookup has succeeded.
    const char *Name;
    // T and D produce the same bytes in ExpectedBytes, so only the comparison of kinds in the test
    // can tell a date-time from a plain double.
    Kind K;
};

// Six consecutive fields shared by several records. Their common prefix sorts as one block, since
// clearing bit 5 turns the digits '1' to '6' into 0x11 to 0x16 and keeps their order. The last
// element carries no comma, so each use must be followed by one.
#define RESERVED                                                                                                       \
    {"reserved_1", I}, {"reserved_2", I}, {"reserved_3", S}, {"reserved_4", S}, {"reserved_5", D},                     \
    {                                                                                                                  \
        "reserved_6", D                                                                                                \
    }

// The smallest table, easy to trace. ParamId at position 0 is empty and gives 4 zero bytes,
// ParamValue at 1 is "ParamValue-1" and gives 4 + 12 bytes, and State at 2 is 3002 and gives ba 0b
// 00 00, 24 bytes together.
const std::vector<Field> SysParamFields = {{"ParamId", S}, {"ParamValue", S}, {"State", I}};

// Clearing bit 5 makes the order blind to letter case, so "bCanClose" stands between "Ask" and
// "Bid"; plain byte order would put it after every name that starts with a capital. A new entry
// must go to its sorted place, because the position also selects the test value.
const std::vector<Field> ProductFields = {
    {"Ask", D},       {"bCanClose", I}, {"bCanOpen", I},   {"Bid", D},           {"CanTrade", I}, {"Comm", D},
    {"COMMCLOSE", D}, {"Currency", S},  {"CurrImgIdx", I}, {"CurrRefSymbol", S}, {"DAmount", I},  {"DesCurency", S},
    {"DesImgIdx", I}, {"Digit", I},     {"DSymbol", S},    {"dUnit", D},         {"FCOMMCAL", I}, {"FMarginInit", D},
    {"FMrgCal", I},   {"FMrgRate", D},  {"FPipValue", D},  {"FProfitCal", I},    {"HangPips", I}, {"itype", I},
    {"LimitPips", I}, {"MRate", D},     {"Pips", I},       {"PrmBuy", D},        {"PRMCAL", I},   {"PrmSell", D},
    {"Rate", D},      {"RefSymbol", S}, RESERVED,          {"Seq", I},           {"sName", S},    {"State", I},
    {"StopPips", I},  {"Symbol", S}};

// "Comm" precedes "COMMCLOSE" because it is the shorter name that the other begins with.
const std::vector<Field> CompParamFields = {{"CanTrade", I}, {"Comm", D},   {"COMMCLOSE", D}, {"CompId", S},
                                            {"FCOMMCAL", I}, {"PrmBuy", D}, {"PRMCAL", I},    {"PrmSell", D},
                                            RESERVED,        {"Symbol", S}};

// "ReOpenDt" falls between "RefBillId" and the reserved block, as F, O and S decide at the third
// letter.
const std::vector<Field> BillFields = {
    {"AlertAlias", S}, {"AlertEmail", S}, {"Amount", I},   {"BillId", S},  {"Checksum", S}, {"CloseAmount", I},
    {"ClosePrice", D}, {"CloseQty", I},   {"Comm", D},     {"CompId", S},  {"CustId", S},   {"CustName", S},
    {"dtOpen", T},     {"dUnit", D},      {"FId", I},      {"itype", I},   {"Leverage", I}, {"Limit", D},
    {"MTMpl", D},      {"OpenPrice", D},  {"pips", I},     {"Price", D},   {"Prms", D},     {"Qty", I},
    {"RefBillId", S},  {"ReOpenDt", T},   RESERVED,        {"State", I},   {"Stop", D},     {"StopMPips", I},
    {"stype", S},      {"Symbol", S},     {"UnitSize", I}, {"usedMrg", D}, {"validDt", T}};

// Each "...Scale" field directly follows the field whose name it extends, as "Mnmt" and
// "MnmtScale" do, by the rule that the shorter name goes first.
const std::vector<Field> CustomerFields = {
    {"Address", S},    {"Amount", I},       {"Area", S},      {"Balance", D},     {"BankCode", S},
    {"BankName", S},   {"bCanFund", I},     {"bCanTrade", I}, {"bOnline", I},     {"Checksum", S},
    {"Comm", D},       {"CommScale", D},    {"CompId", S},    {"Currency", S},    {"CustId", S},
    {"DefaultQty", I}, {"dtLogin", T},      {"dtLogout", T},  {"dtOpen", T},      {"Email", S},
    {"Equity", D},     {"Fax", S},          {"FirstName", S}, {"iCustId", I},     {"IDCard", S},
    {"IPLogin", S},    {"itype", I},        {"LastName", S},  {"Leverage", I},    {"MC", D},
    {"MinMC", D},      {"Mnmt", D},         {"MnmtScale", D}, {"Mobile", S},      {"MTMpl", D},
    {"Netpl", D},      {"OpenTrades", I},   {"password", S},  {"Prms", D},        {"Qty", I},
    RESERVED,          {"Sale", S},         {"State", I},     {"Tel", S},         {"UnitSize", I},
    {"usblMrg", D},    {"usblMrgScale", D}, {"usedMrg", D},   {"usedMrgScale", D}};

// Spelling belongs to the record: "CheckSum", "Password" and "state" here are "Checksum",
// "password" and "State" in CustomerFields, and the test rejects one in place of the other.
const std::vector<Field> CompanyFields = {
    {"AccountId", S},     {"Address", S},      {"CheckSum", S}, {"CName", S},         {"Comm", D},
    {"COMMRATE", D},      {"CompId", S},       {"CType", I},    {"CustIdPrefix", S},  {"dtLogin", T},
    {"dtLogout", T},      {"dtOpen", T},       {"Email", S},    {"Fax", S},           {"Grade", I},
    {"HomePage", S},      {"IPLogin", S},      {"Linker", S},   {"Mnmt", D},          {"Mobile", S},
    {"MrgLimit", D},      {"MrgLimitRate", D}, {"MRGRATE", D},  {"MTMPLRATE", D},     {"Online", I},
    {"OrderIdPrefix", S}, {"Password", S},     {"PCompID", S},  {"PCustIdPrefix", S}, {"POrderIdPrefix", S},
    {"PostCode", S},      {"QtyList", S},      RESERVED,        {"ShortName", S},     {"state", I},
    {"TAXRATE", D},       {"Tel", S}};

const std::vector<Field> HistoryFields = {
    {"AMOUNT", I},   {"Checksum", S},  {"CLOSEBILLID", S}, {"CLOSEDT", T},  {"CLOSEPRICE", D}, {"Comm", D},
    {"CommSett", I}, {"CompId", S},    {"CUSTID", S},      {"CustName", S}, {"DUNIT", D},      {"FID", I},
    {"ITYPE", I},    {"LEVERAGE", I},  {"Limit", D},       {"MTMPL", D},    {"Netpl", D},      {"OPENBILLID", S},
    {"OPENDT", T},   {"OPENPRICE", D}, {"PIPS", I},        {"Prms", D},     {"QTY", I},        RESERVED,
    {"STATE", I},    {"Stop", D},      {"SYMBOL", S},      {"UNITSIZE", I}};

// "CustId" and "CustiType" share five letters once case is ignored, so D against T puts "CustId"
// first.
const std::vector<Field> BillQueryFields = {{"BillState", I}, {"CompId", S},  {"CustId", S},  {"CustiType", I},
                                            {"dtEnd", T},     {"dtStart", T}, {"subCust", I}, {"Symbol", S}};

const std::vector<Field> FundQueryFields = {{"CompId", S},  {"CustId", S},   {"CustiType", I}, {"dtEnd", T},
                                            {"dtStart", T}, {"ProState", I}, {"stype", S},     {"SubCust", I}};

// A kind cannot be carried over from another record by name: AMOUNT is a double here but an int32
// in HistoryFields, which changes its size from 8 bytes to 4 and shifts everything behind it.
const std::vector<Field> FundFields = {
    {"ACTIVE", I},     {"AMOUNT", D}, {"AUTODO", I}, {"BEFAMOUNT", D}, {"BILLID", S}, {"BILLTYPE", S},
    {"CLOSEPRICE", D}, {"CompId", S}, {"CUSTID", S}, {"CustName", S},  {"DES", S},    {"DTCLOSE", T},
    {"DTLOG", T},      {"DTOPEN", T}, {"FID", I},    {"FUNDTYPE", S},  {"ITYPE", I},  {"LASTAMOUNT", D},
    {"OPENPRICE", D},  {"QTY", I},    {"STYPE", S},  {"SYMBOL", S}};

// An underscore is 0x5F and has bit 5 clear already, so it keeps its value and sorts after the
// letters. "Balance" still comes before "Balance_End", being its beginning.
const std::vector<Field> FundSummFields = {
    {"Amount_AD", D},     {"Amount_CF", D}, {"Amount_DP", D}, {"Amount_DV", D},   {"Amount_FC", D},
    {"Amount_PF", D},     {"Amount_PL", D}, {"Amount_WH", D}, {"Balance", D},     {"Balance_End", D},
    {"Balance_Start", D}, {"compid", S},    {"CompName", S},  {"CustId", S},      {"custname", S},
    {"dtEnd", T},         {"dtStart", T},   {"Equity", D},    {"HBillAmount", I}, {"HBillNum", D},
    {"HBillQty", I},      {"iCustId", I},   {"MTMpl", D},     {"Sale", S},        {"usedMrg", D}};

// "dt" leads "dtEnd" and "dtStart" as their common beginning. MailWithDateAndEmptyStrings spells
// out the same order by hand.
const std::vector<Field> MailFields = {{"content", S}, {"cType", I}, {"dt", T},       {"dtEnd", T},  {"dtStart", T},
                                       {"FId", I},     {"itype", I}, {"mailfrom", S}, {"mailto", S}, {"remark", S},
                                       {"sendok", I},  {"state", I}, {"subject", S}};

#undef RESERVED

// Distinct values per position, negative ones and empty strings among them, GBK bytes in one.
qint32 IntValue(int k)
{
    // Position 0 gives 1000, 1 gives -2001, 2 gives 3002 and 4 gives -5004. The magnitudes grow
    // with k, so two exchanged integer fields change the bytes, and none is zero, so a field left
    // at zero is noticed.
    return (k % 3 == 1 ? -1 : 1) * (1000 * (k + 1) + k);
}
// Serves doubles and date-times alike, since both travel as the same 8 bytes.
double FloatValue(int k)
{
    // Gives 1.625, 3.125 and -4.625 for positions 0 to 2. All results are multiples of 1/8, which
    // a double holds exactly, so the test can compare them with plain equality.
    return (k % 4 == 2 ? -1 : 1) * ((k + 1) * 1.5 + 0.125);
}
// The field's own name goes into the text, so that a failed comparison shows which field the value
// was meant for.
QByteArray TextValue(const Field &f, int k)
{
    // Tested first, so position 10, which also meets the next condition, stays empty. An empty
    // string must still put its zero length on the wire.
    if (k % 5 == 0)
        return {};
    // At position 3 the length counts 4 bytes more than the name. Any conversion of the text to
    // another character set on the way would alter the bytes or their number.
    if (k % 7 == 3)
        return QByteArray("\xD6\xD0\xCE\xC4") + f.Name; // GBK bytes kept as they are
    return QByteArray(f.Name) + "-" + QByteArray::number(k);
}

// Walks the table in its order and appends each value without padding, names or separators. It
// uses nothing of the record classes, so a mistake in their encoder cannot repeat itself in the
// expectation.
QByteArray ExpectedBytes(const std::vector<Field> &fields)
{
    QByteArray out;
    // Used for integer values and for string lengths. The little-endian conversion makes the bytes
    // the same on any host.
    auto putInt = [&out](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    for (int k = 0; k < int(fields.size()); ++k) {
        const Field &f = fields[size_t(k)];
        switch (f.K) {
        case I: putInt(IntValue(k)); break;
        case D:
        case T: {
            const double v = FloatValue(k);
            quint64 bits = 0;
            // Copies the bit pattern of the double into an integer of the same size, because the
            // byte order has to be fixed on the raw bits and a numeric conversion would drop the
            // fraction.
            std::memcpy(&bits, &v, 8);
            char b[8];
            qToLittleEndian(bits, b);
            out.append(b, 8);
            break;
        }
        case S: {
            const QByteArray s = TextValue(f, k);
            // The length counts bytes, not characters, and no terminating zero follows the text.
            putInt(qint32(s.size()));
            out.append(s);
            break;
        }
        }
    }
    return out;
}

// Translates the table's short kinds into the code's own, so that the kind a record publishes can
// be compared and not only its bytes.
TFieldKind CodeKind(Kind k)
{
    switch (k) {
    case I: return TFieldKind::Int32;
    case D: return TFieldKind::Double;
    case T: return TFieldKind::DateTime;
    case S: return TFieldKind::String;
    }
    // Reached only by a value outside the four enumerators, as the switch returns for each of
    // them.
    return TFieldKind::Unencoded;
}

// One test case: a record class, reached through its common base, together with the table it has
// to match.
struct Layout
{
    // Becomes the last part of the test's name, so it must be unique in the list and consist of
    // letters, digits and underscores.
    const char *Record;
    // Not owned; it points at one of the tables above, which live until the program ends.
    const std::vector<Field> *Fields;
    // Returns a new record on each call. The test needs three independent ones: to fill, to decode
    // into and to fail on.
    std::function<std::unique_ptr<TCollectionItemEx>()> Make;
};

// Hides the concrete class behind a factory of one common type, so that all records fit into the
// same Layout. R must derive from TCollectionItemEx and be default constructible.
template <class R> std::function<std::unique_ptr<TCollectionItemEx>()> Maker()
{
    return [] { return std::make_unique<R>(); };
}

class RecordLayout : public ::testing::TestWithParam<Layout>
{};

// Checks the published fields first, then encoding, then decoding. Decoding starts from the bytes
// built from the table and not from the record's own output, so errors that cancel out between
// Encode and Decode still show.
TEST_P(RecordLayout, EncodesAndDecodesTheFieldListByteForByte)
{
    const Layout &layout = GetParam();
    const std::vector<Field> &spec = *layout.Fields;
    std::unique_ptr<TCollectionItemEx> rec = layout.Make();
    const TRecordFields *fields = rec->Fields();
    // Fatal, since everything below goes through this pointer.
    ASSERT_NE(fields, nullptr);
    // The loop below only finds fields that are missing from the record; the count catches those
    // the record has in addition.
    EXPECT_EQ(fields->Count(), int(spec.size())) << "published fields beyond the list";

    for (int k = 0; k < int(spec.size()); ++k) {
        const Field &f = spec[size_t(k)];
        const TRecordField *rf = fields->Find(f.Name);
        ASSERT_NE(rf, nullptr) << f.Name;
        // Find may accept a name in other letter case, so the exact spelling is compared
        // separately.
        EXPECT_STREQ(rf->Name, f.Name) << "name spelled differently";
        EXPECT_EQ(rf->Kind, CodeKind(f.K)) << f.Name;
        switch (f.K) {
        case I: rf->SetOrdinal(*rec, IntValue(k)); break;
        case D:
        case T: rf->SetFloat(*rec, FloatValue(k)); break;
        case S: rf->SetText(*rec, TextValue(f, k)); break;
        }
    }

    const QByteArray expected = ExpectedBytes(spec);
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(rec->Encode().toHex(), expected.toHex());

    std::unique_ptr<TCollectionItemEx> back = layout.Make();
    qsizetype used = 0;
    // Stops here on failure, as the values of a half-decoded record would only add misleading
    // errors.
    ASSERT_TRUE(back->Decode(expected, &used));
    // Decode must report the whole length as consumed, neither leaving bytes over nor counting too
    // many.
    EXPECT_EQ(used, expected.size());
    for (int k = 0; k < int(spec.size()); ++k) {
        const Field &f = spec[size_t(k)];
        // Needs no null check, because the first loop has already ended the test for any name not
        // found. The field descriptions come from the first record and are applied to the second
        // one of the same class.
        const TRecordField *rf = fields->Find(f.Name);
        switch (f.K) {
        case I: EXPECT_EQ(rf->Ordinal(*back), IntValue(k)) << f.Name; break;
        case D:
        case T: EXPECT_EQ(double(rf->Float(*back)), FloatValue(k)) << f.Name; break;
        case S: EXPECT_EQ(rf->Text(*back), TextValue(f, k)) << f.Name; break;
        }
    }
    // Encoding the decoded record again must restore the input, which shows that nothing was lost
    // or altered while reading.
    EXPECT_EQ(back->Encode(), expected);

    // One byte short fails to decode.
    std::unique_ptr<TCollectionItemEx> cut = layout.Make();
    // The cut falls into the last field, whose kind differs between records: an integer in
    // TSYSParamItem, a string in TProductItem, a double in TCustomerItem. Decode must refuse in
    // each case instead of filling up the missing byte.
    EXPECT_FALSE(cut->Decode(expected.left(expected.size() - 1)));
}

// A record is covered only if it is listed here with its table; the table alone runs no test.
INSTANTIATE_TEST_SUITE_P(BrokerRecords, RecordLayout,
                         ::testing::Values(Layout{"TSYSParamItem", &SysParamFields, Maker<TSYSParamItem>()},
                                           Layout{"TProductItem", &ProductFields, Maker<TProductItem>()},
                                           Layout{"TCompParamItem", &CompParamFields, Maker<TCompParamItem>()},
                                           Layout{"TCustBillItem", &BillFields, Maker<TCustBillItem>()},
                                           Layout{"TCustomerItem", &CustomerFields, Maker<TCustomerItem>()},
                                           Layout{"TCompanyItem", &CompanyFields, Maker<TCompanyItem>()},
                                           Layout{"TCustHistoryItem", &HistoryFields, Maker<TCustHistoryItem>()},
                                           Layout{"TCustBill_Query", &BillQueryFields, Maker<TCustBill_Query>()},
                                           Layout{"TCustFund_Query", &FundQueryFields, Maker<TCustFund_Query>()},
                                           Layout{"TCustFundItem", &FundFields, Maker<TCustFundItem>()},
                                           Layout{"TCustFundSummItem", &FundSummFields, Maker<TCustFundSummItem>()},
                                           Layout{"TMailItem", &MailFields, Maker<TMailItem>()}),
                         [](const ::testing::TestParamInfo<Layout> &param) { return std::string(param.param.Record); });

// One vector written out in full, so that the table-driven builder above is itself checked.
TEST(RecordLayoutHandWritten, ServerParameter)
{
    // The length 0e is 14, the number of letters in the ParamId value. The bytes follow the sorted
    // field names, whatever the order of these assignments.
    TSYSParamItem p;
    p.ParamId = "PendBillUseMrg";
    p.ParamValue = "1";
    p.State = 1;
    const QByteArray expected = QByteArray::fromHex("0e000000"
                                                    "50656e6442696c6c5573654d7267" // PendBillUseMrg
                                                    "01000000"
                                                    "31"
                                                    "01000000");
    EXPECT_EQ(p.Encode().toHex(), expected.toHex());
}

TEST(RecordLayoutHandWritten, MailWithDateAndEmptyStrings)
{
    // Only four fields are set. The others must start out as zero or empty and still take their
    // full place: 4 bytes for an integer or an empty string, 8 for a date, which makes 66 bytes in
    // total.
    TMailItem m;
    m.subject = "Hi";
    m.dt = 1.0; // 31 December 1899
    m.FId = 7;
    // Two's complement, so -1 becomes four ff bytes.
    m.state = -1;
    const QByteArray expected = QByteArray::fromHex("00000000"         // content
                                                    "00000000"         // cType
                                                    "000000000000f03f" // dt
                                                    "0000000000000000" // dtEnd
                                                    "0000000000000000" // dtStart
                                                    "07000000"         // FId
                                                    "00000000"         // itype
                                                    "00000000"         // mailfrom
                                                    "00000000"         // mailto
                                                    "00000000"         // remark
                                                    "00000000"         // sendok
                                                    "ffffffff"         // state
                                                    "020000004869");   // subject
    EXPECT_EQ(m.Encode().toHex(), expected.toHex());
}

TEST(RecordLayoutHandWritten, SummaryRowsAreNotEncoded)
{
    // Values are set first, so that the empty result cannot be put down to a blank row.
    // TCustFundSummItem, by contrast, does have a wire layout and is tested above.
    TCustBillSummItem row;
    row.Symbol = "EURUSD";
    row.Qty = 5;
    EXPECT_TRUE(row.Encode().isEmpty());
}

} // namespace
