#pragma once

#include "public/memtable.h"

#include <initializer_list>

// One field of a report data set: name, type and, for text, its largest length in bytes.
// A secret field (a password key) is defined read-only, so the record export can never fill
// it: the column exists in the report, and stays empty in every report and export.
struct TReportField
{
    const char *Name;
    TFieldType Type;
    int Size = 0;
    bool Secret = false;
};

// Clears FieldDefs and adds the fields in order.
void DefineReportFields(TFieldDefs &FieldDefs, std::initializer_list<TReportField> Fields);
