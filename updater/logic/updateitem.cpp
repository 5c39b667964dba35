/*
 * Names all seven data members of an update entry to the field macro.
 */
#include "updater/logic/updateitem.h"

VLM_DEFINE_FIELDS(TUpdateItem, TCollectionItemEx, VLM_FIELD(CheckSum), VLM_FIELD(DesPath), VLM_FIELD(FileName),
                  VLM_FIELD(FileSize), VLM_FIELD(NeedRestart), VLM_FIELD(SourcePath), VLM_FIELD(Version))
