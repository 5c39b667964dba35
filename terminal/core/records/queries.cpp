/*
 * Gives the two request records their named fields, so that the search terms of a position,
 * history or fund query are described the same way as list records.
 */
#include "terminal/core/records/queries.h"

VLM_DEFINE_FIELDS(TCustBill_Query, TCollectionDBItem, VLM_FIELD(BillState), VLM_FIELD(CompId), VLM_FIELD(CustId),
                  VLM_FIELD(CustiType), VLM_FIELD_AS(dtEnd, DateTime), VLM_FIELD_AS(dtStart, DateTime),
                  VLM_FIELD(subCust), VLM_FIELD(Symbol))

VLM_DEFINE_FIELDS(TCustFund_Query, TCollectionDBItem, VLM_FIELD(CompId), VLM_FIELD(CustId), VLM_FIELD(CustiType),
                  VLM_FIELD_AS(dtEnd, DateTime), VLM_FIELD_AS(dtStart, DateTime), VLM_FIELD(ProState), VLM_FIELD(stype),
                  VLM_FIELD(SubCust))
