// libs: vlm_core
// The per-tick account path: a tick goes through the product list, the open positions, the
// pending orders and the summaries (the tick store's observer order), then the customer's
// figures are rebuilt. 500 open positions; ticks per second.
#include "bench/benchmain.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Book
{
    TProducts Products;
    TCustBills Bills{0};
    TCustBills PendBills{1};
    TCustBillSumms Summs;
    TCustomerItem Customer;
    std::vector<TTickRec> Ticks;

    // Positions spread over `symbols` symbols, both sides, plus 50 pending orders.
    Book(int positions, int symbols)
    {
        for (int s = 0; s < symbols; ++s) {
            TProductItem *p = Products.Add();
            p->Symbol = "SYM" + QByteArray::number(s);
            p->itype = s % 3 == 2 ? 2 : 1;
            p->Digit = 4;
            p->dUnit = 0.0001;
            p->DAmount = 100000;
        }
        Bills.Products = &Products;
        PendBills.Products = &Products;
        Summs.Bills = &Bills;
        Customer.CustId = "C001";
        Customer.Balance = 1000000;
        Customer.PendBillUseMrg = true;
        Customer.Bills = &Bills;
        Customer.PendBills = &PendBills;
        for (int i = 0; i < positions; ++i) {
            TCustBillItem *b = Bills.Add();
            b->BillId = "B" + QByteArray::number(i);
            b->CustId = "C001";
            b->Symbol = "SYM" + QByteArray::number(i % symbols);
            b->itype = i % 2;
            b->Amount = 100000;
            b->Qty = 10;
            b->OpenPrice = 1.1 + (i % 50) * 0.0001;
            b->dUnit = 0.0001;
            b->usedMrg = 1000;
            b->State = 1;
        }
        for (int i = 0; i < 50; ++i) {
            TCustBillItem *b = PendBills.Add();
            b->BillId = "P" + QByteArray::number(i);
            b->CustId = "C001";
            b->Symbol = "SYM" + QByteArray::number(i % symbols);
            b->itype = i % 2;
            b->Amount = 100000;
            b->OpenPrice = 1.05;
            b->usedMrg = 500;
            b->State = 2;
        }
        Summs.Refresh();
        for (int k = 0; k < 64; ++k) {
            TTickRec t;
            t.SetSymbol("SYM" + QByteArray::number(k % symbols));
            t.Bid = 1.1000 + (k % 17) * 0.00013;
            t.Ask = t.Bid + 0.0002;
            Ticks.push_back(t);
        }
    }

    void Tick(const TTickRec &t)
    {
        bool changed = false;
        Products.ApplyTick(t, changed);
        Bills.ApplyTick(t, changed);
        PendBills.ApplyTick(t, changed);
        Summs.ApplyTick(t, changed);
        Customer.RecalcOnTick(t, false);
    }
};

void RunTicks(benchmark::State &state, int symbols)
{
    Book book(500, symbols);
    size_t k = 0;
    for (auto _ : state) {
        book.Tick(book.Ticks[k]);
        k = (k + 1) % book.Ticks.size();
        benchmark::DoNotOptimize(book.Customer.Equity);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The usual book: 500 positions over 20 symbols, so a tick recomputes 25 of them.
void BM_TickAccount500Over20Symbols(benchmark::State &state) { RunTicks(state, 20); }
// Worst case: every position in the tick's symbol.
void BM_TickAccount500OneSymbol(benchmark::State &state) { RunTicks(state, 1); }

} // namespace

BENCHMARK(BM_TickAccount500Over20Symbols);
BENCHMARK(BM_TickAccount500OneSymbol);

VLM_BENCHMARK_MAIN(QCoreApplication)
