/*
 * Builds ticks, products and bills with fixed values in the fields a test does not name. The Add
 * functions put the record into the caller's list and return that same item, so a test can change
 * it afterwards. PriceTick() hands a tick to the product list alone and passes it to no bill list
 * itself.
 */
#pragma once

// Small builders shared by the tests of the broker records.
#include "public/tickrec.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"

#include <QByteArray>

namespace brokertest {

inline TTickRec Tick(const QByteArray &symbol, double bid, double ask)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = ask;
    return t;
}

inline TProductItem *AddProduct(TProducts &products, const QByteArray &symbol, qint32 itype, qint32 digit, double unit)
{
    TProductItem *p = products.Add();
    p->Symbol = symbol;
    p->itype = itype;
    p->Digit = digit;
    p->dUnit = unit;
    p->DAmount = 100000;
    p->State = 1;
    return p;
}

// Feeds a tick through the product list only.
inline void PriceTick(TProducts &products, const QByteArray &symbol, double bid, double ask)
{
    bool changed = false;
    products.ApplyTick(Tick(symbol, bid, ask), changed);
}

inline TCustBillItem *AddBill(TCustBills &bills, const QByteArray &billId, const QByteArray &symbol, qint32 side,
                              qint32 amount, double openPrice, double unit = 0.0001)
{
    TCustBillItem *b = bills.Add();
    b->BillId = billId;
    b->Symbol = symbol;
    b->itype = side;
    b->Amount = amount;
    // Whole lots only: 100000 gives 10, and an amount below 10000 gives 0.
    b->Qty = amount / 10000;
    b->UnitSize = 10000;
    b->OpenPrice = openPrice;
    b->dUnit = unit;
    b->CustId = "C001";
    // Taken from the list, so the same builder serves lists made for different states.
    b->State = bills.RecordState();
    return b;
}

} // namespace brokertest
