#pragma once

#include <QByteArray>
#include <QString>

class TPublishedObject;

// Fills the published fields of an object from one section of an ini file, each field from
// the key of its name (see publishedobject.h for declaring fields):
//
//     integers (64-bit included)    the key's integer value, default 0
//     enumerations, Boolean         the key's Boolean value (integer not 0), default False
//     floats, date-time             the key's number, default 0
//     strings of every kind         the key's text, default empty
//
// A missing key therefore overwrites the field with 0, False or the empty text. Character and
// unencoded fields are left alone.
//
//     TIniSerializer().LoadFromIni(folder + "/CntConfig.ini", &config, "SvrConfig");
//
// Throws Exception "FileName is null", "Section is null" or "obj is null" (checked in that
// order) for an empty file name, an empty section or an object without a field table. Returns
// False, without opening the file, for an object that publishes no fields.
class TIniSerializer final
{
public:
    bool LoadFromIni(const QString &FileName, TPublishedObject *Obj, const QByteArray &Section);
};
