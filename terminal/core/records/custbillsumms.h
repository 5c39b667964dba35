#pragma once

#include "public/collectionex.h"
#include "public/symbolindex.h"
#include "terminal/core/records/recordkeys.h"

#include <QByteArray>
#include <QHash>

#include <vector>

class TCustBillItem;
class TCustBills;
class TProducts;

// Totals of the open positions of one symbol and side. Rows are neither encoded nor exported.
class TCustBillSummItem final : public TCollectionDBItem
{
public:
    QByteArray Symbol;
    qint32 itype = 0;        // side: 0 sell, 1 buy
    QByteArray CustId;       // of the position that created the row
    qint32 Qty = 0;          // sum of Qty
    qint32 Amount = 0;       // sum of Amount
    double OpenPriceSum = 0; // sum of OpenPrice
    double MTMpl = 0;        // sum of MTMpl
    double ClosePrice = 0;   // ClosePrice of the last matching position in list order
};

// One row per (Symbol, itype) of the open positions; rebuilt after every change of the
// position list and recomputed on every tick of the row's symbol.
class TCustBillSumms final : public TCollectionOf<TCustBillSummItem>
{
public:
    // The open positions the totals are taken from (not owned).
    TCustBills *Bills = nullptr;
    // The product list (not owned), linked by the data module.
    TProducts *Products = nullptr;

    // The first row of that symbol (without regard to case) and side, under the lock.
    bool Find(const QByteArray &Symbol, qint32 itype, TCustBillSummItem *&Row) const;
    // Rebuilds all rows from the positions.
    void Refresh();
    // Recomputes the totals of one row from the positions of that symbol and side.
    void RecalcSumm(const QByteArray &Symbol, qint32 itype);
    // Recomputes the rows of the tick's symbol; Changed tells whether there were any.
    void ApplyTick(const TTickRec &Tick, bool &Changed) override;

private:
    // Totals of one row over the positions of its symbol from the first of them (in list order;
    // -1: none), under the positions' lock.
    void SumRow(TCustBillSummItem &Row, int FirstPosition);
    TListSymbolIndex<TCustBillSumms> m_symbols{TSymbolMisses::Trusted};
};
