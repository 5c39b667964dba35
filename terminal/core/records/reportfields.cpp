/*
 * Turns a literal field list into a data set's column definitions, replacing earlier ones.
 */
#include "terminal/core/records/reportfields.h"

void DefineReportFields(TFieldDefs &FieldDefs, std::initializer_list<TReportField> Fields)
{
    FieldDefs.Clear();
    for (const TReportField &f : Fields)
        FieldDefs.Add(f.Name, f.Type, f.Size, f.Secret);
}
