#include "terminal/core/records/compparams.h"

#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

VLM_DEFINE_FIELDS(TCompParamItem, TCollectionDBItem,
    VLM_FIELD(CanTrade),
    VLM_FIELD(Comm),
    VLM_FIELD(COMMCLOSE),
    VLM_FIELD(CompId),
    VLM_FIELD(FCOMMCAL),
    VLM_FIELD(PrmBuy),
    VLM_FIELD(PRMCAL),
    VLM_FIELD(PrmSell),
    VLM_FIELD(reserved_1),
    VLM_FIELD(reserved_2),
    VLM_FIELD(reserved_3),
    VLM_FIELD(reserved_4),
    VLM_FIELD(reserved_5),
    VLM_FIELD(reserved_6),
    VLM_FIELD(Symbol))

bool TCompParams::Find(const QByteArray &CompId, const QByteArray &Symbol, TCompParamItem *&Item) const
{
    Item = nullptr;
    QMutexLocker locker(&Mutex());
    EnsureIndex();
    for (int i = m_index.First(Symbol); i >= 0; i = m_index.Next(i)) {
        TCompParamItem *p = Items(i);
        if (!m_index.Current(i, p->Symbol)) {
            // An entry renamed in place since the index was built: the plain scan answers.
            m_index.Invalidate();
            for (int k = 0; k < Count(); ++k) {
                TCompParamItem *q = Items(k);
                if (SameKeyText(q->Symbol, Symbol) && SameKeyText(q->CompId, CompId)) {
                    Item = q;
                    return true;
                }
            }
            return false;
        }
        if (SameKeyText(p->CompId, CompId)) {
            Item = p;
            return true;
        }
    }
    return false;
}

void TCompParams::EnsureIndex() const
{
    if (!m_index.NeedsRebuild() && m_indexGeneration == Generation() && m_index.Size() == Count())
        return;
    m_index.Rebuild(Count(), [this](int i) -> const QByteArray & { return Items(i)->Symbol; });
    m_index.Rebuilt();
    m_indexGeneration = Generation();
}

bool TCompParams::IsSymbolAllowed(const QByteArray &CompId, const QByteArray &Symbol) const
{
    TCompParamItem *item = nullptr;
    return !Find(CompId, Symbol, item) || item->CanTrade == 1;
}
