/*
 * Finds a company's own settings for a symbol and answers from them whether the symbol may be
 * traded.
 */
#include "terminal/core/records/compparams.h"

#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

VLM_DEFINE_FIELDS(TCompParamItem, TCollectionDBItem, VLM_FIELD(CanTrade), VLM_FIELD(Comm), VLM_FIELD(COMMCLOSE),
                  VLM_FIELD(CompId), VLM_FIELD(FCOMMCAL), VLM_FIELD(PrmBuy), VLM_FIELD(PRMCAL), VLM_FIELD(PrmSell),
                  VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3), VLM_FIELD(reserved_4),
                  VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(Symbol))

bool TCompParams::Find(const QByteArray &CompId, const QByteArray &Symbol, TCompParamItem *&Item) const
{
    Item = nullptr;
    QMutexLocker locker(&Mutex());
    // The index narrows the walk to entries of this symbol, so only the company is left to
    // compare.
    for (int i = m_symbols.FirstOf(*this, Symbol); i >= 0; i = m_symbols.Next(*this, i)) {
        TCompParamItem *p = Items(i);
        if (SameKeyText(p->CompId, CompId)) {
            Item = p;
            return true;
        }
    }
    return false;
}

bool TCompParams::IsSymbolAllowed(const QByteArray &CompId, const QByteArray &Symbol) const
{
    TCompParamItem *item = nullptr;
    // A missing entry allows the symbol; with an entry, CanTrade 1 allows it and 0 or 2 refuses
    // it.
    return !Find(CompId, Symbol, item) || item->CanTrade == 1;
}
