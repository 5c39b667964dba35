#pragma once

#include "public/publishedobject.h"
#include "public/recordlayout.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class TCollectionEx;

// The binary record encoding shared by files and the wire.
//
// A record is the values of its published fields (see publishedobject.h), one after the other
// in the order of the field names, with no header, names, count, terminator or alignment;
// the records of a list follow one another directly. All integers are little-endian:
//
//     8/16/32-bit integers   1/2/4 bytes          64-bit integers      8 bytes
//     enumeration, Boolean   4 bytes (low byte of the ordinal, zero-extended)
//     date-time, double      8 bytes IEEE         single               4 bytes IEEE
//     extended               10 bytes, 80-bit     comp                 8 bytes, rounded integer
//     currency               8 bytes, value x 10000 rounded (halves to even)
//     8-bit string           int32 byte count, then the bytes (GBK as they came)
//     wide string            int32 count of UTF-16 units, then 2 x count bytes
//     short string, char, wide char, unencoded kinds: nothing
//
// Usage: one instance per operation, on one thread; the buffer operations need none.
//
//     qsizetype used = 0;
//     if (!TSerializer::ReadRecord(&rec, buf, len, used)) ...   // decode one record
//     QByteArray bytes = TSerializer::EncodeObject(rec);        // encode one record
//
// Whole records go through the class's compiled coder (recordcoder.h) or, for a class without
// one, the steps of its layout (recordlayout.h); the virtual one-field operations below are
// there for callers that write or read single values.
//
// Decoding never reads past the data it was given: every length is checked against the bytes
// that remain before anything is allocated or copied. Decoding errors throw Exception /
// EReadError inside; ReadObjectFromBuf and LoadCollectionFromStream turn them into False.
class TSerializer
{
public:
    enum class TFloatType { Single, Double, Extended, Comp, Currency };

    TSerializer();
    virtual ~TSerializer();
    Q_DISABLE_COPY_MOVE(TSerializer)

    // One field each. Name is the field's name (the base encoding ignores it); MaxLen is -1
    // (no limit) from the encoder. Reads throw on bad or missing data.
    virtual void WriteOrd(const char *Name, int Width, qint64 Value, int MaxLen);
    virtual void WriteInt64(const char *Name, qint64 Value, int MaxLen);
    virtual void WriteEnum(const char *Name, qint64 Ordinal, int MaxLen);
    virtual void WriteWideString(const char *Name, const QString &Value, int MaxLen);
    virtual void WriteString(const char *Name, const QByteArray &Value, int MaxLen);
    virtual void WriteDateTime(const char *Name, double Value, int MaxLen);
    virtual void WriteFloat(const char *Name, TFloatType Type, long double Value, int MaxLen);
    virtual void ReadOrd(const char *Name, int Width, qint64 &Value, int MaxLen);
    virtual void ReadInt64(const char *Name, qint64 &Value, int MaxLen);
    virtual void ReadEnum(const char *Name, qint64 &Ordinal, int MaxLen);
    virtual void ReadWideString(const char *Name, QString &Value, int MaxLen);
    virtual void ReadString(const char *Name, QByteArray &Value, int MaxLen);
    virtual void ReadDateTime(const char *Name, double &Value, int MaxLen);
    virtual void ReadFloat(const char *Name, TFloatType Type, long double &Value, int MaxLen);

    // Appends the encoding of Obj at the working stream's position (nothing for nullptr or an
    // object without published fields).
    void WriteObject(const TPublishedObject *Obj);
    // Decodes one record at the working stream's position into Obj; throws on bad data, the
    // fields assigned before the failure keeping their new values.
    void ReadObject(TPublishedObject *Obj);

    // The two buffer operations without an encoder object: a record straight out of / into
    // the caller's buffer.
    static bool ReadRecord(TPublishedObject *Obj, const char *Buf, qsizetype Len, qsizetype &Used);
    static bool WriteRecord(const TPublishedObject *Obj, char *Buf, qsizetype MaxLen, qsizetype &Len);

    // Decodes one record from Len bytes at Buf; Used := the bytes it took. False on bad data
    // (Used untouched).
    bool ReadObjectFromBuf(TPublishedObject *Obj, const char *Buf, qsizetype Len, qsizetype &Used);
    // Encodes Obj into Buf when it fits into MaxLen bytes (exactly MaxLen fits); False leaves
    // Buf and Len untouched.
    bool WriteObjectToBuf(const TPublishedObject *Obj, char *Buf, qsizetype MaxLen, qsizetype &Len);

    // Whole lists. LoadCollectionFromFile: False when the file does not exist, otherwise True
    // even when loading stopped at a bad record (then one log line names the file); a file that
    // cannot be opened throws EFileError. LoadCollectionFromStream: appends the records of the
    // whole stream, stops at the first bad record (removing it) and returns False then.
    // SaveCollectionToFile writes a temporary file and renames it over the old one; throws
    // EFileError when that fails, so the previous file survives a failed save.
    bool LoadCollectionFromFile(TCollectionEx *List, const QString &FileName);
    bool LoadCollectionFromStream(TCollectionEx *List, QIODevice *Stream);
    bool SaveCollectionToFile(const TCollectionEx *List, const QString &FileName);

    // Decodes back-to-back records from Data into List (no lock, no clearing); the shared loop
    // of the stream load. Returns False at the first record that fails or takes no bytes.
    bool LoadCollectionFromBytes(TCollectionEx *List, const QByteArray &Data);

    // The working stream.
    const QByteArray &Stream() const { return m_stream; }
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype pos) { m_pos = pos; }
    void SetStream(const QByteArray &data);
    void ClearStream();

    // Conveniences over a fresh encoder.
    static QByteArray EncodeObject(const TPublishedObject &Obj);
    static QByteArray EncodeCollection(const TCollectionEx &List);

private:
    void writeBytes(const void *data, qsizetype n);
    void readBytes(void *data, qsizetype n);
    TRecordLayout::TReadResult readObject(TPublishedObject *Obj);
    qint32 readLength(qint64 unitBytes, int MaxLen);

    QByteArray m_stream;
    qsizetype m_pos = 0;
};

// The encoder of the single-record operations of the record bases.
class TSerializerObj final : public TSerializer
{};

// The encoder of the whole-list operations of the record lists.
class TSerializerCollection final : public TSerializer
{};
