// libs: vlm_charts
// The chart path of the price feed: five chart tabs with five indicators each (MA and EMA over
// the price, MACD, KDJ and MOM in panes of their own) over 1,000 bars, ticks in turn over 200
// symbols of which five are charted. CPU time per tick of the manager's UpdateTick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/benchmain.h"
#include "public/tickrec.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int Symbols = 200;
constexpr int Charted = 5;
constexpr int Bars = 1000;

void PutU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutDouble(QByteArray &b, int at, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

QByteArray Reply(const QByteArray &symbol, quint32 lastBar)
{
    QByteArray r(148, '\0');
    std::memcpy(r.data() + 68, symbol.constData(), static_cast<size_t>(symbol.size()));
    PutU32(r, 80, 1);
    for (int i = 0; i < Bars; ++i) {
        QByteArray b(44, '\0');
        const double p = 1.1 + 0.01 * std::sin(i * 0.05);
        PutU32(b, 0, lastBar - static_cast<quint32>((Bars - 1 - i) * 60));
        PutDouble(b, 4, p);
        PutDouble(b, 12, p - 0.001);
        PutDouble(b, 20, p + 0.001);
        PutDouble(b, 28, p + 0.0002);
        r += b;
    }
    return r;
}

QByteArray SymbolName(int i)
{
    return "S" + QByteArray::number(i);
}

void ChartPath(benchmark::State &state)
{
    QTemporaryDir dir;
    TIndicators defs;
    TIndicator &macd = defs.Add();
    macd.SName = "MACD";
    macd.SProgram = "DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\r\nDEA:EMA(DIFF,9);\r\nMACD:(DIFF-DEA)*2,COLORSTICK;\r\n";
    TIndicator &kdj = defs.Add();
    kdj.SName = "KDJ";
    kdj.SProgram = "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\r\nK:SMA(RSV,3,1);\r\nD:SMA(K,3,1);\r\n";
    TIndicator &ma = defs.Add();
    ma.SName = "MA";
    ma.MainWin = true;
    ma.SProgram = "MA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);\r\nMA20:MA(CLOSE,20);\r\n";
    TIndicator &ema = defs.Add();
    ema.SName = "EMA";
    ema.MainWin = true;
    ema.SProgram = "E12:EMA(CLOSE,12);\r\nE26:EMA(CLOSE,26);\r\n";
    TIndicator &mom = defs.Add();
    mom.SName = "MOM";
    mom.SProgram = "M:CLOSE-REF(CLOSE,10);\r\n";
    defs.SaveToXml(QDir(dir.path()).filePath("Chart.ind"));
    QFile shown(QDir(dir.path()).filePath("chartind.dat"));
    shown.open(QIODevice::WriteOnly);
    // Five indicators: two over the price pane, three in panes of their own.
    shown.write("MACD\r\nKDJ\r\nMA\r\nEMA\r\nMOM\r\n");
    shown.close();

    TZKChartXMng mng(nullptr, dir.path());
    mng.resize(1000, 600);
    mng.show();
    mng.AddEmptyTab();
    const quint32 now = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    for (int i = 0; i < Charted; ++i) {
        mng.OpenChart(SymbolName(i), SymbolName(i), SymbolName(i), 5, 1);
        TChartDataContainer *c = mng.Tab(i)->StockChart->Container();
        const QByteArray reply = Reply(SymbolName(i), now - 60);
        c->ReplyArrived(reply.constData(), static_cast<int>(reply.size()));
    }
    mng.setCurrentIndex(0);
    QApplication::processEvents();

    TTickRec tick;
    tick.Time = static_cast<qint32>(now);
    int n = 0;
    for (auto _ : state) {
        tick.SetSymbol(SymbolName(state.range(0) == 0 ? n % Symbols : 0));
        tick.Bid = 1.1 + 0.0001 * (n % 17);
        tick.Ask = tick.Bid + 0.0002;
        mng.UpdateTick(tick);
        // The baseline: the chart evaluated and redrawn for every tick, as before the frame pace.
        if (state.range(0) == 2)
            mng.Tab(0)->StockChart->Chart->FlushLive();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["panes"] = mng.Tab(0)->StockChart->Chart->TechWindows();
    state.counters["bars"] = mng.Tab(0)->StockChart->Container()->Count();
}
// 0: ticks in turn over the 200 symbols; 1: only ticks of the active chart's symbol, whose live
// bar changes at once while its evaluation and redraw wait for the next frame (no event loop
// runs here: the cost outside the per-frame work; goal at least 50,000 ticks a second); 2: the
// same ticks, each evaluated and redrawn at once (the baseline: the cost of one redraw).
BENCHMARK(ChartPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
