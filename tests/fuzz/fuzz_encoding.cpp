// libs: vlm_public
// Decoder fuzzing: arbitrary bytes as a buffer of back-to-back records (every field kind), as a
// single record, as a whole-list stream, and as ini text. Nothing may read out of bounds, crash
// or leave a half-decoded record in a list.
#include "public/collectionex.h"
#include "public/inifile.h"
#include "public/serializer.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>

#include <cstdlib>

namespace {

enum class TFuzzEnum : quint16 { A, B };

class TFuzzRec final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    qint8 I8 = 0;
    quint16 U16 = 0;
    qint32 I32 = 0;
    qint64 I64 = 0;
    bool Flag = false;
    TFuzzEnum Kind = TFuzzEnum::A;
    double When = 0;
    float F = 0;
    double D = 0;
    long double E = 0;
    double C = 0;
    double M = 0;
    QByteArray S;
    QString W;
};
VLM_DEFINE_FIELDS(TFuzzRec, TCollectionItemEx, VLM_FIELD(I8), VLM_FIELD(U16), VLM_FIELD(I32), VLM_FIELD(I64),
                  VLM_FIELD(Flag), VLM_FIELD(Kind), VLM_FIELD_AS(When, DateTime), VLM_FIELD(F), VLM_FIELD(D),
                  VLM_FIELD(E), VLM_FIELD_AS(C, Comp), VLM_FIELD_AS(M, Currency), VLM_FIELD(S), VLM_FIELD(W))

class TFuzzList final : public TCollectionOf<TFuzzRec, TCollectionEx>
{};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        TFuzzList list;
        TFuzzRec *a = list.Add();
        a->I32 = -7;
        a->S = "\xD6\xD0\xCE\xC4";
        a->W = QStringLiteral("text");
        a->When = 46000.5;
        TFuzzRec *b = list.Add();
        b->I64 = 1234567890123;
        b->Kind = TFuzzEnum::B;
        b->E = 1.5;
        return std::vector<QByteArray>{
            TSerializer::EncodeCollection(list), a->Encode(),
            "[userConfig]\r\nlastuser=8001\r\nLastNet=$10\r\n[NetSetting]\r\nFirewallPort=0x50\r\n"};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *buf = reinterpret_cast<const char *>(data);
    const qsizetype len = qsizetype(size);

    // A buffer of records: every record kept decoded completely, and re-encoding the list gives
    // exactly as many bytes as were consumed for the variable parts of the layout.
    TFuzzList list;
    list.ReadFromBuf(buf, len, false, false);
    qsizetype total = 0;
    for (int i = 0; i < list.Count(); ++i)
        total += list.Items(i)->Encode().size();
    check(total <= len);

    // One record: Used never exceeds the buffer.
    TFuzzRec one;
    qsizetype used = -1;
    if (one.ReadObjectFromBuf(buf, len, used))
        check(used >= 0 && used <= len && one.Encode().size() == used);

    // The same bytes as a stream.
    QByteArray copy(buf, len);
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    TFuzzList fromStream;
    const bool whole = fromStream.LoadFromStream(&stream);
    check(fromStream.Count() == list.Count() || !whole);

    // Ini text.
    TIniFile ini{QString()};
    ini.SetText(copy);
    for (const QByteArray &section : ini.ReadSections()) {
        for (const QByteArray &key : ini.ReadSection(section)) {
            ini.ReadInteger(section, key, 0);
            ini.ReadFloat(section, key, 0);
        }
    }
    TIniFile again{QString()};
    again.SetText(ini.ToText());
    check(again.ReadSections() == ini.ReadSections());
    return 0;
}
