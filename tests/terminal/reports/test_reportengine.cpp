// Laying designs out into pages, the template files and the two account reports.
#include "public/memtable.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportformat.h"
#include "terminal/reports/reporttemplate.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/reports/reportfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using vlmtest::Mar15;
using vlmtest::ReportAccount;

namespace {

const QString ShippedTemplate = QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat");

QStringList texts(const TReportDocument &doc, TReportRowKind kind, const QString &band = {})
{
    QStringList out;
    for (const TReportPage &p : doc.Pages) {
        for (const TReportRow &r : p.Rows) {
            if (r.Kind != kind || (!band.isEmpty() && r.Band != band))
                continue;
            QStringList cells;
            for (const TReportCell &c : r.Cells)
                cells << c.Text;
            out << cells.join(u'|');
        }
    }
    return out;
}

int rowsOn(const TReportPage &p, TReportRowKind kind)
{
    return int(std::count_if(p.Rows.begin(), p.Rows.end(), [kind](const TReportRow &r) { return r.Kind == kind; }));
}

// A small list design over "Rows": a header, one line per row, a footer with the sum.
TReportDesign listDesign()
{
    const QByteArray json = R"({"format": "velmora-report", "version": 1,
        "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
        "bands": [
          {"kind": "title", "height": 15, "items": [{"x": 0, "y": 0, "w": 190, "h": 10, "text": "Title"}]},
          {"kind": "list", "dataset": "Rows",
           "header": {"height": 8, "items": [{"x": 0, "y": 0, "w": 50, "h": 8, "text": "No."},
                                             {"x": 50, "y": 0, "w": 50, "h": 8, "text": "Amount"}]},
           "body": {"height": 5, "items": [{"x": 0, "y": 0, "w": 50, "h": 5, "text": "[Line]"},
                                           {"x": 50, "y": 0, "w": 50, "h": 5, "text": "[Money(Rows.\"Amount\")]"}]},
           "footer": {"height": 6, "items": [{"x": 50, "y": 0, "w": 50, "h": 6, "text": "[Money(Sum(Rows.Amount))]"}]}},
          {"kind": "pageFooter", "height": 10, "items": [{"x": 0, "y": 0, "w": 190, "h": 5, "text": "[Page]/[TotalPages]"}]}
        ]})";
    TReportDesign d;
    QString error;
    EXPECT_TRUE(ParseReportTemplate(json, d, error)) << error.toStdString();
    return d;
}

void fillRows(TMemTable &t, int n)
{
    t.FieldDefs().Add("Amount", TFieldType::Float);
    t.Open();
    for (int i = 1; i <= n; ++i) {
        t.Append();
        t.FindField("Amount")->SetAsFloat(i % 2 ? -i * 1.25 : i * 2.5);
        t.Post();
    }
}

} // namespace

TEST(ReportLayout, LongListsBreakPagesRepeatHeadersAndSumInTheFooter)
{
    TMemTable rows;
    fillRows(rows, 200);
    TReportEngine engine;
    engine.SetDesign(listDesign());
    engine.AddDataSet({"rows", &rows}); // names without regard to case
    const TReportDocument doc = engine.Prepare();

    // Usable height 297 - 20 (margins) - 10 (page footer) = 267 mm: the first page takes the
    // title (15), a header (8) and 48 rows of 5; the next ones a header and 51 rows; the 4th
    // the last 50 and the footer.
    ASSERT_EQ(doc.PageCount(), 4);
    EXPECT_EQ(rowsOn(doc.Pages[0], TReportRowKind::Data), 48);
    EXPECT_EQ(rowsOn(doc.Pages[1], TReportRowKind::Data), 51);
    EXPECT_EQ(rowsOn(doc.Pages[2], TReportRowKind::Data), 51);
    EXPECT_EQ(rowsOn(doc.Pages[3], TReportRowKind::Data), 50);
    for (const TReportPage &p : doc.Pages) {
        EXPECT_EQ(rowsOn(p, TReportRowKind::Header), 1);
        EXPECT_EQ(p.Rows.front().Kind, &p == &doc.Pages[0] ? TReportRowKind::Title : TReportRowKind::Header);
        for (const TReportRow &r : p.Rows) {
            if (r.Kind != TReportRowKind::PageFooter) {
                EXPECT_LE(r.Top + r.Height, 297 - 10 - 10 + 1e-6);
            }
        }
    }
    EXPECT_EQ(rowsOn(doc.Pages[3], TReportRowKind::Footer), 1);
    EXPECT_EQ(texts(doc, TReportRowKind::PageFooter), (QStringList{"1/4", "2/4", "3/4", "4/4"}));

    const QStringList data = texts(doc, TReportRowKind::Data);
    ASSERT_EQ(data.size(), 200);
    EXPECT_EQ(data[0], QStringLiteral("1|(1.25)"));
    EXPECT_EQ(data[199], QStringLiteral("200|500.00"));
    // Sum of 2.5 i over even i minus 1.25 i over odd i, for i = 1 ... 200.
    double sum = 0;
    for (int i = 1; i <= 200; ++i)
        sum += i % 2 ? -i * 1.25 : i * 2.5;
    EXPECT_EQ(texts(doc, TReportRowKind::Footer), QStringList{ReportMoney(sum)});
    EXPECT_EQ(ReportMoney(sum), QStringLiteral("12,750.00"));
}

TEST(ReportLayout, ABandWhoseDataSetIsNotSuppliedPrintsNothing)
{
    TMemTable rows;
    fillRows(rows, 3);
    TReportEngine engine;
    engine.SetDesign(listDesign());
    // No link, then a link without a table (a failed request): the list is left out both times.
    for (const TReportLink &link : {TReportLink{"Other", &rows}, TReportLink{"Rows", nullptr}}) {
        engine.ClearDataSets();
        engine.AddDataSet(link);
        const TReportDocument doc = engine.Prepare();
        ASSERT_EQ(doc.PageCount(), 1);
        EXPECT_TRUE(texts(doc, TReportRowKind::Header).isEmpty());
        EXPECT_TRUE(texts(doc, TReportRowKind::Footer).isEmpty());
        EXPECT_EQ(texts(doc, TReportRowKind::Title), QStringList{"Title"});
    }
    // An empty data set that is supplied prints its header and a zero total.
    TMemTable empty;
    fillRows(empty, 0);
    engine.ClearDataSets();
    engine.AddDataSet({"Rows", &empty});
    const TReportDocument doc = engine.Prepare();
    EXPECT_EQ(texts(doc, TReportRowKind::Header).size(), 1);
    EXPECT_EQ(texts(doc, TReportRowKind::Footer), QStringList{"0.00"});
}

TEST(ReportTemplates, BadTemplatesAreRejectedWhole)
{
    const auto base = [](const QByteArray &bands) {
        return R"({"format": "velmora-report", "version": 1, "bands": [)" + bands + "]}";
    };
    const QByteArray good =
        R"({"kind": "title", "height": 10, "items": [{"x": 0, "y": 0, "w": 10, "h": 5, "text": "x"}]})";
    const struct
    {
        const char *name;
        QByteArray json;
    } cases[] = {
        {"not JSON", "{ this is not json"},
        {"an array", "[1, 2]"},
        {"another format", R"({"format": "other", "version": 1, "bands": [)" + good + "]}"},
        {"a later version", R"({"format": "velmora-report", "version": 2, "bands": [)" + good + "]}"},
        {"no bands", base("")},
        {"unknown band", base(R"({"kind": "chart", "height": 5})")},
        {"list without data set", base(R"({"kind": "list", "body": {"height": 5, "items": []}})")},
        {"negative width", base(R"({"kind": "title", "height": 10, "items": [{"x": 0, "y": 0, "w": -1, "h": 5}]})")},
        {"height beyond the page", base(R"({"kind": "title", "height": 5000, "items": []})")},
        {"text as a number", base(R"({"kind": "title", "height": "ten", "items": []})")},
        {"bad expression",
         base(R"({"kind": "title", "height": 10, "items": [{"x": 0, "y": 0, "w": 9, "h": 5, "text": "[Money(]"}]})")},
        {"footers fill the page", base(R"({"kind": "pageFooter", "height": 277, "items": []})")},
        {"too deep", base(good + R"(, {"kind": "title", "height": 1, "items": [], "x": [[[[[[[[[[1]]]]]]]]]]})")},
        {"too large", base(good) + QByteArray(MaxTemplateBytes, ' ')},
    };
    for (const auto &c : cases) {
        TReportDesign d;
        d.Name = QStringLiteral("kept");
        QString error;
        EXPECT_FALSE(ParseReportTemplate(c.json, d, error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(d.Name, QStringLiteral("kept")) << c.name;
    }
    TReportDesign d;
    QString error;
    EXPECT_TRUE(ParseReportTemplate(base(good), d, error)) << error.toStdString();
}

TEST(ReportTemplates, TheBuiltInDesignSurvivesWritingAndReading)
{
    TReportDesign read;
    QString error;
    ASSERT_TRUE(ParseReportTemplate(WriteReportTemplate(BuiltInReportDesign()), read, error)) << error.toStdString();
    ReportAccount a;
    a.bill(a.bills, "B1", "EURUSD", Mar15, 100000)->MTMpl = -12.5;
    TAccountReports reports(a.sources(), QStringLiteral("/nonexistent"));
    auto r1 = reports.BuildSingle(Mar15 - 14, Mar15);
    auto r2 = reports.BuildSingle(Mar15 - 14, Mar15);
    r2->Engine.SetDesign(read);
    const TReportDocument d1 = r1->Prepare();
    const TReportDocument d2 = r2->Prepare();
    ASSERT_EQ(d1.PageCount(), d2.PageCount());
    for (TReportRowKind k : {TReportRowKind::Header, TReportRowKind::Data, TReportRowKind::Footer})
        EXPECT_EQ(texts(d1, k), texts(d2, k));
}

// Without template files the customer report shows its title and open positions; its closed
// trades come in "DBHistoryList", which the built-in design does not list. The shipped template
// lists them.
TEST(AccountReports, TheShippedTemplateListsClosedTradesTheBuiltInDesignDoesNot)
{
    ReportAccount a;
    a.queries.summaries.Add()->Balance_Start = -1234.5;
    a.closed("H1", "EURUSD", Mar15 - 1, 150000, -20.25);
    a.closed("H2", "USDJPY", Mar15 - 2, 100000, 30);
    a.bill(a.bills, "B1", "XAUUSD", Mar15, 300)->OpenPrice = 2150.26;
    a.bills.Items(0)->dUnit = 0.1;

    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    auto plain = reports.BuildSingle(Mar15 - 14, Mar15);
    EXPECT_FALSE(plain->TemplateLoaded);
    const TReportDocument builtIn = plain->Prepare();
    EXPECT_TRUE(texts(builtIn, TReportRowKind::Header, QStringLiteral("ClosedTrades")).isEmpty());
    const QStringList positions = texts(builtIn, TReportRowKind::Data, QStringLiteral("OpenPositions"));
    ASSERT_EQ(positions.size(), 1);
    EXPECT_TRUE(positions[0].startsWith(QStringLiteral("B1|Gold|0|卖|"))) << positions[0].toStdString();
    EXPECT_TRUE(positions[0].contains(QStringLiteral("|2,150.3|"))) << positions[0].toStdString();
    const QString title = texts(builtIn, TReportRowKind::Title).join(u'|');
    EXPECT_TRUE(title.contains(QStringLiteral("帐号:|u100"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("客户:|张三"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("报表日期:|03/01/2024|截止日期:|03/15/2024"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("起始余额|(1,234.50)"))) << title.toStdString();

    ASSERT_TRUE(QFile::copy(ShippedTemplate, reports.ReportFileName(CustSingleReport)));
    auto shipped = reports.BuildSingle(Mar15 - 14, Mar15);
    EXPECT_TRUE(shipped->TemplateLoaded) << shipped->TemplateError.toStdString();
    const TReportDocument doc = shipped->Prepare();
    const QStringList closed = texts(doc, TReportRowKind::Data, QStringLiteral("ClosedTrades"));
    ASSERT_EQ(closed.size(), 2);
    EXPECT_TRUE(closed[0].startsWith(QStringLiteral("H2|USD/JPY|买|1.00|"))) << closed[0].toStdString();
    EXPECT_TRUE(closed[1].startsWith(QStringLiteral("H1|EUR/USD|买|1.50|"))) << closed[1].toStdString();
    EXPECT_EQ(texts(doc, TReportRowKind::Footer, QStringLiteral("ClosedTrades")),
              QStringList{QStringLiteral("合计|2.50|0.00|9.75")});
}

// A report without a template file gets the built-in design, never the template that an
// earlier report of the run loaded; a template that does not parse is ignored.
TEST(AccountReports, EachReportStartsFromTheBuiltInDesign)
{
    ReportAccount a;
    a.fund("F1", "DP", Mar15 - 1, 500);
    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    ASSERT_TRUE(QFile::copy(ShippedTemplate, reports.ReportFileName(CustSingleReport)));
    EXPECT_TRUE(reports.BuildSingle(Mar15 - 1, Mar15)->TemplateLoaded);

    auto trade = reports.BuildTrade(Mar15 - 1, Mar15);
    EXPECT_FALSE(trade->TemplateLoaded);
    EXPECT_EQ(trade->Engine.Design().Name, BuiltInReportDesign().Name);
    std::vector<QByteArray> names;
    for (const TReportLink &l : trade->Engine.DataSets())
        names.push_back(l.UserName);
    EXPECT_EQ(names, (std::vector<QByteArray>{"DBCompany", "DBCustomer", "DBFundSummary", "DBFundList"}));
    const TReportDocument doc = trade->Prepare();
    EXPECT_EQ(texts(doc, TReportRowKind::Data, QStringLiteral("ClosedTrades")).size(), 1);

    QFile broken(reports.ReportFileName(CustTradeReport));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": \"velmora-report\", \"version\": 1, \"bands\": [");
    broken.close();
    auto again = reports.BuildTrade(Mar15 - 1, Mar15);
    EXPECT_FALSE(again->TemplateLoaded);
    EXPECT_FALSE(again->TemplateError.isEmpty());
    EXPECT_EQ(again->Engine.Design().Name, BuiltInReportDesign().Name);
}

namespace {

// A list design over "Rows" whose body and footer items are given as JSON.
TReportDesign sumDesign(const QByteArray &bodyItems, const QByteArray &footerItems)
{
    const QByteArray json = R"({"format": "velmora-report", "version": 1,
        "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
        "bands": [{"kind": "list", "dataset": "Rows",
                   "header": {"height": 5, "items": [{"x": 0, "y": 0, "w": 50, "h": 5, "text": "Amount"}]},
                   "body": {"height": 5, "items": [)"
        + bodyItems + R"(]},
                   "footer": {"height": 5, "items": [)"
        + footerItems + R"(]}}]})";
    TReportDesign d;
    QString error;
    EXPECT_TRUE(ParseReportTemplate(json, d, error)) << error.toStdString();
    return d;
}

QByteArray item(double x, const char *text)
{
    return QByteArray(R"({"x": )") + QByteArray::number(x) + R"(, "y": 0, "w": 30, "h": 5, "text": ")" + text + "\"}";
}

} // namespace

// Sums cover the whole list whichever row asks, running sums the rows up to the asking one, and
// a sum of sums adds the whole-list total once per row; a footer cell after a sum still reads
// the footer's own row (the last). Over 10,000 rows, with a sum in every body row, the layout
// stays within its bounds: each sum is one pass over the list.
TEST(ReportLayout, SumsInBodyRowsAndNestedSumsAreOnePassPerList)
{
    const int n = 10000;
    TMemTable rows;
    fillRows(rows, n);
    TReportEngine engine;
    engine.SetDesign(sumDesign(item(0, R"([Sum(Rows.Amount)])") + "," + item(40, R"([RunningSum(Rows.Amount)])"),
                               item(0, R"([Sum(Sum(Rows.Amount))])") + "," + item(40, R"([Rows.Amount])") + ","
                                   + item(80, R"([RunningSum(Rows.Amount)])")));
    engine.AddDataSet({"Rows", &rows});
    const TReportDocument doc = engine.Prepare();
    ASSERT_TRUE(doc.Refusal.isEmpty()) << doc.Refusal.toStdString();

    double total = 0;
    for (int i = 1; i <= n; ++i)
        total += i % 2 ? -i * 1.25 : i * 2.5;
    const QStringList data = texts(doc, TReportRowKind::Data);
    ASSERT_EQ(data.size(), n);
    double running = 0;
    for (int i = 1; i <= n; ++i) {
        running += i % 2 ? -i * 1.25 : i * 2.5;
        const QString expected = TReportValue::number(total).toText() + u'|' + TReportValue::number(running).toText();
        ASSERT_EQ(data[i - 1], expected) << "row " << i;
    }
    const double last = n % 2 ? -n * 1.25 : n * 2.5;
    EXPECT_EQ(texts(doc, TReportRowKind::Footer),
              QStringList{TReportValue::number(total * n).toText() + u'|' + TReportValue::number(last).toText() + u'|'
                          + TReportValue::number(total).toText()});
}

// Sums nest at most three deep; deeper is a template error, not a layout that never ends.
TEST(ReportLayout, SumsNestOnlyAFewLevels)
{
    QString error;
    EXPECT_TRUE(TReportExpr::Compile(QStringLiteral("Sum(Sum(Sum(Rows.Amount)))"), error).IsValid())
        << error.toStdString();
    EXPECT_FALSE(TReportExpr::Compile(QStringLiteral("Sum(1 + Sum(Sum(Sum(Rows.Amount))))"), error).IsValid());
    EXPECT_TRUE(error.contains(QStringLiteral("nested"))) << error.toStdString();
    EXPECT_FALSE(TReportExpr::Compile(QStringLiteral("RunningSum(Sum(Sum(Sum(Rows.Amount))))"), error).IsValid());
    // Side by side is not nesting.
    EXPECT_TRUE(TReportExpr::Compile(QStringLiteral("Sum(Sum(Sum(Rows.Amount))) + Sum(Sum(Sum(Rows.Amount)))"), error)
                    .IsValid());
}

// A layout beyond its bounds stops with one page that says why; list rows keep only the cells
// that print something, so the document grows with what is drawn.
TEST(ReportLayout, ALayoutBeyondItsBoundsIsRefusedAndEmptyCellsTakeNoRoom)
{
    TMemTable rows;
    fillRows(rows, 2000);
    QByteArray body = item(0, R"([Rows.Amount])");
    for (int i = 1; i < 40; ++i)
        body += "," + item(i, R"([Rows.NoSuchField])");
    TReportEngine engine;
    engine.SetDesign(sumDesign(body, item(0, R"([Sum(Rows.Amount)])")));
    engine.AddDataSet({"Rows", &rows});

    const TReportDocument fits = engine.Prepare();
    ASSERT_TRUE(fits.Refusal.isEmpty());
    for (const TReportPage &p : fits.Pages)
        for (const TReportRow &r : p.Rows)
            if (r.Kind == TReportRowKind::Data) {
                ASSERT_EQ(r.Cells.size(), 1u);
            }

    struct Case
    {
        const char *name;
        TReportEngine::TLimits limits;
        bool refused;
    };
    // 2,000 rows of 40 items: 80,000 results and 2,000 kept cells, plus the header and footer.
    const Case cases[] = {
        {"within both", {90'000, 3'000}, false},
        {"too much work", {50'000, 1'000'000}, true},
        {"too many cells", {1'000'000, 1'500}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetLimits(c.limits);
        const TReportDocument doc = engine.Prepare();
        EXPECT_EQ(!doc.Refusal.isEmpty(), c.refused);
        if (!c.refused)
            continue;
        ASSERT_EQ(doc.PageCount(), 1);
        ASSERT_EQ(doc.Pages[0].Rows.size(), 1u);
        EXPECT_TRUE(doc.Pages[0].Rows[0].Cells[0].Text.startsWith(QStringLiteral("报表内容过多")));
    }
}

// What a reader checks first: the page footer names the firm that prepared the statement, and
// the deposits line of the summary adds deposits, withdrawals, fees, adjustments and
// dividends, in the built-in design and in the shipped template alike.
TEST(AccountReports, PreparedByAndTheDepositsLineAddUp)
{
    ReportAccount a;
    a.company.CName = "Harbour Securities";
    TCustFundSummItem *s = a.queries.summaries.Add();
    s->Amount_DP = 1000;
    s->Amount_WH = -200;
    s->Amount_FC = -30;
    s->Amount_AD = 4;
    s->Amount_DV = 0.5;
    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    for (const bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "shipped template" : "built-in design");
        if (shipped) {
            ASSERT_TRUE(QFile::copy(ShippedTemplate, reports.ReportFileName(CustSingleReport)));
        }
        auto r = reports.BuildSingle(Mar15 - 14, Mar15);
        ASSERT_EQ(r->TemplateLoaded, shipped);
        const TReportDocument doc = r->Prepare();
        EXPECT_TRUE(texts(doc, TReportRowKind::PageFooter)
                        .first()
                        .startsWith(QStringLiteral("Prepared by: Harbour Securities, 1 Quay Road|")))
            << texts(doc, TReportRowKind::PageFooter).first().toStdString();
        const QString title = texts(doc, TReportRowKind::Title).join(u'|');
        EXPECT_TRUE(title.contains(QStringLiteral("存款/取款/调整|774.50"))) << title.toStdString();
    }
}

// The activity report ships its own template: a cash statement of booking date, kind,
// description, amount and the balance after each movement, which ends at the period's closing
// balance; no trade columns.
TEST(AccountReports, TheActivityReportIsACashStatement)
{
    ReportAccount a;
    TCustFundSummItem *s = a.queries.summaries.Add();
    s->Balance_Start = 500;
    s->Balance_End = 1266.5;
    a.fund("F2", "PL", Mar15 - 1 + 0.5, -30)->DES = "Closed EURUSD";
    a.fund("F1", "DP", Mar15 - 2 + 0.25, 1000)->DES = "Bank transfer";
    a.fund("F3", "WH", Mar15 - 1 + 0.75, -200)->DES = "Withdrawal";
    a.fund("F4", "DV", Mar15, -3.5)->DES = "Dividend";
    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustTrade_cs.dat"),
                            reports.ReportFileName(CustTradeReport)));
    auto r = reports.BuildTrade(Mar15 - 14, Mar15);
    ASSERT_TRUE(r->TemplateLoaded) << r->TemplateError.toStdString();
    const TReportDocument doc = r->Prepare();
    EXPECT_EQ(texts(doc, TReportRowKind::Header, QStringLiteral("CashMovements")),
              QStringList{QStringLiteral("资金明细|日期|类型|说明|金额|余额")});
    EXPECT_EQ(texts(doc, TReportRowKind::Data, QStringLiteral("CashMovements")),
              (QStringList{QStringLiteral("03/13/2024 06:00|存款|Bank transfer|1,000.00|1,500.00"),
                           QStringLiteral("03/14/2024 12:00|盈亏|Closed EURUSD|(30.00)|1,470.00"),
                           QStringLiteral("03/14/2024 18:00|取款|Withdrawal|(200.00)|1,270.00"),
                           QStringLiteral("03/15/2024 00:00|红利|Dividend|(3.50)|1,266.50")}));
    EXPECT_EQ(texts(doc, TReportRowKind::Footer, QStringLiteral("CashMovements")),
              QStringList{QStringLiteral("合计|766.50|1,266.50")});
    EXPECT_TRUE(texts(doc, TReportRowKind::Title).join(u'|').contains(QStringLiteral("活动报表")));
    EXPECT_TRUE(texts(doc, TReportRowKind::Header, QStringLiteral("ClosedTrades")).isEmpty());
}
