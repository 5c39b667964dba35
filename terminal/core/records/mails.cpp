/*
 * Gives the broadcast message record its named fields, with the message time and both ends of its
 * display period marked as date-times.
 */
#include "terminal/core/records/mails.h"

VLM_DEFINE_FIELDS(TMailItem, TCollectionDBItem, VLM_FIELD(content), VLM_FIELD(cType), VLM_FIELD_AS(dt, DateTime),
                  VLM_FIELD_AS(dtEnd, DateTime), VLM_FIELD_AS(dtStart, DateTime), VLM_FIELD(FId), VLM_FIELD(itype),
                  VLM_FIELD(mailfrom), VLM_FIELD(mailto), VLM_FIELD(remark), VLM_FIELD(sendok), VLM_FIELD(state),
                  VLM_FIELD(subject))
