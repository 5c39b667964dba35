/*
 * Encodes and decodes single values, records and whole collections as little-endian bytes, around
 * one in-memory stream and a position in it. The one-field methods go through writeBytes and
 * readBytes, while whole records pass directly between object and buffer through TRecordLayout. A
 * collection is its records back to back with no count or separator, so loading runs until the
 * data is used up. Decoding reports a status, which ReadObject turns into exceptions and the
 * buffer and collection methods into a bool. Loading, saving and the ToBuf and FromBuf methods
 * replace or clear the held stream.
 */
#include "public/serializer.h"

#include "public/collectionex.h"
#include "public/exception.h"
#include "public/float80.h"
#include "public/log.h"
#include "public/recordcoder.h"
#include "public/recordlayout.h"
#include "public/savefile.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QByteArray lengthError(qint64 length)
{
    return QByteArrayLiteral("Stream read error: Invalid string length \"") + QByteArray::number(length);
}

} // namespace

TSerializer::TSerializer() = default;
TSerializer::~TSerializer() = default;

// Starts reading at the first byte of data; what the stream held before is dropped.
void TSerializer::SetStream(const QByteArray &data)
{
    m_stream = data;
    m_pos = 0;
}

void TSerializer::ClearStream()
{
    m_stream.clear();
    m_pos = 0;
}

// Writes at the position, over what is there, and grows the stream only as needed. With 10 bytes
// held and the position at 8, writing 4 resizes to 12 and replaces bytes 8 to 11.
void TSerializer::writeBytes(const void *data, qsizetype n)
{
    if (m_pos == m_stream.size()) {
        m_stream.append(static_cast<const char *>(data), n);
    } else {
        if (m_pos + n > m_stream.size())
            m_stream.resize(m_pos + n);
        std::memcpy(m_stream.data() + m_pos, data, size_t(n));
    }
    m_pos += n;
}

void TSerializer::readBytes(void *data, qsizetype n)
{
    // Subtracting keeps the test free of overflow for a huge n. It comes before the copy, so a
    // failed read leaves both data and position as they were.
    if (n < 0 || m_pos < 0 || n > m_stream.size() - m_pos)
        throw EReadError();
    std::memcpy(data, m_stream.constData() + m_pos, size_t(n));
    m_pos += n;
}

// ---- one field, writing

void TSerializer::WriteOrd(const char *, int Width, qint64 Value, int)
{
    uchar b[4];
    // Only the low Width bytes are kept: 300 with Width 1 is written as 44, and -1 with Width 2 as
    // FF FF.
    switch (Width) {
    case 1: b[0] = uchar(Value); break;
    case 2: qToLittleEndian(quint16(Value), b); break;
    case 4: qToLittleEndian(quint32(Value), b); break;
    // Any other width writes nothing and does not move the position.
    default: return;
    }
    writeBytes(b, Width);
}

void TSerializer::WriteInt64(const char *, qint64 Value, int)
{
    uchar b[8];
    qToLittleEndian(Value, b);
    writeBytes(b, 8);
}

// Keeps the low byte of the ordinal and pads it with three zero bytes, the same form the record
// layout's Enum step writes.
void TSerializer::WriteEnum(const char *, qint64 Ordinal, int)
{
    uchar b[4];
    qToLittleEndian(quint32(quint8(Ordinal)), b);
    writeBytes(b, 4);
}

// The length counts UTF-16 units, not bytes: "ab" becomes 02 00 00 00 61 00 62 00.
void TSerializer::WriteWideString(const char *, const QString &Value, int)
{
    uchar b[4];
    qToLittleEndian(qint32(Value.size()), b);
    writeBytes(b, 4);
    for (QChar c : Value) {
        uchar u[2];
        qToLittleEndian(c.unicode(), u);
        writeBytes(u, 2);
    }
}

void TSerializer::WriteString(const char *, const QByteArray &Value, int)
{
    uchar b[4];
    qToLittleEndian(qint32(Value.size()), b);
    writeBytes(b, 4);
    writeBytes(Value.constData(), Value.size());
}

// The detour through long double is exact, as it can hold every double.
void TSerializer::WriteDateTime(const char *Name, double Value, int MaxLen)
{
    WriteFloat(Name, TFloatType::Double, Value, MaxLen);
}

void TSerializer::WriteFloat(const char *, TFloatType Type, long double Value, int)
{
    uchar b[Float80::Size];
    switch (Type) {
    case TFloatType::Single: {
        const float f = float(Value);
        // The float's bits are moved into an integer so that the byte order can be set without
        // changing the value.
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        qToLittleEndian(bits, b);
        writeBytes(b, 4);
        break;
    }
    case TFloatType::Double: {
        const double d = double(Value);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        qToLittleEndian(bits, b);
        writeBytes(b, 8);
        break;
    }
    case TFloatType::Extended:
        Float80::Encode(Value, b);
        writeBytes(b, Float80::Size);
        break;
    case TFloatType::Comp:
        qToLittleEndian(vlm_codec::CompUnits(Value), b);
        writeBytes(b, 8);
        break;
    case TFloatType::Currency:
        // Same scaling and rounding as PutCurrency, so a double written here gives the bytes a
        // record would: 1.25 is stored as 12500.
        qToLittleEndian(vlm_codec::CompUnits(Value * 10000.0L), b);
        writeBytes(b, 8);
        break;
    }
}

// ---- one field, reading

void TSerializer::ReadOrd(const char *, int Width, qint64 &Value, int)
{
    // Values come back zero-extended: a byte FF gives 255, not -1, so a caller with a signed
    // member has to narrow the result itself.
    uchar b[4];
    switch (Width) {
    case 1:
        readBytes(b, 1);
        Value = b[0];
        break;
    case 2:
        readBytes(b, 2);
        Value = qFromLittleEndian<quint16>(b);
        break;
    case 4:
        readBytes(b, 4);
        Value = qFromLittleEndian<quint32>(b);
        break;
    // Matches WriteOrd: for other widths nothing is consumed and Value keeps what it had.
    default: break;
    }
}

void TSerializer::ReadInt64(const char *, qint64 &Value, int)
{
    uchar b[8];
    readBytes(b, 8);
    Value = qFromLittleEndian<qint64>(b);
}

void TSerializer::ReadEnum(const char *, qint64 &Ordinal, int)
{
    uchar b[4];
    readBytes(b, 4);
    // The three upper bytes are consumed but ignored, so the result lies between 0 and 255.
    Ordinal = b[0];
}

// Reads a string's length field and checks it before the caller allocates. The position is past
// the four bytes even when a check then throws. A negative length passes and is returned as it is;
// both callers treat it as empty.
qint32 TSerializer::readLength(qint64 unitBytes, int MaxLen)
{
    uchar b[4];
    readBytes(b, 4);
    const qint32 length = qFromLittleEndian<qint32>(b);
    // MaxLen is in units, like the length itself, and a negative MaxLen sets no limit.
    if (MaxLen >= 0 && length > MaxLen)
        throw Exception(lengthError(length));
    // Checked against the whole stream first (the error the format defines), then against what
    // remains by readBytes, before anything is allocated.
    if (qint64(length) * unitBytes > qint64(m_stream.size()))
        throw Exception(lengthError(length));
    // In a 20-byte stream with the position at 4 after the length, 11 wide units (22 bytes) fail
    // the check above, while 9 units (18 bytes) pass it and fail here, as 16 bytes are left.
    if (length > 0 && qint64(length) * unitBytes > qint64(m_stream.size() - m_pos))
        throw EReadError();
    return length;
}

void TSerializer::ReadWideString(const char *, QString &Value, int MaxLen)
{
    const qint32 length = readLength(2, MaxLen);
    if (length <= 0) {
        Value.clear();
        return;
    }
    // The text is built aside and moved into Value last, so Value is untouched if the allocation
    // throws.
    QString s(length, Qt::Uninitialized);
    const uchar *p = reinterpret_cast<const uchar *>(m_stream.constData() + m_pos);
    for (qint32 i = 0; i < length; ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    m_pos += 2 * qsizetype(length);
    Value = std::move(s);
}

void TSerializer::ReadString(const char *, QByteArray &Value, int MaxLen)
{
    const qint32 length = readLength(1, MaxLen);
    if (length <= 0) {
        Value.clear();
        return;
    }
    // This constructor copies the bytes, so Value does not depend on the stream afterwards.
    // readLength has already made sure they are all there.
    Value = QByteArray(m_stream.constData() + m_pos, length);
    m_pos += length;
}

void TSerializer::ReadDateTime(const char *Name, double &Value, int MaxLen)
{
    long double v = 0;
    ReadFloat(Name, TFloatType::Double, v, MaxLen);
    Value = double(v);
}

// Each case reads its bytes before it assigns, so Value is unchanged when the stream ends too
// early.
void TSerializer::ReadFloat(const char *, TFloatType Type, long double &Value, int)
{
    uchar b[Float80::Size];
    switch (Type) {
    case TFloatType::Single: {
        readBytes(b, 4);
        const quint32 bits = qFromLittleEndian<quint32>(b);
        float f;
        std::memcpy(&f, &bits, 4);
        Value = f;
        break;
    }
    case TFloatType::Double: {
        readBytes(b, 8);
        const quint64 bits = qFromLittleEndian<quint64>(b);
        double d;
        std::memcpy(&d, &bits, 8);
        Value = d;
        break;
    }
    case TFloatType::Extended:
        readBytes(b, Float80::Size);
        Value = Float80::Decode(b);
        break;
    case TFloatType::Comp:
        readBytes(b, 8);
        Value = (long double)qFromLittleEndian<qint64>(b);
        break;
    case TFloatType::Currency:
        readBytes(b, 8);
        // Undoes the scaling of WriteFloat: 12500 gives 1.25.
        Value = (long double)qFromLittleEndian<qint64>(b) / 10000.0L;
        break;
    }
}

// ---- records
//
// Whole records go through the layout of their class (recordlayout.h): straight into or out of
// the buffer, without a call per field. The one-field operations above serve callers that
// write or read single values.

void TSerializer::WriteObject(const TPublishedObject *Obj)
{
    if (!Obj)
        return;
    const TRecordLayout &layout = TRecordLayout::Of(*Obj);
    // A class with no encoded fields leaves the stream and the position alone.
    if (layout.IsEmpty())
        return;
    const qsizetype n = layout.EncodedSize(*Obj);
    // Grows the stream but never shortens it, so a record written in the middle replaces just its
    // own n bytes. The space must exist before Write, which does not check it.
    if (m_pos + n > m_stream.size())
        m_stream.resize(m_pos + n);
    layout.Write(*Obj, m_stream.data() + m_pos);
    m_pos += n;
}

TRecordLayout::TReadResult TSerializer::readObject(TPublishedObject *Obj)
{
    if (!Obj)
        return {};
    // m_pos is passed by reference and moves even when the record fails, past what was read before
    // the failure.
    return TRecordLayout::Of(*Obj).Read(*Obj, m_stream.constData(), m_stream.size(), m_pos);
}

// Fields decoded before a failure keep their new values when this throws, so Obj may be partly
// changed.
void TSerializer::ReadObject(TPublishedObject *Obj)
{
    const TRecordLayout::TReadResult r = readObject(Obj);
    if (r.Status == TRecordLayout::TReadStatus::LengthError)
        throw Exception(lengthError(r.Length));
    if (r.Status == TRecordLayout::TReadStatus::ReadError)
        throw EReadError();
}

// Decodes from the caller's buffer without using the held stream. Used is set only on success,
// while Obj may be partly changed after a false.
bool TSerializer::ReadRecord(TPublishedObject *Obj, const char *Buf, qsizetype Len, qsizetype &Used)
{
    // A null Buf is accepted with a length of zero, which suits a record that has no encoded
    // fields.
    if (Len < 0 || (!Buf && Len > 0))
        return false;
    if (!Obj) {
        Used = 0;
        return true;
    }
    qsizetype pos = 0;
    try {
        if (TRecordLayout::Of(*Obj).Read(*Obj, Buf, Len, pos).Status != TRecordLayout::TReadStatus::Ok)
            return false;
    } catch (const std::exception &) {
        return false; // no memory for a string
    }
    Used = pos;
    return true;
}

// Writes nothing unless the whole record fits, and sets Len only on success. A null Obj counts as
// an empty record of length 0.
bool TSerializer::WriteRecord(const TPublishedObject *Obj, char *Buf, qsizetype MaxLen, qsizetype &Len)
{
    if (!Obj) {
        if (MaxLen < 0)
            return false;
        Len = 0;
        return true;
    }
    const TRecordLayout &layout = TRecordLayout::Of(*Obj);
    const qsizetype n = layout.EncodedSize(*Obj);
    // n is not negative, so this refuses a negative MaxLen as well.
    if (n > MaxLen)
        return false;
    // With nothing to write Buf is not touched, so it may then be null.
    if (n > 0)
        layout.Write(*Obj, Buf);
    Len = n;
    return true;
}

// The decoding does not need the held stream; it is cleared all the same, so anything set with
// SetStream is gone afterwards.
bool TSerializer::ReadObjectFromBuf(TPublishedObject *Obj, const char *Buf, qsizetype Len, qsizetype &Used)
{
    ClearStream();
    return ReadRecord(Obj, Buf, Len, Used);
}

bool TSerializer::WriteObjectToBuf(const TPublishedObject *Obj, char *Buf, qsizetype MaxLen, qsizetype &Len)
{
    ClearStream();
    return WriteRecord(Obj, Buf, MaxLen, Len);
}

bool TSerializer::LoadCollectionFromBytes(TCollectionEx *List, const QByteArray &Data)
{
    SetStream(Data);
    while (m_pos < m_stream.size()) {
        const qsizetype before = m_pos;
        // The item has to be in the list first, since decoding fills it in place. List must not be
        // null once Data holds a byte.
        TCollectionItemEx *item = List->Add();
        bool ok = true;
        try {
            ok = readObject(item).Status == TRecordLayout::TReadStatus::Ok;
        } catch (const std::exception &) {
            ok = false;
        }
        // A record that took no bytes would never reach the end: stop as for a bad record.
        if (!ok || m_pos == before) {
            // Takes out only the item that failed; the records loaded before it stay in the list.
            List->Delete(List->IndexOf(item));
            return false;
        }
    }
    return true;
}

bool TSerializer::LoadCollectionFromStream(TCollectionEx *List, QIODevice *Stream)
{
    if (!List || !Stream)
        return false;
    // Loading covers the device from its start, wherever it stood before the call.
    Stream->seek(0);
    ClearStream();
    return LoadCollectionFromBytes(List, Stream->readAll());
}

bool TSerializer::LoadCollectionFromFile(TCollectionEx *List, const QString &FileName)
{
    // A missing file is an ordinary false, whereas one that exists but cannot be opened throws.
    if (!QFile::exists(FileName))
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    ClearStream();
    // The list may already hold items, so the log counts only those added by this call.
    const int before = List ? List->Count() : 0;
    // A bad record ends the loading and is logged, but the result is still true with the earlier
    // records kept. Callers cannot tell a partial load from the return value.
    if (!LoadCollectionFromStream(List, &file)) {
        LogFmt("TSerializer.LoadCollectionFromFile  %s  stopped at a bad record after %d records", FileName,
               (List ? List->Count() : 0) - before);
    }
    return true;
}

bool TSerializer::SaveCollectionToFile(const TCollectionEx *List, const QString &FileName)
{
    ClearStream();
    // A null List leaves the stream empty, so an empty file is saved. All records are encoded in
    // memory before the file is touched.
    if (List) {
        for (int i = 0; i < List->Count(); ++i)
            WriteObject(List->Items(i));
    }
    QString reason;
    if (!SaveFileContents(FileName, m_stream, &reason))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, reason));
    return true;
}

QByteArray TSerializer::EncodeObject(const TPublishedObject &Obj)
{
    const TRecordLayout &layout = TRecordLayout::Of(Obj);
    // The buffer starts uninitialized, so Write has to fill exactly the size that EncodedSize
    // gave.
    QByteArray bytes(layout.EncodedSize(Obj), Qt::Uninitialized);
    layout.Write(Obj, bytes.data());
    return bytes;
}

QByteArray TSerializer::EncodeCollection(const TCollectionEx &List)
{
    // The first pass adds up the sizes so that the second can write into a single allocation. The
    // items must not change in between.
    qsizetype n = 0;
    for (int i = 0; i < List.Count(); ++i) {
        const TCollectionItemEx *item = List.Items(i);
        n += TRecordLayout::Of(*item).EncodedSize(*item);
    }
    QByteArray bytes(n, Qt::Uninitialized);
    char *out = bytes.data();
    for (int i = 0; i < List.Count(); ++i) {
        const TCollectionItemEx *item = List.Items(i);
        // The layout is looked up for each item, as a list may mix classes. Write returns the end
        // of its record, which is where the next one starts.
        out = TRecordLayout::Of(*item).Write(*item, out);
    }
    return bytes;
}
