#pragma once

#include "bench/benchproducts.h"
#include "bench/pricewalk.h"
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vlmbench {

// The data module of a logged-in account "U100" over a program folder of its own: Symbols
// products (symbolName(0) ...) at 1.0 / 1.00015 and Positions open positions of 1 lot, the symbol
// of position i being symbolName(PositionSymbol(i)). The main-window benchmarks build on it.
inline std::unique_ptr<TAppDM> MakeBenchAccount(const QTemporaryDir &Dir, int Symbols, int Positions,
                                                const std::function<int(int)> &PositionSymbol)
{
    TSoftDistribution d;
    d.SoftName = "Velmora";
    d.TradeHost = d.TradeHostB = "127.0.0.1";
    d.TradePort = 9;
    d.TickPort = 9;
    d.SaveToFile(Dir.filePath("Distribution.dst"));
    QString error;
    std::unique_ptr<TAppDM> dm = TAppDM::Create({Dir.path(), Dir.filePath("user.key")}, error);
    TCustomerItem &c = dm->Customer();
    c.CustId = "U100";
    c.itype = 1;
    c.bCanTrade = 1;
    c.Balance = 100000;
    c.Leverage = 100;
    c.UnitSize = 100000;
    for (int i = 0; i < Symbols; ++i) {
        TProductItem *p = AddProduct(dm->Products(), i);
        p->DSymbol = p->Symbol;
        p->itype = 1;
        p->Bid = 1.0;
        p->Ask = 1.00015;
    }
    for (int i = 0; i < Positions; ++i) {
        TCustBillItem *b = dm->Bills().Add();
        b->BillId = "B" + QByteArray::number(i);
        b->Symbol = symbolName(PositionSymbol(i));
        b->CustId = c.CustId;
        b->itype = i % 2;
        b->stype = "MO";
        b->State = 1;
        b->Qty = 1;
        b->Amount = 100000;
        b->dUnit = 0.00001;
        b->OpenPrice = 1.0;
        b->usedMrg = 1000;
    }
    return dm;
}

} // namespace vlmbench
