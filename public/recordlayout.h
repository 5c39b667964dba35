#pragma once

#include "public/publishedobject.h"

#include <QByteArray>

#include <vector>

// The compiled form of one field table for the binary record encoding (see serializer.h): one
// step per encoded field, in name order, holding the field's operation and where its member
// lives relative to the record. Built once per table on first use and shared by every record of
// the class. A class with a compiled coder of its own (recordcoder.h) is run through that; the
// steps serve the others.
//
//     const TRecordLayout &layout = TRecordLayout::Of(rec);
//     const qsizetype n = layout.EncodedSize(rec);
//     layout.Write(rec, buf);                         // exactly n bytes
//     TRecordLayout::TReadResult r = layout.Read(rec, data, size, pos);
//
// A record publishes its members at a fixed distance from its TPublishedObject part (members of
// a virtual base cannot be published), so one distance per field serves every record that
// shares the table.
class TRecordLayout final
{
public:
    enum class TOp : quint8 {
        Copy1, // integers and floats whose bytes on the wire are their bytes in memory
        Copy2,
        Copy4,
        Copy8,
        Bool,      // 4 bytes: 0 or 1
        Enum,      // 4 bytes: the low byte of the ordinal
        Extended,  // 10 bytes, 80-bit
        Comp,      // 8 bytes, rounded integer
        Currency,  // 8 bytes, value x 10000 rounded
        String,    // int32 byte count, then the bytes
        WideString // int32 count of UTF-16 units, then the units
    };

    struct TStep
    {
        quint32 Offset = 0; // of the member from the record's TPublishedObject part
        TOp Op = TOp::Copy1;
        quint8 Width = 0; // bytes of the member (enumerations: 1, 2 or 4)
        quint8 Bytes = 0; // bytes on the wire (strings: their length field)
    };

    using TReadStatus = TRecordReadStatus;
    using TReadResult = TRecordReadResult;

    // The layout of Obj's class; a class without published fields gets the empty layout.
    static const TRecordLayout &Of(const TPublishedObject &Obj);

    bool IsEmpty() const { return m_steps.empty(); }
    // Bytes the encoding of Obj takes.
    qsizetype EncodedSize(const TPublishedObject &Obj) const;
    // Writes the encoding of Obj at Out (EncodedSize bytes) and returns the end.
    char *Write(const TPublishedObject &Obj, char *Out) const;
    // Decodes one record from Data[Pos..Size) into Obj, Pos advancing over what was read. On a
    // failure the fields before the failing one keep their new values and Pos stands after the
    // last field read whole. A string length greater than Size is a LengthError; a length that
    // runs past the end of the data is a ReadError, as is any other field cut short.
    TReadResult Read(TPublishedObject &Obj, const char *Data, qsizetype Size, qsizetype &Pos) const;

    // Compiled: run the class's compiled coder when it has one (false: always the steps).
    TRecordLayout(const TRecordFields &Fields, const TPublishedObject &Sample, bool Compiled = true);

private:
    TRecordCoder m_coder;
    std::vector<TStep> m_steps;
    std::vector<quint32> m_strings;     // offsets of the 8-bit strings
    std::vector<quint32> m_wideStrings; // offsets of the wide strings
    qsizetype m_fixedBytes = 0;         // everything but the strings' contents
};
