/*
 * Ties the closed-trade record to its named fields and describes the columns of the history
 * report. The two lists are kept by hand and do not match one to one, so a change to the record
 * has to be considered in both.
 */
#include "terminal/core/records/history.h"

#include "terminal/core/records/reportfields.h"

// OPENDT and CLOSEDT are doubles that hold date-times, hence their explicit type; the other
// doubles are listed as they are.
VLM_DEFINE_FIELDS(TCustHistoryItem, TCollectionDBItem, VLM_FIELD(AMOUNT), VLM_FIELD(Checksum), VLM_FIELD(CLOSEBILLID),
                  VLM_FIELD_AS(CLOSEDT, DateTime), VLM_FIELD(CLOSEPRICE), VLM_FIELD(Comm), VLM_FIELD(CommSett),
                  VLM_FIELD(CompId), VLM_FIELD(CUSTID), VLM_FIELD(CustName), VLM_FIELD(DUNIT), VLM_FIELD(FID),
                  VLM_FIELD(ITYPE), VLM_FIELD(LEVERAGE), VLM_FIELD(Limit), VLM_FIELD(MTMPL), VLM_FIELD(Netpl),
                  VLM_FIELD(OPENBILLID), VLM_FIELD_AS(OPENDT, DateTime), VLM_FIELD(OPENPRICE), VLM_FIELD(PIPS),
                  VLM_FIELD(Prms), VLM_FIELD(QTY), VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3),
                  VLM_FIELD(reserved_4), VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(STATE),
                  VLM_FIELD(Stop), VLM_FIELD(SYMBOL), VLM_FIELD(UNITSIZE))

void TCustHistorys::DefineFields(TFieldDefs &FieldDefs)
{
    using T = TFieldType;
    // Checksum, CommSett, CompId, CustName and the reserved fields have no column, while TradeNum
    // is a column without a record member of that name. Amount is an integer column, like the
    // qint32 in the record, whereas the cash movements use a float for theirs. Symbol is 20 wide
    // here and 10 there.
    DefineReportFields(FieldDefs,
                       {
                           {"FId", T::Integer},
                           {"OPENBILLID", T::String, 20},
                           {"CLOSEBILLID", T::String, 20},
                           {"CustId", T::String, 20},
                           {"Symbol", T::String, 20},
                           {"itype", T::Integer},
                           {"Qty", T::Integer},
                           {"dUnit", T::Float},
                           {"UnitSize", T::Integer},
                           {"Amount", T::Integer},
                           {"OpenPrice", T::Float},
                           {"OPENDT", T::DateTime},
                           {"CLOSEPRICE", T::Float},
                           {"CLOSEDT", T::DateTime},
                           {"Stop", T::Float},
                           {"Limit", T::Float},
                           {"pips", T::Integer},
                           {"MTMpl", T::Float},
                           {"Comm", T::Float},
                           {"Prms", T::Float},
                           {"Netpl", T::Float},
                           {"LEVERAGE", T::Integer},
                           {"STATE", T::Integer},
                           {"TradeNum", T::Float},
                       });
}
