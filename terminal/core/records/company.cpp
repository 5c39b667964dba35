/*
 * Registers the fields of the company record and defines the columns its report offers. The two
 * lists are separate: the first covers the whole record, while the second names a subset with
 * column types and, for text, a length. A member added to the record therefore has to be entered
 * in the first list, and in the second only if reports should have it.
 */
#include "terminal/core/records/company.h"

#include "terminal/core/records/reportfields.h"

// The three dt members are plain doubles in the record, so they are registered as DateTime
// explicitly; with VLM_FIELD nothing here would mark them as dates.
VLM_DEFINE_FIELDS(TCompanyItem, TCollectionDBItem, VLM_FIELD(AccountId), VLM_FIELD(Address), VLM_FIELD(CheckSum),
                  VLM_FIELD(CName), VLM_FIELD(Comm), VLM_FIELD(COMMRATE), VLM_FIELD(CompId), VLM_FIELD(CType),
                  VLM_FIELD(CustIdPrefix), VLM_FIELD_AS(dtLogin, DateTime), VLM_FIELD_AS(dtLogout, DateTime),
                  VLM_FIELD_AS(dtOpen, DateTime), VLM_FIELD(Email), VLM_FIELD(Fax), VLM_FIELD(Grade),
                  VLM_FIELD(HomePage), VLM_FIELD(IPLogin), VLM_FIELD(Linker), VLM_FIELD(Mnmt), VLM_FIELD(Mobile),
                  VLM_FIELD(MrgLimit), VLM_FIELD(MrgLimitRate), VLM_FIELD(MRGRATE), VLM_FIELD(MTMPLRATE),
                  VLM_FIELD(Online), VLM_FIELD(OrderIdPrefix), VLM_FIELD(Password), VLM_FIELD(PCompID),
                  VLM_FIELD(PCustIdPrefix), VLM_FIELD(POrderIdPrefix), VLM_FIELD(PostCode), VLM_FIELD(QtyList),
                  VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3), VLM_FIELD(reserved_4),
                  VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(ShortName), VLM_FIELD(state),
                  VLM_FIELD(TAXRATE), VLM_FIELD(Tel))

void TCompanys::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // Each name matches a registered record field exactly, including the lower-case state.
    // Password is the one entry carrying the extra true; the record's rule is that it reaches no
    // report or export, so keep that mark when editing the list.
    DefineReportFields(FieldDefs,
                       {
                           {"CompId", T::String, 20},
                           {"PCompID", T::String, 20},
                           {"Password", T::String, 50, true},
                           {"Grade", T::Integer},
                           {"CName", T::String, 100},
                           {"ShortName", T::String, 100},
                           {"HomePage", T::String, 100},
                           {"Email", T::String, 100},
                           {"Address", T::String, 100},
                           {"PostCode", T::String, 10},
                           {"Fax", T::String, 50},
                           {"Tel", T::String, 20},
                           {"Linker", T::String, 20},
                           {"Mobile", T::String, 50},
                           {"Comm", T::Float},
                           {"Mnmt", T::Float},
                           {"PCustIdPrefix", T::String, 2},
                           {"POrderIdPrefix", T::String, 2},
                           {"CustIdPrefix", T::String, 2},
                           {"OrderIdPrefix", T::String, 2},
                           {"state", T::Integer},
                       });
}
