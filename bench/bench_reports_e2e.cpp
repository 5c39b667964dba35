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
// Two plain Qt baselines, in the same run and session, each making the same two requests through
// the same session and laying out the same 10,000 trades in the statement's columns on the same
// A4 page with its margins, then painting the first page in a plain window of the preview's size
// through a page picture, as the preview does:
//   plain_doc      Qt's rich text: an HTML table in a QTextDocument, paginated, its header row
//                  repeated on every page;
//   plain_painter  QPainter by hand: every text measured against its column (cut with "..." when
//                  too wide), rows of 5 mm paginated under a repeated header.
// Counters <name>_cpu_ms, <name>_ms and <name>_pages; each runs after every report.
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
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <numeric>
#include <string>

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

// The statement's closed trades in the columns of the customer report, ordered by close time, as
// texts; the last row is the total.
constexpr int PlainColumns = 10;
using PlainRow = std::array<QString, PlainColumns>;
constexpr double PlainWidthsMm[PlainColumns] = {18, 17, 8, 16, 24, 18, 24, 18, 22, 25};
constexpr bool PlainRight[PlainColumns] = {false, false, false, true, false, true, false, true, true, true};
const PlainRow &plainHeader()
{
    static const PlainRow header{QStringLiteral("单号"),     QStringLiteral("产品"),     QStringLiteral("B/S"),
                                 QStringLiteral("手数"),     QStringLiteral("开仓时间"), QStringLiteral("开仓价"),
                                 QStringLiteral("平仓时间"), QStringLiteral("平仓价"),   QStringLiteral("佣金"),
                                 QStringLiteral("盈亏")};
    return header;
}

std::vector<PlainRow> plainStatementRows(const TCustHistorys &List, const TProducts &Products)
{
    std::vector<int> order(size_t(List.Count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return List.Items(a)->CLOSEDT < List.Items(b)->CLOSEDT; });
    std::vector<PlainRow> rows;
    rows.reserve(order.size() + 1);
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
        rows.push_back({QString::fromLatin1(h->OPENBILLID), QString::fromUtf8(name),
                        h->ITYPE == 0 ? QStringLiteral("卖") : QStringLiteral("买"), QString::number(lot, 'f', 2),
                        plainDateTime(h->OPENDT), QString::number(h->OPENPRICE, 'f', digits), plainDateTime(h->CLOSEDT),
                        QString::number(h->CLOSEPRICE, 'f', digits), plainMoney(h->Comm), plainMoney(h->MTMPL)});
    }
    rows.push_back({QStringLiteral("合计"),
                    {},
                    {},
                    QString::number(lots, 'f', 2),
                    {},
                    {},
                    {},
                    {},
                    plainMoney(comm),
                    plainMoney(profit)});
    return rows;
}

// The same rows as one HTML table with its header row repeated on every page.
QString plainStatementHtml(const std::vector<PlainRow> &Rows)
{
    QString html;
    html.reserve(qsizetype(Rows.size()) * 400);
    html += QStringLiteral("<html><body style=\"font-size:7pt\"><p><b>已平仓单</b></p>"
                           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\"><thead><tr>");
    for (const QString &title : plainHeader())
        html += QStringLiteral("<th>") + title + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (const PlainRow &row : Rows) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < PlainColumns; ++c)
            html += (PlainRight[c] ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + row[size_t(c)]
                + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

// A plain preview: the first page drawn to a page picture at the window's width, as the report
// preview draws its pages, on a dark ground.
class PlainPreview final : public QWidget
{
public:
    PlainPreview(QSizeF Page, std::function<void(QPainter &)> Draw) : m_page(Page), m_draw(std::move(Draw)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const double scale = (width() - 40) / m_page.width();
        QImage picture((m_page * scale).toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter pagePainter(&picture);
        pagePainter.scale(scale, scale);
        m_draw(pagePainter);
        pagePainter.end();
        painter.drawImage(20, 20, picture);
    }

private:
    QSizeF m_page;
    std::function<void(QPainter &)> m_draw;
};

// The same two requests as the report, and its closed trades as rows.
std::vector<PlainRow> plainFetch(TAppDM &Dm, double Start, double End)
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
    return plainStatementRows(trades, Dm.Products());
}

// A4 with margins of 10 mm at the screen's resolution, in pixels per millimetre.
double plainPerMm()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX() / 25.4;
}

int showPlainPreview(QSizeF Page, std::function<void(QPainter &)> Draw)
{
    PlainPreview preview(Page, std::move(Draw));
    preview.resize(900, 760);
    preview.show();
    const QImage first = preview.grab().toImage();
    benchmark::DoNotOptimize(first.constBits());
    return first.width();
}

// Plain Qt's rich text: the rows as an HTML table in a QTextDocument, paginated.
int plainDocumentStatement(TAppDM &Dm, double Start, double End)
{
    const std::vector<PlainRow> rows = plainFetch(Dm, Start, End);
    const double mm = plainPerMm();
    QTextDocument doc;
    doc.setDocumentMargin(10 * mm);
    doc.setPageSize(QSizeF(210 * mm, 297 * mm));
    doc.setHtml(plainStatementHtml(rows));
    const int pages = doc.pageCount(); // lays the whole document out
    showPlainPreview(doc.pageSize(), [&](QPainter &p) { doc.drawContents(&p, QRectF(QPointF(0, 0), doc.pageSize())); });
    return pages;
}

// Plain QPainter, the lean way: every text measured against its column (cut with "…" when too
// wide), rows of 5 mm paginated under a repeated header, the first page drawn.
int plainPainterStatement(TAppDM &Dm, double Start, double End)
{
    std::vector<PlainRow> rows = plainFetch(Dm, Start, End);
    const double mm = plainPerMm();
    QFont font = QGuiApplication::font();
    font.setPointSizeF(7);
    const QFontMetricsF fm(font);
    double x[PlainColumns + 1] = {10 * mm};
    for (int c = 0; c < PlainColumns; ++c)
        x[c + 1] = x[c] + PlainWidthsMm[c] * mm;
    for (PlainRow &row : rows)
        for (int c = 0; c < PlainColumns; ++c) {
            const double room = PlainWidthsMm[c] * mm - 2;
            if (fm.horizontalAdvance(row[size_t(c)]) > room)
                row[size_t(c)] = fm.elidedText(row[size_t(c)], Qt::ElideRight, room);
        }
    const double rowHeight = 5 * mm;
    const int perPage = std::max(1, int((297 - 20 - 13) * mm / rowHeight));
    const int pages = int((rows.size() + size_t(perPage) - 1) / size_t(perPage));
    const auto drawRow = [&](QPainter &p, const PlainRow &row, double top) {
        for (int c = 0; c < PlainColumns; ++c) {
            const QRectF cell(x[c], top, x[c + 1] - x[c], rowHeight);
            p.drawRect(cell);
            p.drawText(cell.adjusted(1, 0, -1, 0), Qt::AlignVCenter | (PlainRight[c] ? Qt::AlignRight : Qt::AlignLeft),
                       row[size_t(c)]);
        }
    };
    showPlainPreview(QSizeF(210 * mm, 297 * mm), [&](QPainter &p) {
        p.setFont(font);
        double top = 10 * mm;
        drawRow(p, plainHeader(), top + 7 * mm);
        top += 13 * mm;
        for (int r = 0; r < perPage && r < int(rows.size()); ++r, top += rowHeight)
            drawRow(p, rows[size_t(r)], top);
    });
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
            // The baselines: each made once before the timed runs, then after every report.
            struct Baseline
            {
                const char *Name;
                int (*Make)(TAppDM &, double, double);
                int Pages = 0;
                double Cpu = 0, Wall = 0;
            };
            Baseline baselines[] = {{"plain_doc", &plainDocumentStatement}, {"plain_painter", &plainPainterStatement}};
            auto plain = [&](Baseline &b) {
                const auto w0 = std::chrono::steady_clock::now();
                const double c0 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                b.Pages = b.Make(*dm, today - 30, today + 1);
                b.Cpu += (vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3;
                b.Wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
            };
            const auto t0 = std::chrono::steady_clock::now();
            report();
            const double cold =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double coldCpu = cpu;
            for (Baseline &b : baselines) { // their first runs come after the report's: fonts are warm
                plain(b);
                b.Cpu = b.Wall = 0;
            }
            double warmCpu = 0;
            int runs = 0;
            for (auto _ : state) {
                report();
                warmCpu += cpu;
                state.PauseTiming();
                for (Baseline &b : baselines)
                    plain(b);
                state.ResumeTiming();
                ++runs;
            }
            state.counters["cold_ms"] = cold;
            state.counters["cold_cpu_ms"] = coldCpu;
            state.counters["cpu_ms"] = runs ? warmCpu / runs : 0;
            state.counters["pages"] = pages;
            for (const Baseline &b : baselines) {
                const std::string name = b.Name;
                state.counters[name + "_cpu_ms"] = runs ? b.Cpu / runs : 0;
                state.counters[name + "_ms"] = runs ? b.Wall / runs : 0;
                state.counters[name + "_pages"] = b.Pages;
            }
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
