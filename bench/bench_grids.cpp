// libs: vlm_windows
// The positions grid and the account grid under a price stream, on the offscreen platform.
//
//   BM_PositionTick    500 open positions on 50 symbols (10 each), one tick of one symbol per
//                      iteration, symbols in turn. Each tick first runs through the real lists
//                      (product list, positions, customer figures; not timed), then the timed part:
//                      TZKOrderGridS::UpdateTick plus TZKAccountInfoGrid::RefreshValues, as the
//                      main window calls them. Arg 0: grids not shown; arg 1: both grids shown,
//                      the event loop run (not timed) every 100 ticks, i.e. every 20 ms of a
//                      5,000 ticks per second stream, so that the gathered repaints happen.
//                      Counters: resets (model resets during the ticks, must be 0).
//   BM_PositionReload  a full reload of the 500 positions (a push of the open positions).
#include "bench/benchmain.h"
#include "bench/benchproducts.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/zkaccountinfogrid.h"
#include "terminal/windows/grids/zkordergrids.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace vlmbench;

namespace {

constexpr int Symbols = 50;
constexpr int PositionsPerSymbol = 10;

// The lists of one account: products, 500 positions, no pending orders, the customer.
struct Account
{
    TProducts products;
    TCustBills bills{0};
    TCustBills pending{1};
    TCustomerItem customer;
    std::vector<double> prices = std::vector<double>(Symbols, 1.2);
    quint64 seed = 12345;

    Account()
    {
        for (int i = 0; i < Symbols; ++i) {
            TProductItem *p = AddProduct(products, i);
            p->itype = 1;
            p->FMarginInit = 1000;
        }
        bills.Products = &products;
        pending.Products = &products;
        for (int k = 0; k < PositionsPerSymbol; ++k)
            for (int i = 0; i < Symbols; ++i) {
                TCustBillItem *b = bills.Add();
                b->BillId = "B" + QByteArray::number(k * Symbols + i);
                b->Symbol = symbolName(i);
                b->itype = k % 2;
                b->stype = "MO";
                b->State = 1;
                b->Amount = 100000 * (k + 1);
                b->Qty = k + 1;
                b->OpenPrice = 1.2;
                b->usedMrg = 1000;
            }
        customer.CustId = "80012345";
        customer.FirstName = "Bench";
        customer.Balance = 100000;
        customer.UnitSize = 100000;
        customer.Bills = &bills;
        customer.PendBills = &pending;
    }

    // The next tick of symbol i through the lists, as the tick store hands it on.
    TTickRec Step(int i)
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        double &price = prices[size_t(i)];
        price = std::max(0.5, price + (int((seed >> 33) % 5) - 2) * 0.00001);
        TTickRec tick;
        tick.SetSymbol(symbolName(i));
        tick.Bid = price;
        tick.Ask = price + 0.0002;
        tick.High = price + 0.01;
        tick.Low = price - 0.01;
        tick.Direction = 1;
        bool changed = false;
        products.ApplyTick(tick, changed);
        bills.ApplyTick(tick, changed);
        pending.ApplyTick(tick, changed);
        customer.RecalcOnTick(tick, false);
        return tick;
    }
};

void BM_PositionTick(benchmark::State &state)
{
    const bool shown = state.range(0) != 0;
    Account account;
    TZKOrderGridS orders;
    orders.ApplyStandardLook();
    orders.SetProducts(&account.products);
    orders.ApplyTitles();
    orders.SetBills(&account.bills);
    TZKAccountInfoGrid info;
    info.ApplyStandardLook();
    info.SetCustomer(&account.customer);
    info.ApplyTitles();
    if (shown) {
        orders.resize(800, 400);
        orders.show();
        info.resize(217, 220);
        info.show();
        QApplication::processEvents();
    }
    int resets = 0;
    QObject::connect(orders.model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    int symbol = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        const TTickRec tick = account.Step(symbol);
        symbol = (symbol + 1) % Symbols;
        const auto start = std::chrono::steady_clock::now();
        orders.UpdateTick(tick);
        info.RefreshValues();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (shown && ++ticks % 100 == 0)
            QApplication::processEvents();
    }
    state.counters["resets"] = resets;
}
BENCHMARK(BM_PositionTick)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PositionReload(benchmark::State &state)
{
    Account account;
    TZKOrderGridS orders;
    orders.ApplyStandardLook();
    orders.SetProducts(&account.products);
    orders.SetBills(&account.bills);
    for (auto _ : state)
        orders.Reload();
}
BENCHMARK(BM_PositionReload)->Unit(benchmark::kMicrosecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
