// libs: vlm_windows vlm_testsupport
// Customer pushes (301) into the main window, on the offscreen platform, with the real data
// module, 5,000 open positions of the account on 500 symbols and every area of the window:
//
//   BM_CustomerPush/0  what a push costs the GUI thread outside the per-frame work: the
//                      record decoded into a copy, taken over, the account figures made again
//                      and the window told; the window shows it with its next frame (no event
//                      is processed inside the timed loop, so every push after the first finds
//                      the showing already waiting). Goal: 5 us per push or less.
//   BM_CustomerPush/1  the baseline in the same run: the same push shown at once, as the window
//                      did with every push before (caption, account grid reload, status line).
//   BM_ShowCustomer    the per-frame work itself: one showing of the latest record.
#include "bench/benchmain.h"
#include "bench/quietsession.h"
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/main/frmexplorer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace vlmbench;

namespace {

constexpr int Symbols = 500;
constexpr int Positions = 5000;

QByteArray symbolName(int i)
{
    return "S" + QByteArray::number(1000 + i);
}

class Terminal
{
public:
    Terminal()
    {
        TSoftDistribution d;
        d.SoftName = "Velmora";
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = 9;
        d.TickPort = 9;
        d.SaveToFile(m_dir.filePath("Distribution.dst"));
        QString error;
        dm = TAppDM::Create({m_dir.path(), m_dir.filePath("user.key")}, error);
        TCustomerItem &c = dm->Customer();
        c.CustId = "U100";
        c.FirstName = "Li";
        c.itype = 1;
        c.bCanTrade = 1;
        c.Balance = 100000;
        c.Leverage = 100;
        c.UnitSize = 100000;
        for (int i = 0; i < Symbols; ++i) {
            TProductItem *p = dm->Products().Add();
            p->Symbol = p->DSymbol = symbolName(i);
            p->sName = "Product " + QByteArray::number(i);
            p->State = 1;
            p->Digit = 5;
            p->dUnit = 0.00001;
            p->itype = 1;
            p->DAmount = 100000;
            p->Bid = 1.0;
            p->Ask = 1.00015;
        }
        for (int i = 0; i < Positions; ++i) {
            TCustBillItem *b = dm->Bills().Add();
            b->BillId = "B" + QByteArray::number(i);
            b->Symbol = symbolName(i % Symbols);
            b->CustId = c.CustId;
            b->itype = i % 2;
            b->stype = "MO";
            b->State = 1;
            b->Qty = 1;
            b->Amount = 100000;
            b->dUnit = 0.00001;
            b->OpenPrice = 1.0;
            b->MTMpl = (i % 7) - 3;
            b->usedMrg = 1000;
        }
        c.Recalc(false);
        TExplorerEnv env = TExplorerEnv::Standard(*dm);
        env.Session = std::make_unique<QuietSession>(*dm);
        window = std::make_unique<TfrmExplorer>(std::move(env));
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();

        // Pushes as the server sends them: the balance moves with every one.
        for (int i = 0; i < 64; ++i) {
            TCustomerItem pushed;
            pushed.Assign(c);
            pushed.Balance = 100000 + i * 1.25;
            pushed.FirstName = "Li" + QByteArray::number(i % 3);
            records.push_back(pushed.Encode());
        }
    }

    ~Terminal()
    {
        window.reset();
        dm.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TAppDM> dm;
    std::unique_ptr<TfrmExplorer> window;
    std::vector<QByteArray> records;
};

void BM_CustomerPush(benchmark::State &state)
{
    Terminal t;
    const bool atOnce = state.range(0) == 1;
    TClientTrading &trading = t.dm->Trading();
    size_t n = 0;
    for (auto _ : state) {
        const QByteArray &r = t.records[n++ % t.records.size()];
        trading.RecvCustomer(r.constData(), int(r.size()), &t.dm->Customer());
        if (atOnce) {
            t.window->ShowCustomer();
            t.window->UpdateStatusText();
        }
    }
    state.SetItemsProcessed(state.iterations());
    QCoreApplication::processEvents();
}
BENCHMARK(BM_CustomerPush)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ShowCustomer(benchmark::State &state)
{
    Terminal t;
    TClientTrading &trading = t.dm->Trading();
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray &r = t.records[n++ % t.records.size()];
        trading.RecvCustomer(r.constData(), int(r.size()), &t.dm->Customer());
        state.ResumeTiming();
        t.window->ShowCustomer();
        t.window->UpdateStatusText();
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ShowCustomer)->Unit(benchmark::kMicrosecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
