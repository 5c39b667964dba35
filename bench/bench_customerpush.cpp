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
#include "bench/benchaccount.h"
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

class Terminal
{
public:
    Terminal()
    {
        dm = MakeBenchAccount(m_dir, Symbols, Positions, [](int i) { return i % Symbols; });
        TCustomerItem &c = dm->Customer();
        c.FirstName = "Li";
        for (int i = 0; i < Positions; ++i)
            dm->Bills().Items(i)->MTMpl = (i % 7) - 3;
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
