#pragma once

#include "public/collectionex.h"
#include "public/symbolindex.h"

#include <QByteArray>

// One company's override of one symbol's settings. The terminal reads CompId, Symbol and
// CanTrade; the rest mirrors the product fields of the same names and is carried.
class TCompParamItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 CanTrade = 0; // 1: the company may trade the symbol
    double Comm = 0;
    double COMMCLOSE = 0;
    QByteArray CompId;
    qint32 FCOMMCAL = 0;
    double PrmBuy = 0;
    qint32 PRMCAL = 0;
    double PrmSell = 0;
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    QByteArray Symbol;
};

// The company symbol settings of the customer's company.
class TCompParams final : public TCollectionOf<TCompParamItem>
{
public:
    // The first entry whose company and symbol both match (without regard to case), under
    // the lock.
    bool Find(const QByteArray &CompId, const QByteArray &Symbol, TCompParamItem *&Item) const;
    // CanTrade = 1 of the first matching entry; True when the company has no entry for the
    // symbol.
    bool IsSymbolAllowed(const QByteArray &CompId, const QByteArray &Symbol) const;

private:
    // The entries by symbol (the loading asks once per product).
    mutable TListSymbolIndex<TCompParams> m_symbols;
};
