// libs: vlm_windows vlm_demobroker vlm_testsupport
// The customer report as a user waits for it, for 10,000 closed trades at the demo broker on
// loopback: from the report request that the menu entry makes (after the range dialog) to the
// preview's first page on screen. It includes both requests over the wire (summary and
// history), decoding, the data sets, the layout and the first paint, through the program's own
// path (the data module's report handler and the report runner). The broker runs in a thread of
// its own, so the figures are the terminal's: wall time per report, and "cpu_ms", the CPU time of
// the terminal's thread (one core). "cold_ms" is the first report of the session (fonts, glyph
// caches and the template read for the first time); the timed runs after it are warm.
//
// The baseline, in the same run and session: the same two requests through the same session,
// then the same 10,000 trades in the statement's columns laid out by plain Qt (a QTextDocument
// table, paginated to the same A4 page and margins, its header row repeated on every page) and
// its first page painted in a plain window of the preview's size ("plain_cpu_ms", "plain_ms",
// "plain_pages"). The two are run in turn, the report first.
#include "bench/benchmain.h"
#include "public/tools.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/reports/accountreportrunner.h"
#include "terminal/windows/reports/frmreportpreview.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokeroptions.h"
#include "tools/demo-broker/demobroker.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <numeric>

namespace {

constexpr int Trades = 10000;

// The demo broker in a thread of its own, with Trades closed trades in the account "demo".
class BrokerThread final : public QThread
{
public:
    quint16 tradePort = 0, pricePort = 0, historyPort = 0;
    DemoBroker *broker = nullptr; // lives in this thread
    std::promise<bool> started;

protected:
    void run() override
    {
        BrokerOptions options;
        options.TradePort = options.PricePort = options.HistoryPort = 0;
        options.HistoryDays = 1;
        options.Quiet = true;
        DemoBroker b(options);
        QString error;
        const bool ok = b.Start(error);
        if (ok) {
            b.SetMarketRunning(false);
            tradePort = b.TradePort();
            pricePort = b.PricePort();
            historyPort = b.HistoryPort();
            broker = &b;
        }
        started.set_value(ok);
        if (ok)
            exec();
        broker = nullptr;
    }
};

// The closed trades of the last 30 days, booked in the broker's thread.
void bookTrades(DemoBroker &Broker, const QByteArray &Symbol, int Lot, double Today)
{
    BrokerAccount *account = Broker.Book().Find("demo");
    if (!account)
        return;
    for (int i = 0; i < Trades; ++i) {
        TCustHistoryItem *h = account->History.Add();
        h->OPENBILLID = "T" + QByteArray::number(100000 + i);
        h->CLOSEBILLID = "C" + QByteArray::number(100000 + i);
        h->CUSTID = account->Customer.CustId;
        h->SYMBOL = Symbol;
        h->AMOUNT = Lot;
        h->ITYPE = i % 2;
        h->OPENPRICE = 1.0845 + (i % 100) * 0.0001;
        h->CLOSEPRICE = 1.0850 + (i % 70) * 0.0001;
        h->DUNIT = 0.0001;
        h->MTMPL = (i % 13) - 6.5;
        h->Comm = -1.5;
        h->OPENDT = Today - 30 + i * (29.0 / Trades);
        h->CLOSEDT = h->OPENDT + 0.01;
    }
}

// ---- the plain Qt baseline ----

QString plainDateTime(double Days)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(std::llround(Days * 86400000.0))).toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

QString plainMoney(double Value)
{
    const QString text = QLocale::c().toString(std::fabs(Value), 'f', 2);
    return Value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// The statement's closed trades as one HTML table, in the columns of the customer report.
QString plainStatementHtml(const TCustHistorys &List, const TProducts &Products)
{
    std::vector<int> order(size_t(List.Count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return List.Items(a)->CLOSEDT < List.Items(b)->CLOSEDT; });
    QString html;
    html.reserve(List.Count() * 400);
    html += QStringLiteral("<html><body style=\"font-size:7pt\"><p><b>已平仓单</b></p>"
                           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\">"
                           "<thead><tr><th>单号</th><th>产品</th><th>B/S</th><th>手数</th><th>开仓时间</th>"
                           "<th>开仓价</th><th>平仓时间</th><th>平仓价</th><th>佣金</th><th>盈亏</th></tr></thead>");
    double lots = 0, comm = 0, profit = 0;
    for (const int i : order) {
        const TCustHistoryItem *h = List.Items(i);
        QByteArray name;
        Products.GetProductName(h->SYMBOL, name);
        const double lot = Products.GetLots(h->SYMBOL, h->AMOUNT);
        const int digits = h->DUNIT > 0 ? std::clamp(int(std::lround(-std::log10(h->DUNIT))), 0, 7) : 4;
        lots += lot;
        comm += h->Comm;
        profit += h->MTMPL;
        html += QStringLiteral("<tr><td>") + QString::fromLatin1(h->OPENBILLID) + QStringLiteral("</td><td>")
            + QString::fromUtf8(name) + QStringLiteral("</td><td align=\"center\">")
            + (h->ITYPE == 0 ? QStringLiteral("卖") : QStringLiteral("买"))
            + QStringLiteral("</td><td align=\"right\">") + QString::number(lot, 'f', 2) + QStringLiteral("</td><td>")
            + plainDateTime(h->OPENDT) + QStringLiteral("</td><td align=\"right\">")
            + QString::number(h->OPENPRICE, 'f', digits) + QStringLiteral("</td><td>") + plainDateTime(h->CLOSEDT)
            + QStringLiteral("</td><td align=\"right\">") + QString::number(h->CLOSEPRICE, 'f', digits)
            + QStringLiteral("</td><td align=\"right\">") + plainMoney(h->Comm)
            + QStringLiteral("</td><td align=\"right\">") + plainMoney(h->MTMPL) + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("<tr><td><b>合计</b></td><td></td><td></td><td align=\"right\"><b>")
        + QString::number(lots, 'f', 2)
        + QStringLiteral("</b></td><td></td><td></td><td></td><td></td>"
                         "<td align=\"right\"><b>")
        + plainMoney(comm) + QStringLiteral("</b></td><td align=\"right\"><b>") + plainMoney(profit)
        + QStringLiteral("</b></td></tr></table></body></html>");
    return html;
}

// A plain preview: the document's first page drawn to a page picture at the window's width, as
// the report preview draws its pages, on a dark ground.
class PlainPreview final : public QWidget
{
public:
    explicit PlainPreview(QTextDocument &Doc) : m_doc(Doc) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QSizeF page = m_doc.pageSize();
        const double scale = (width() - 40) / page.width();
        QImage picture((page * scale).toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter pagePainter(&picture);
        pagePainter.scale(scale, scale);
        m_doc.drawContents(&pagePainter, QRectF(QPointF(0, 0), page));
        pagePainter.end();
        painter.drawImage(20, 20, picture);
    }

private:
    QTextDocument &m_doc;
};

// The same two requests as the report, then the statement laid out and painted by plain Qt.
int plainStatement(TAppDM &Dm, double Start, double End)
{
    const TCustomerItem &customer = Dm.Customer();
    TCustFund_Query funds;
    funds.CustId = customer.CustId;
    funds.CompId = customer.CompId;
    funds.SubCust = 1;
    funds.CustiType = customer.itype;
    funds.dtStart = Start;
    funds.dtEnd = End;
    TCustFundSumms summs;
    Dm.Trading().QueryFundSummaries(funds, summs);
    TCustBill_Query query;
    query.CustId = customer.CustId;
    query.CompId = customer.CompId;
    query.CustiType = -1;
    query.subCust = 1;
    query.BillState = -1;
    query.dtStart = Start;
    query.dtEnd = End;
    TCustHistorys trades;
    Dm.Trading().QueryHistory(query, trades);

    QTextDocument doc;
    // A4 with margins of 10 mm, at the layout's resolution (the screen's).
    const double perMm = QGuiApplication::primaryScreen()->logicalDotsPerInchX() / 25.4;
    doc.setDocumentMargin(10 * perMm);
    doc.setPageSize(QSizeF(210 * perMm, 297 * perMm));
    doc.setHtml(plainStatementHtml(trades, Dm.Products()));
    const int pages = doc.pageCount(); // lays the whole document out
    PlainPreview preview(doc);
    preview.resize(900, 760);
    preview.show();
    const QImage first = preview.grab().toImage();
    benchmark::DoNotOptimize(first.constBits());
    return pages;
}

void BM_CustomerReportFromTheMenu(benchmark::State &state)
{
    BrokerThread thread;
    std::future<bool> started = thread.started.get_future();
    thread.start();
    if (!started.get()) {
        state.SkipWithError("the demo broker did not start");
        thread.wait();
        return;
    }
    {
        vlmtest::DebugRunGuard debug(false);
        vlmtest::ProgramFolder folder;
        TSoftDistribution &d = folder.distribution;
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = thread.tradePort;
        d.TickPort = thread.pricePort;
        d.DataHost = d.DataHost2 = "127.0.0.1";
        d.DataPort = thread.historyPort;
        QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                    folder.file("vlm_RptCustSingle_cs.dat"));
        std::unique_ptr<TAppDM> dm = folder.create();
        int line = 0, server = 0;
        QByteArray message;
        if (!dm || !dm->Login("demo", "demo", 0, line, server, message) || !dm->LoadSessionData(message)) {
            state.SkipWithError("no practice login at the demo broker");
        } else {
            const double today = std::floor(NowDateTime());
            const TProductItem product = *dm->Products().Items(0);
            QMetaObject::invokeMethod(
                thread.broker, [&] { bookTrades(*thread.broker, product.Symbol, product.DAmount, today); },
                Qt::BlockingQueuedConnection);

            int pages = 0;
            double cpu = 0;
            // What the menu entry starts once the range is chosen: the data module's report
            // request, which the report runner answers with its preview; here the preview is
            // shown and its first page drawn instead of waiting modally for the user.
            dm->SetReportHandler([&](const QByteArray &Name, double Start, double End) {
                const auto preview = TAccountReportRunner::MakePreview(*dm, Name, Start, End, nullptr);
                preview->resize(900, 760);
                preview->show();
                const QImage first = preview->grab().toImage();
                benchmark::DoNotOptimize(first.constBits());
                pages = preview->PageCount();
            });
            auto report = [&] {
                const double c0 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                dm->ReportSingle(today - 30, today + 1);
                cpu = (vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3;
            };
            int plainPages = 0;
            double plainCpu = 0, plainWall = 0;
            auto plain = [&] {
                const auto w0 = std::chrono::steady_clock::now();
                const double c0 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                plainPages = plainStatement(*dm, today - 30, today + 1);
                plainCpu += (vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3;
                plainWall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
            };
            const auto t0 = std::chrono::steady_clock::now();
            report();
            const double cold =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double coldCpu = cpu;
            plain(); // its first run comes after the report's: fonts are warm by then
            plainCpu = plainWall = 0;
            double warmCpu = 0;
            int runs = 0;
            for (auto _ : state) {
                report();
                warmCpu += cpu;
                state.PauseTiming();
                plain();
                state.ResumeTiming();
                ++runs;
            }
            state.counters["cold_ms"] = cold;
            state.counters["cold_cpu_ms"] = coldCpu;
            state.counters["cpu_ms"] = runs ? warmCpu / runs : 0;
            state.counters["pages"] = pages;
            state.counters["plain_cpu_ms"] = runs ? plainCpu / runs : 0;
            state.counters["plain_ms"] = runs ? plainWall / runs : 0;
            state.counters["plain_pages"] = plainPages;
            if (pages < 100)
                state.SkipWithError("the statement did not list the trades");
        }
    }
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_CustomerReportFromTheMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
