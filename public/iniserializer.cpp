/*
 * Copies one ini section into an object's published fields. The argument checks throw before the
 * file is touched; then the object's field table drives a single pass in which the kind of a field
 * picks both the TIniFile reader and the setter. True says that the pass ran, not that a key was
 * found.
 */
#include "public/iniserializer.h"

#include "public/exception.h"
#include "public/inifile.h"
#include "public/publishedobject.h"

bool TIniSerializer::LoadFromIni(const QString &FileName, TPublishedObject *Obj, const QByteArray &Section)
{
    if (FileName.isEmpty())
        throw Exception(QByteArrayLiteral("FileName is null"));
    if (Section.isEmpty())
        throw Exception(QByteArrayLiteral("Section is null"));
    const TRecordFields *fields = Obj ? Obj->Fields() : nullptr;
    if (!fields)
        throw Exception(QByteArrayLiteral("obj is null"));
    if (fields->IsEmpty())
        return false;

    const TIniFile ini(FileName);
    for (const TRecordField &f : *fields) {
        // Tested ahead of IsInteger so that 64-bit kinds go through ReadInt64; ReadInteger returns
        // an int.
        if (f.Kind == TFieldKind::Int64 || f.Kind == TFieldKind::UInt64)
            f.SetOrdinal(*Obj, ini.ReadInt64(Section, f.Name, 0));
        else if (f.IsInteger())
            f.SetOrdinal(*Obj, ini.ReadInteger(Section, f.Name, 0));
        else if (f.Kind == TFieldKind::Enum || f.Kind == TFieldKind::Bool)
            f.SetOrdinal(*Obj, ini.ReadBool(Section, f.Name, false) ? 1 : 0);
        else if (f.IsFloat())
            f.SetFloat(*Obj, ini.ReadFloat(Section, f.Name, 0));
        else if (f.IsString())
            f.SetText(*Obj, ini.ReadString(Section, f.Name, QByteArray()));
    }
    return true;
}
