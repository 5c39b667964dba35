// The exports of a prepared report, read back.
#include "public/gbktext.h"
#include "public/memtable.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportexport.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/reports/reportfixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include <gtest/gtest.h>

using vlmtest::Mar15;
using vlmtest::ReportAccount;

namespace {

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A customer report of two pages: 60 open positions, one of them with a comma and quotes in
// its id so the CSV has to quote it.
struct ExportFixture
{
    ReportAccount account;
    std::unique_ptr<TAccountReport> report;
    TReportDocument doc;

    ExportFixture()
    {
        for (int i = 0; i < 60; ++i) {
            TCustBillItem *b =
                account.bill(account.bills, "B" + QByteArray::number(100 + i), "EURUSD", Mar15 - 60 + i, 100000);
            b->MTMpl = i == 0 ? -1234.5 : 1;
            b->dUnit = 0.0001;
        }
        account.bills.Items(1)->BillId = "B,\"q\"";
        TAccountReports reports(account.sources(), QStringLiteral("/nonexistent"));
        report = reports.BuildSingle(Mar15 - 60, Mar15);
        doc = report->Prepare();
    }
};

// The rows of a CSV text (RFC 4180 quoting).
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << std::exchange(cell, {});
        } else if (c == u'\r') {
        } else if (c == u'\n') {
            row << std::exchange(cell, {});
            rows << std::exchange(row, {});
        } else {
            cell += c;
        }
    }
    return rows;
}

} // namespace

TEST(ReportExport, CsvAndHtmlHoldTheReportsCells)
{
    ExportFixture f;
    ASSERT_EQ(f.doc.PageCount(), 2);
    const QByteArray csv = ReportToCsv(f.doc);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.mid(3)));
    // Texts side by side in the title share a line.
    // Texts side by side in the title share a line (in the columns of the page, with empty cells
    // between them where other lines of the title have a column).
    auto hasLine = [&rows](const QStringList &start) {
        return std::any_of(rows.begin(), rows.end(), [&start](QStringList r) {
            r.removeAll(QString());
            return r.mid(0, start.size()) == start;
        });
    };
    EXPECT_TRUE(hasLine(
        {QStringLiteral("帐号:"), QStringLiteral("u100"), QStringLiteral("报表日期:"), QStringLiteral("01/15/2024")}));
    EXPECT_TRUE(hasLine({QStringLiteral("客户:"), QStringLiteral("张三")}));
    const auto position =
        std::find_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(0) == "B,\"q\""; });
    ASSERT_NE(position, rows.end());
    EXPECT_EQ(position->value(1), QStringLiteral("EUR/USD"));
    const auto first =
        std::find_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(0) == "B100"; });
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(first->last(), QStringLiteral("(1,234.50)"));
    // The positions' header is printed on both pages.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const QStringList &r) { return r.value(0) == QStringLiteral("单号"); }),
              2);

    const QString html = QString::fromUtf8(ReportToHtml(f.doc));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QStringList cells;
    const QRegularExpression td(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto it = td.globalMatch(html); it.hasNext();)
        cells << it.next().captured(1);
    EXPECT_TRUE(cells.contains(QStringLiteral("张三")));
    EXPECT_TRUE(cells.contains(QStringLiteral("B,&quot;q&quot;")));
    EXPECT_TRUE(cells.contains(QStringLiteral("(1,234.50)")));
    EXPECT_EQ(html.count(QStringLiteral("<table class=\"page\"")), 2);
}

TEST(ReportExport, RtfTextAndImagesOfEveryPage)
{
    ExportFixture f;
    const QByteArray rtf = ReportToRtf(f.doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    for (const char c : rtf)
        ASSERT_GE(quint8(c), 0x0A) << "control or non-ASCII byte in RTF";
    // 张 is U+5F20 = 24352, 三 U+4E09 = 19977; 卖 U+5356 = 21334.
    EXPECT_TRUE(rtf.contains("\\u24352?\\u19977?"));
    EXPECT_EQ(rtf.count("\\page"), 1);

    const QString text = QString::fromUtf8(ReportToText(f.doc));
    EXPECT_TRUE(text.contains(QStringLiteral("客户:")));
    EXPECT_EQ(text.count(u'\f'), 1);

    // Pictures of the pages for a person to look at, when asked for.
    const QString artefacts = qEnvironmentVariable("VLM_TEST_ARTEFACTS");
    for (int p = 0; !artefacts.isEmpty() && p < f.doc.PageCount(); ++p)
        f.doc.RenderPage(p, 110).save(artefacts + QStringLiteral("/customer-report-page%1.png").arg(p + 1));

    for (int p = 0; p < f.doc.PageCount(); ++p) {
        QByteArray jpeg;
        QString error;
        ASSERT_TRUE(ReportPageToJpeg(f.doc, p, 72, 80, jpeg, error)) << error.toStdString();
        QImage image;
        ASSERT_TRUE(image.loadFromData(jpeg, "JPEG"));
        EXPECT_EQ(image.size(), QSize(595, 842));
        // Something is drawn: the page is not all white.
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 200) << "page " << p + 1;
    }
}

TEST(ReportExport, FilesOfEveryFormatAndAFailedWriteKeepsTheOldFile)
{
    ExportFixture f;
    vlmtest::ScratchDir dir;
    for (const char *name : {"r.pdf", "r.html", "r.rtf", "r.csv", "r.txt", "r.jpg"}) {
        TReportExportFormat format;
        ASSERT_TRUE(ReportExportFormatOf(QString::fromLatin1(name), format)) << name;
        QString error;
        ASSERT_TRUE(ExportReport(f.doc, format, dir.file(QString::fromLatin1(name)), error))
            << name << error.toStdString();
    }
    const QByteArray pdf = readFile(dir.file("r.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
    EXPECT_TRUE(QImage(dir.file("r.jpg")).width() > 0);
    EXPECT_TRUE(QImage(dir.file("r_2.jpg")).width() > 0);
    EXPECT_EQ(readFile(dir.file("r.csv")), ReportToCsv(f.doc));
    TReportExportFormat format;
    EXPECT_FALSE(ReportExportFormatOf(QStringLiteral("r.exe"), format));

    // A file size limit makes the write fail, also for a privileged user.
    const QString target = dir.file("old.html");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = ExportReport(f.doc, TReportExportFormat::Html, target, error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(target), "old report");
    // A folder that does not exist is an error too, not a silent success.
    EXPECT_FALSE(ExportReport(f.doc, TReportExportFormat::Csv, dir.file("no/such/dir/r.csv"), error));
}

namespace {

// One cell of an RTF table row: its left and right edge (twips from the left margin) and its
// text as written (escapes kept).
struct RtfCell
{
    int Left = 0;
    int Right = 0;
    QString Text;
};

// The rows of the tables of an RTF text.
QList<QList<RtfCell>> rtfRows(const QString &rtf)
{
    QList<QList<RtfCell>> rows;
    const QRegularExpression trleft(QStringLiteral("\\\\trleft(-?\\d+)"));
    const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
    const QRegularExpression text(QStringLiteral("\\\\pard\\\\intbl ?(.*?)\\\\cell\\n"));
    for (const QString &chunk : rtf.split(QStringLiteral("\\row\n"))) {
        const qsizetype start = chunk.indexOf(QStringLiteral("\\trowd"));
        if (start < 0)
            continue;
        const QString row = chunk.mid(start);
        QList<RtfCell> cells;
        int left = trleft.match(row).captured(1).toInt();
        for (auto it = cellx.globalMatch(row); it.hasNext();) {
            const int right = it.next().captured(1).toInt();
            cells << RtfCell{left, right, {}};
            left = right;
        }
        int i = 0;
        for (auto it = text.globalMatch(row); it.hasNext() && i < cells.size(); ++i)
            cells[i].Text = it.next().captured(1);
        rows << cells;
    }
    return rows;
}

// The cells of each row of an HTML text.
QList<QStringList> htmlRows(const QString &html)
{
    QList<QStringList> rows;
    const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>"));
    const QRegularExpression td(QStringLiteral("<td[^>]*>(.*?)</td>"));
    const QRegularExpression span(QStringLiteral("colspan=\"(\\d+)\""));
    for (auto r = tr.globalMatch(html); r.hasNext();) {
        QStringList cells;
        for (auto c = td.globalMatch(r.next().captured(1)); c.hasNext();) {
            const QRegularExpressionMatch m = c.next();
            cells << m.captured(1);
            // A cell over several columns: the columns it covers follow it empty.
            const int columns = std::max(1, span.match(m.captured(0)).captured(1).toInt());
            for (int k = 1; k < columns; ++k)
                cells << QString();
        }
        rows << cells;
    }
    return rows;
}

} // namespace

// The open-positions footer sums three columns: in CSV, HTML and RTF each sum stands in the
// column of its own header, with empty cells between, as on the printed page.
TEST(ReportExport, FooterSumsStayUnderTheirOwnHeaders)
{
    ExportFixture f;
    const QString mtm = QStringLiteral("(1,175.50)"); // -1234.5 + 59 x 1
    const QStringList header{QStringLiteral("单号"), QStringLiteral("产品"),     QStringLiteral("数量"),
                             QStringLiteral("B/S"),  QStringLiteral("开仓时间"), QStringLiteral("开仓价"),
                             QStringLiteral("金额"), QStringLiteral("现价"),     QStringLiteral("市价盈亏")};
    const QStringList footer{
        QStringLiteral("合计"), {}, QStringLiteral("6,000"), {}, {}, {}, QStringLiteral("6,000,000"), {}, mtm};

    const QList<QStringList> csv = parseCsv(QString::fromUtf8(ReportToCsv(f.doc).mid(3)));
    EXPECT_TRUE(csv.contains(header));
    EXPECT_TRUE(csv.contains(footer)) << "footer lines: " << [&] {
        QStringList out;
        for (const QStringList &r : csv)
            if (r.value(0) == QStringLiteral("合计"))
                out << r.join(u',');
        return out.join(u'\n').toStdString();
    }();

    const QList<QStringList> html = htmlRows(QString::fromUtf8(ReportToHtml(f.doc)));
    EXPECT_TRUE(html.contains(header));
    EXPECT_TRUE(html.contains(footer));

    // RTF: the sum of the floating profits in the last of as many cells as its header has.
    const QList<QList<RtfCell>> rtf = rtfRows(QString::fromLatin1(ReportToRtf(f.doc)));
    const auto line = std::find_if(
        rtf.begin(), rtf.end(), [&](const QList<RtfCell> &l) { return l.size() > 1 && l.last().Text.contains(mtm); });
    ASSERT_NE(line, rtf.end());
    EXPECT_EQ(line->size(), header.size());
    EXPECT_TRUE(line->value(6).Text.contains(QStringLiteral("6,000,000")));
    EXPECT_TRUE(line->value(2).Text.contains(QStringLiteral("6,000")));
}

// A figure wider than its cell is drawn whole in a smaller font, down to a floor; below it a
// number turns into "#" signs (never a number without its leading digits) and other text ends
// in a visible "…".
TEST(ReportCells, WideTextsShrinkToAFloorThenShowAMark)
{
    const QString figures[] = {QStringLiteral("(12,345,678.91)"), QStringLiteral("2027.97"), QStringLiteral("1.08456"),
                               QStringLiteral("10,000.00"), QStringLiteral("T1234567890123456789")};
    for (const QString &text : figures) {
        for (const double width : {40.0, 22.0, 14.0, 9.0, 4.0}) {
            SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width) + " mm");
            TReportCell cell;
            cell.Rect = QRectF(10, 10, width, 5);
            cell.Text = text;
            cell.FontSize = 8;
            const TReportCellFit fit = FitReportCell(cell);
            const double room = width - 1.2;
            EXPECT_LE(ReportTextWidth(fit.Text, fit.FontSize, false), room);
            EXPECT_GE(fit.FontSize, ReportMinFontSize);
            EXPECT_LE(fit.FontSize, 8);
            if (ReportTextWidth(text, 8, false) <= room) {
                EXPECT_EQ(fit.FontSize, 8);
                EXPECT_EQ(fit.Text, text);
            } else if (ReportTextWidth(text, ReportMinFontSize, false) <= room) {
                EXPECT_FALSE(fit.Cut);
                EXPECT_EQ(fit.Text, text);
            } else if (text.startsWith(u'T')) {
                EXPECT_TRUE(fit.Cut);
                EXPECT_TRUE(fit.Text.endsWith(QStringLiteral("…")));
                EXPECT_TRUE(text.startsWith(fit.Text.chopped(1)));
            } else {
                EXPECT_TRUE(fit.Cut);
                EXPECT_FALSE(fit.Text.isEmpty());
                EXPECT_EQ(fit.Text, QString(fit.Text.size(), u'#'));
            }
        }
    }
}

// The shipped statement's columns hold 8-digit totals at the template's own font size.
TEST(ReportCells, TheShippedTemplateFitsEightDigitTotals)
{
    ReportAccount a;
    TCustFundSummItem *s = a.queries.summaries.Add();
    s->Balance_Start = -12345678.91;
    s->Amount_PL = -12345678.91;
    a.customer.MTMpl = -12345678.91;
    a.customer.Equity = 12345678.91;
    // 10,000 lots closed; profits and commissions of eight digits.
    for (int i = 0; i < 4; ++i) {
        TCustHistoryItem *h = a.closed("H" + QByteArray::number(i), "EURUSD", Mar15 - 1, 250000000, -3086419.7275);
        h->Comm = -308641.97;
    }
    for (int i = 0; i < 2; ++i) {
        TCustBillItem *b = a.bill(a.bills, "B" + QByteArray::number(i), "EURUSD", Mar15 - 1, 6172839);
        b->MTMpl = -6172839.455;
        b->dUnit = 0.0001;
    }
    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                            reports.ReportFileName(CustSingleReport)));
    auto r = reports.BuildSingle(Mar15 - 14, Mar15);
    ASSERT_TRUE(r->TemplateLoaded);
    const TReportDocument doc = r->Prepare();
    QStringList footers;
    for (const TReportPage &p : doc.Pages) {
        for (const TReportRow &row : p.Rows) {
            if (row.Kind != TReportRowKind::Footer && row.Kind != TReportRowKind::Title)
                continue;
            for (const TReportCell &c : row.Cells) {
                const TReportCellFit fit = FitReportCell(c);
                EXPECT_EQ(fit.Text, c.Text);
                EXPECT_EQ(fit.FontSize, c.FontSize)
                    << c.Text.toStdString() << " needs " << ReportTextWidth(c.Text, c.FontSize, c.Bold) + 1.2
                    << " mm, has " << c.Rect.width() << " at x " << c.Rect.left() - 10;
                if (row.Kind == TReportRowKind::Footer)
                    footers << c.Text;
            }
        }
    }
    EXPECT_TRUE(footers.contains(QStringLiteral("10,000.00"))) << footers.join(u'|').toStdString();
    EXPECT_TRUE(footers.contains(QStringLiteral("(12,345,678.91)"))) << footers.join(u'|').toStdString();
    EXPECT_TRUE(footers.contains(QStringLiteral("(1,234,567.88)"))) << footers.join(u'|').toStdString();
    EXPECT_TRUE(footers.contains(QStringLiteral("12,345,678"))) << footers.join(u'|').toStdString();
}

// A save that fails says why in the system's words; the old file stays.
TEST(ReportExport, AFailedExportGivesTheSystemsReason)
{
    ExportFixture f;
    vlmtest::ScratchDir dir;
    const QString target = dir.file("old.csv");
    vlmtest::WriteFile(target, "old report");
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString sizeError;
    const bool ok = ExportReport(f.doc, TReportExportFormat::Csv, target, sizeError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sizeError, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(readFile(target), "old report");

    QString folderError;
    EXPECT_FALSE(ExportReport(f.doc, TReportExportFormat::Csv, dir.file("no/such/dir/r.csv"), folderError));
    EXPECT_EQ(folderError, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// What a reader of the PDF sees: every page, rendered by another program (Ghostscript), has ink.
TEST(ReportExport, PdfPagesAreNotBlank)
{
    const QString gs = QStringLiteral("/usr/bin/gs");
    if (!QFile::exists(gs))
        GTEST_SKIP() << "Ghostscript is not installed";
    ExportFixture f;
    vlmtest::ScratchDir dir;
    QString error;
    ASSERT_TRUE(ExportReport(f.doc, TReportExportFormat::Pdf, dir.file("r.pdf"), error)) << error.toStdString();
    for (int page = 1; page <= f.doc.PageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString png = dir.file(QStringLiteral("page%1.png").arg(page));
        QProcess render;
        render.start(gs,
                     {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r60",
                      QStringLiteral("-dFirstPage=%1").arg(page), QStringLiteral("-dLastPage=%1").arg(page),
                      "-sOutputFile=" + png, dir.file("r.pdf")});
        ASSERT_TRUE(render.waitForFinished(60000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(ink, image.width() * image.height() / 200)
            << "dark pixels on a " << image.width() << "x" << image.height() << " page";
    }
}

namespace {

// A statement from the shipped template with texts too long for their columns: long ids, a
// long English and a long Chinese product name, in all three lists.
struct LongTextStatement
{
    ReportAccount account;
    std::unique_ptr<TAccountReport> report;
    TReportDocument doc;

    LongTextStatement()
    {
        account.product("EURLONG", "EUR/USD spot against the US dollar, rolling", 0.0001, 100000);
        account.product("CNLONG", ToGbk(QStringLiteral("欧元兑美元即期滚动合约长名称")), 0.01, 100);
        for (int i = 0; i < 4; ++i) {
            const QByteArray n = QByteArray::number(i);
            TCustBillItem *b =
                account.bill(account.bills, "B9876543210" + n, i % 2 ? "CNLONG" : "EURLONG", Mar15 - 6 + i, 100000);
            b->MTMpl = i == 0 ? -1234567.5 : 12.25;
            b->OpenPrice = 1.08456;
            b->ClosePrice = 1.09;
            b->dUnit = 0.0001;
            TCustBillItem *p = account.bill(account.pendBills, "P9876543210" + n, "CNLONG", Mar15 - 6 + i, 100);
            p->OpenPrice = 2027.97;
            account.closed("C9876543210" + n, "EURLONG", Mar15 - 3 + i, 100000, -98765.43);
        }
        TAccountReports reports(account.sources(), QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates"));
        report = reports.BuildSingle(Mar15 - 60, Mar15);
        doc = report->Prepare();
    }
};

int displayWidth(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) ? 2 : 1;
}

// A line of the text export by display column: a wide character fills its first column, the
// second is empty.
QStringList byColumn(const QString &line)
{
    QStringList columns;
    for (const QChar c : line) {
        columns << QString(c);
        if (displayWidth(c) == 2)
            columns << QString();
    }
    return columns;
}

} // namespace

// Every text of the page stands in the text export inside the character columns of its box on
// the page, aligned as there; a text too wide for them is cut with "…", never pushed on into
// the next column.
TEST(ReportExport, TextStandsInThePreviewsColumns)
{
    LongTextStatement s;
    ASSERT_EQ(s.doc.PageCount(), 1);
    const QStringList lines = QString::fromUtf8(ReportToText(s.doc)).split(u'\n');
    const auto docLines = s.doc.PageLines(0);
    ASSERT_GE(lines.size(), qsizetype(docLines.size()));
    int cut = 0, rightAligned = 0;
    for (size_t l = 0; l < docLines.size(); ++l) {
        const QStringList columns = byColumn(lines[qsizetype(l)]);
        for (const TReportCell *c : docLines[l]) {
            const QString text = c->Text.simplified();
            if (text.isEmpty() || c->WordWrap || c == docLines[l].back())
                continue; // the last text of a line may run on
            const int from = ReportTextColumn(c->Rect.left());
            const int to = ReportTextColumn(c->Rect.right()) - 1; // one column stays blank
            SCOPED_TRACE(lines[qsizetype(l)].toStdString() + " / " + text.toStdString());
            const QString inside = columns.mid(from, to - from).join(QString()).trimmed();
            if (inside == text) {
                if (c->Align & Qt::AlignRight) {
                    ++rightAligned;
                    EXPECT_FALSE(columns.value(to - 1).trimmed().isEmpty()) << "not right-aligned";
                }
            } else {
                ++cut;
                ASSERT_TRUE(inside.endsWith(QStringLiteral("…"))) << inside.toStdString();
                EXPECT_TRUE(text.startsWith(inside.chopped(1))) << inside.toStdString();
            }
            EXPECT_TRUE(columns.value(to).trimmed().isEmpty()) << "the blank column is taken";
        }
    }
    EXPECT_GE(cut, 8); // the long ids and names
    EXPECT_GE(rightAligned, 30);
}

// CSV and HTML: every row of a list has as many cells as its header, a sum has the decimals of
// its column, every label of the account summary has its value in the next filled cell, and
// the summary's headings stand over their own blocks, as on the page.
TEST(ReportExport, CsvAndHtmlRowsFollowTheirHeadersAndSummaries)
{
    LongTextStatement s;
    const QList<QStringList> csv = parseCsv(QString::fromUtf8(ReportToCsv(s.doc).mid(3)));
    const QString html = QString::fromUtf8(ReportToHtml(s.doc));
    const QList<QStringList> rows = htmlRows(html);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>客户报表</title>")));

    for (const auto &[format, rowsOf] : {std::pair{"CSV", csv}, std::pair{"HTML", rows}}) {
        SCOPED_TRACE(format);
        const QList<QStringList> &table = rowsOf; // clang 14 cannot capture a structured binding
        const auto find = [&table](const QString &first) {
            return std::find_if(table.begin(), table.end(), [&](const QStringList &r) { return r.value(0) == first; });
        };
        const auto column = [](const QStringList &row, const QString &text) { return row.indexOf(text); };
        const auto nextFilled = [](const QStringList &row, qsizetype from) {
            for (qsizetype i = from + 1; i < row.size(); ++i)
                if (!row[i].isEmpty())
                    return row[i];
            return QString();
        };

        // The three lists: header to sum, all of one width; sums with their column's decimals.
        int lists = 0;
        for (auto header = table.begin(); header != table.end(); ++header) {
            if (header->value(0) != QStringLiteral("单号"))
                continue;
            ++lists;
            auto row = header + 1;
            for (; row != table.end() && row->value(0) != QStringLiteral("合计"); ++row)
                EXPECT_EQ(row->size(), header->size()) << row->join(u'|').toStdString();
            ASSERT_NE(row, table.end());
            EXPECT_EQ(row->size(), header->size()) << row->join(u'|').toStdString();
            for (qsizetype i = 1; i < row->size(); ++i) {
                const QString sum = row->at(i);
                if (sum.isEmpty())
                    continue;
                const auto decimals = [](const QString &t) {
                    const qsizetype dot = t.lastIndexOf(u'.');
                    return dot < 0 ? 0 : int(t.size() - dot - 1 - (t.endsWith(u')') ? 1 : 0));
                };
                EXPECT_EQ(decimals(sum), decimals((header + 1)->at(i))) << header->at(i).toStdString();
            }
        }
        EXPECT_EQ(lists, 3);

        // The summary: labels beside their values, headings over their blocks.
        const struct
        {
            const char *label;
            const char *value;
        } pairs[] = {{"起始余额", "0.00"}, {"盈亏", "0.00"},       {"余额", "10,000.00"},
                     {"净值", "9,876.50"}, {"已用保证金", "0.00"}, {"已用 %", "0.00%"}};
        const auto left = find(QStringLiteral("起始余额"));
        ASSERT_NE(left, table.end());
        const qsizetype rightBlock = column(*left, QStringLiteral("余额"));
        ASSERT_GT(rightBlock, 0);
        for (const auto &p : pairs) {
            const QString label = QString::fromUtf8(p.label);
            const auto row =
                std::find_if(table.begin(), table.end(), [&](const QStringList &r) { return r.contains(label); });
            ASSERT_NE(row, table.end()) << p.label;
            const qsizetype at = column(*row, label);
            EXPECT_EQ(nextFilled(*row, at), QString::fromUtf8(p.value)) << p.label;
            EXPECT_EQ(at, label == QStringLiteral("起始余额") || label == QStringLiteral("盈亏") ? 0 : rightBlock)
                << p.label;
        }
        const auto headings = std::find_if(table.begin(), table.end(),
                                           [](const QStringList &r) { return r.contains(QStringLiteral("帐户状况")); });
        ASSERT_NE(headings, table.end());
        EXPECT_EQ(column(*headings, QStringLiteral("帐户摘要")), 0);
        EXPECT_EQ(column(*headings, QStringLiteral("帐户状况")), rightBlock);
    }
}

// RTF: each line is a table row; a list's cells have the edges of its header's cells, and
// those are the edges of the header's boxes on the page.
TEST(ReportExport, RtfRowsAreTablesOnThePreviewsColumns)
{
    LongTextStatement s;
    const QList<QList<RtfCell>> rows = rtfRows(QString::fromLatin1(ReportToRtf(s.doc)));
    ASSERT_FALSE(rows.isEmpty());
    const QString headerStart = QStringLiteral("\\u21333?\\u21495?"); // 单号
    int lists = 0;
    const auto docLines = s.doc.PageLines(0);
    for (auto header = rows.begin(); header != rows.end(); ++header) {
        if (header->isEmpty() || !header->first().Text.contains(headerStart))
            continue;
        ++lists;
        // The header's boxes on the page.
        const auto onPage = std::find_if(docLines.begin(), docLines.end(), [](const auto &line) {
            return !line.empty() && line.front()->Text == QStringLiteral("单号");
        });
        ASSERT_NE(onPage, docLines.end());
        for (const TReportCell *c : *onPage) {
            const int left = int(std::lround((c->Rect.left() - 10) * 1440 / 25.4));
            EXPECT_TRUE(std::any_of(header->begin(), header->end(), [&](const RtfCell &r) { return r.Left == left; }))
                << c->Text.toStdString();
        }
        for (auto row = header + 1; row != rows.end() && !row->first().Text.contains(headerStart); ++row) {
            if (row->size() == 1)
                break; // the next list's heading
            ASSERT_EQ(row->size(), header->size());
            for (qsizetype i = 0; i < row->size(); ++i) {
                EXPECT_EQ((*row)[i].Left, (*header)[i].Left);
                EXPECT_EQ((*row)[i].Right, (*header)[i].Right);
            }
        }
        break; // the first list is enough for the edges; the others share the code
    }
    EXPECT_EQ(lists, 1);

    // The summary: a label's cell reaches to its value's, as the label's box does on the page.
    const auto escaped = [](const QString &text) {
        QString out;
        for (const QChar c : text)
            out += c.unicode() < 0x80 ? QString(c) : QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        return out;
    };
    const auto cellWith = [&](const QList<RtfCell> &row, const QString &text) {
        return std::find_if(row.begin(), row.end(),
                            [&](const RtfCell &c) { return c.Text.endsWith(u' ' + escaped(text)); });
    };
    const auto summary = std::find_if(rows.begin(), rows.end(), [&](const QList<RtfCell> &r) {
        return cellWith(r, QStringLiteral("起始余额")) != r.end();
    });
    ASSERT_NE(summary, rows.end());
    const auto label = cellWith(*summary, QStringLiteral("起始余额"));
    EXPECT_EQ(label->Left, 0);
    EXPECT_EQ(label->Right, int(std::lround(45 * 1440 / 25.4))); // 10 to 55 mm on the page
    EXPECT_EQ((label + 1)->Text, QStringLiteral("\\qr 0.00"));
    const auto balance = cellWith(*summary, QStringLiteral("余额"));
    EXPECT_EQ(balance->Right, (balance + 1)->Left);
    EXPECT_EQ((balance + 1)->Text, QStringLiteral("\\qr 10,000.00"));

    // Right-aligned figures are right-aligned in their cells.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QList<RtfCell> &r) {
        return std::any_of(r.begin(), r.end(), [](const RtfCell &c) { return c.Text.startsWith("\\qr 9,876.50"); });
    }));
}
