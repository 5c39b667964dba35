// The exports of a prepared report, read back.
#include "public/memtable.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportexport.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/reports/reportfixture.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <csignal>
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
            TCustBillItem *b = account.bill(account.bills, "B" + QByteArray::number(100 + i), "EURUSD", Mar15 - 60 + i, 100000);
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
    auto hasLine = [&rows](const QStringList &start) {
        return std::any_of(rows.begin(), rows.end(), [&start](const QStringList &r) { return r.mid(0, start.size()) == start; });
    };
    EXPECT_TRUE(hasLine({QStringLiteral("帐号:"), QStringLiteral("u100"), QStringLiteral("报表日期:"), QStringLiteral("01/15/2024")}));
    EXPECT_TRUE(hasLine({QStringLiteral("客户:"), QStringLiteral("张三")}));
    const auto position = std::find_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(0) == "B,\"q\""; });
    ASSERT_NE(position, rows.end());
    EXPECT_EQ(position->value(1), QStringLiteral("EUR/USD"));
    const auto first = std::find_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(0) == "B100"; });
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(first->last(), QStringLiteral("(1,234.50)"));
    // The positions' header is printed on both pages.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(0) == QStringLiteral("单号"); }),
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
        ASSERT_TRUE(ExportReport(f.doc, format, dir.file(QString::fromLatin1(name)), error)) << name << error.toStdString();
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
    struct rlimit saved {};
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
