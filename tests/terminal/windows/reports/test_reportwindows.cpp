// The report windows offscreen: the preview over a prepared report, the designer, the report
// range, the dividends list and the deposit page with a stand-in browser.
#include "public/gui/dialogptr.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/queries.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportdesign.h"
#include "terminal/reports/reportformat.h"
#include "terminal/reports/reportperiod.h"
#include "terminal/windows/reports/frmaccountdv.h"
#include "terminal/windows/reports/frmaccountrpt.h"
#include "terminal/windows/reports/frmcustfundinout.h"
#include "terminal/windows/reports/frmreportdesigner.h"
#include "terminal/windows/reports/frmreportpreview.h"
#include "terminal/windows/reports/reportpageview.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/core/netlogcapture.h"
#include "tests/terminal/reports/reportfixture.h"
#include "tests/terminal/windows/modaldriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using vlmtest::Mar15;
using vlmtest::ReportAccount;

namespace {

// A picture of the window beside the build's other screenshots, for a look by eye.
void grab(QWidget *w, const char *name)
{
    const QString dir = QStringLiteral(VLM_BINARY_DIR "/artefacts/reports");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png")));
}

// A customer report of three pages.
TReportDocument threePages(ReportAccount &a)
{
    for (int i = 0; i < 90; ++i)
        a.bill(a.bills, "B" + QByteArray::number(i), "EURUSD", Mar15 - 90 + i, 100000)->dUnit = 0.0001;
    TAccountReports reports(a.sources(), QStringLiteral("/nonexistent"));
    return reports.BuildSingle(Mar15 - 14, Mar15)->Prepare();
}

} // namespace

TEST(ReportPreview, ShowsPrintsAndExportsEveryPage)
{
    ReportAccount a;
    TReportDocument doc = threePages(a);
    ASSERT_EQ(doc.PageCount(), 3);
    TfrmReportPreview preview(doc, QStringLiteral("客户报表"));
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.PageCount(), 3);
    EXPECT_EQ(preview.lblPage->text(), QStringLiteral("1 / 3"));
    preview.btnLast->click();
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.btnFit->click();
    grab(&preview, "report-preview");

    vlmtest::ScratchDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("printed.pdf"));
    ASSERT_TRUE(preview.PrintTo(printer));
    QFile printed(dir.file("printed.pdf"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray pdf = printed.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);

    // Export through the preview's button: the chosen file, its format by the chosen filter
    // when the name has no suffix.
    QStringList boxes;
    preview.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
    preview.SetSaveFile([&dir](QWidget *, const QStringList &filters, QString &filter) {
        filter = filters.at(3); // CSV
        return dir.file("statement");
    });
    preview.btnExport->click();
    QFile csv(dir.file("statement.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("帐号:,u100")));
    EXPECT_TRUE(boxes.isEmpty());

    // A failed export says why in an information box.
    preview.SetSaveFile([&dir](QWidget *, const QStringList &, QString &) { return dir.file("no/such/dir/r.pdf"); });
    preview.btnExport->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("导出失败："))) << boxes[0].toStdString();
}

namespace {

// Pages that differ where they are drawn: a framed "Page n" box at a height that changes from
// page to page.
TReportDocument numberedPages(int count)
{
    TReportDocument doc;
    for (int i = 0; i < count; ++i) {
        TReportCell cell;
        cell.Rect = QRectF(20, 20 + (i % 10) * 25, 170, 20);
        cell.Text = QStringLiteral("Page %1").arg(i + 1);
        cell.FontSize = 36;
        cell.Frame = FrameAll;
        TReportRow row;
        row.Cells.push_back(cell);
        doc.Pages.emplace_back().Rows.push_back(row);
    }
    return doc;
}

// Whether the view shows page Page (0-based) of doc where it says it does: the part in the
// viewport equals the page drawn on its own at the same size.
bool showsPage(TReportPageView &view, const TReportDocument &doc, int Page)
{
    const QRect rect = view.PageRect(Page);
    const QRect shown = rect & view.viewport()->rect();
    if (shown.isEmpty())
        return false;
    QImage page(rect.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    doc.DrawPage(painter, Page, QRectF(QPointF(0, 0), QSizeF(rect.size())));
    painter.end();
    const QImage onScreen = view.viewport()->grab(shown).toImage().convertToFormat(QImage::Format_RGB32);
    return onScreen == page.copy(shown.translated(-rect.topLeft()));
}

} // namespace

// A long report: only the pages in view are drawn, and the steps, the scroll bar and the zoom
// show the page that the label names.
TEST(ReportPreview, DrawsThePagesInViewOnly)
{
    const TReportDocument doc = numberedPages(200);
    TfrmReportPreview preview(doc, QStringLiteral("客户报表"));
    preview.resize(900, 760);
    preview.show();
    QApplication::processEvents();
    TReportPageView &view = *preview.View();
    EXPECT_EQ(view.ZoomMode(), TReportPageView::TZoomMode::FitToWidth);
    EXPECT_EQ(view.PageRect(0).width() + 2 * 12, view.viewport()->width());

    EXPECT_EQ(preview.lblPage->text(), QStringLiteral("1 / 200"));
    EXPECT_TRUE(showsPage(view, doc, 0));
    EXPECT_FALSE(showsPage(view, doc, 1)) << "a fitted page is taller than the window";
    EXPECT_LE(view.DrawnPages(), 2);

    const struct
    {
        const char *step;
        QToolButton *button;
        int page;
    } steps[] = {
        {"last", preview.btnLast, 200}, {"prior", preview.btnPrior, 199},
        {"next", preview.btnNext, 200}, {"next at the end", preview.btnNext, 200},
        {"first", preview.btnFirst, 1}, {"prior at the start", preview.btnPrior, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.button->click();
        QApplication::processEvents();
        EXPECT_EQ(preview.CurrentPage(), s.page);
        EXPECT_EQ(preview.lblPage->text(), QStringLiteral("%1 / 200").arg(s.page));
        EXPECT_TRUE(showsPage(view, doc, s.page - 1));
    }
    EXPECT_LE(view.DrawnPages(), 8);

    // The scroll bar moves the label along.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(preview.lblPage->text(), QStringLiteral("200 / 200"));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    const int middle = preview.CurrentPage();
    EXPECT_TRUE(middle >= 99 && middle <= 101) << middle;
    EXPECT_TRUE(showsPage(view, doc, middle - 1));

    // Zooming keeps the page being read; the whole page fits after "整页".
    view.SetCurrentPage(120);
    const double fitted = view.ZoomFactor();
    preview.btnZoomIn->click();
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), fitted * 1.25);
    EXPECT_EQ(preview.CurrentPage(), 120);
    EXPECT_TRUE(showsPage(view, doc, 119));
    preview.btnZoomOut->click();
    preview.btnZoomOut->click();
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), fitted / 1.25);
    EXPECT_EQ(preview.CurrentPage(), 120);
    preview.btnFit->click();
    EXPECT_EQ(preview.CurrentPage(), 120);
    EXPECT_TRUE(view.viewport()->rect().contains(view.PageRect(119)));
    EXPECT_TRUE(showsPage(view, doc, 119));
}

// At the highest zoom a page would be a picture of hundreds of megabytes: only the part in view
// is drawn, and it is drawn (the corner of the first page's box shows).
// The page count is right from the first paint in any language: a language file written by a
// run through a one-page report holds "1 / 1" under the label's name, and the window's
// translation leaves the position alone while it translates the buttons; the caption is the
// report's title in the table's language.
TEST(ReportPreview, ThePageCountStandsFromTheFirstPaintInEveryLanguage)
{
    TSYSResources table;
    table.AddResource("frmReportPreview", "lblPage", "1 / 1", true);
    table.AddResource("frmReportPreview", "btnPrint", "Print", true);
    table.AddResource("frmReportPreview", "Caption", "Preview", true);
    table.AddResource("frmReportPreview", "SingleTitle", "Statement", true);
    table.AddResource("frmReportPreview", "TradeTitle", "Activity", true);
    EXPECT_EQ(TfrmReportPreview::ReportTitle(&table, CustSingleReport), QStringLiteral("Statement"));
    EXPECT_EQ(TfrmReportPreview::ReportTitle(&table, CustTradeReport), QStringLiteral("Activity"));
    EXPECT_EQ(TfrmReportPreview::ReportTitle(nullptr, CustTradeReport), QStringLiteral("活动报表"));

    // A statement of 10,000 trades: some 200 pages.
    ReportAccount a;
    for (int i = 0; i < 10000; ++i)
        a.bill(a.bills, "B" + QByteArray::number(i), "EURUSD", Mar15 - 11 + i / 1000.0, 100000)->dUnit = 0.0001;
    TAccountReports reports(a.sources(), QStringLiteral("/nonexistent"));
    TfrmReportPreview preview(reports.BuildSingle(Mar15 - 14, Mar15)->Prepare(),
                              TfrmReportPreview::ReportTitle(&table, CustSingleReport));
    const int pages = preview.PageCount();
    EXPECT_GE(pages, 200);
    const QString all = QStringLiteral(" / %1").arg(pages);
    preview.SetResources(&table);
    EXPECT_EQ(preview.lblPage->text(), u'1' + all);
    EXPECT_EQ(preview.btnPrint->text(), QStringLiteral("Print"));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Statement"));
    preview.resize(900, 760);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.lblPage->text(), u'1' + all);
    grab(&preview, "statement-10000-trades");
    preview.btnNext->click();
    EXPECT_EQ(preview.lblPage->text(), u'2' + all);
}

TEST(ReportPreview, AtHighZoomOnlyThePartInViewIsDrawn)
{
    const TReportDocument doc = numberedPages(3);
    TfrmReportPreview preview(doc, QStringLiteral("客户报表"));
    preview.resize(900, 760);
    preview.show();
    QApplication::processEvents();
    TReportPageView &view = *preview.View();
    const qint64 fitted = view.LargestPicture(); // the page fitted to the width
    for (int i = 0; i < 12; ++i)
        preview.btnZoomIn->click();
    ASSERT_DOUBLE_EQ(view.ZoomFactor(), 8);
    const QRect page = view.PageRect(0);
    const double pxPerMm = page.width() / 210.0;
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + page.left() + int(15 * pxPerMm));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + page.top() + int(15 * pxPerMm));
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += qGray(shot.pixel(x, y)) < 64;
    EXPECT_GT(ink, 100) << "the box's corner is drawn";
    const double ratio = view.devicePixelRatioF();
    EXPECT_LE(
        view.LargestPicture(),
        std::max(fitted, qint64(view.viewport()->width() * ratio + 1) * qint64(view.viewport()->height() * ratio + 1)));
}

// A report without pages opens an empty preview that steps nowhere.
TEST(ReportPreview, ShowsAReportWithoutPages)
{
    TfrmReportPreview preview(TReportDocument{}, QStringLiteral("客户报表"));
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.lblPage->text(), QStringLiteral("0 / 0"));
    for (QToolButton *b : {preview.btnLast, preview.btnNext, preview.btnZoomIn, preview.btnFit})
        b->click();
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_FALSE(preview.grab().isNull());
    EXPECT_EQ(preview.View()->DrawnPages(), 0);
}

// The export file dialog and the print dialog run in their own loop. When the window that owns
// the preview goes meanwhile, the preview and its dialog go with it: nothing is deleted twice,
// and nothing is written, printed or reported.
TEST(ReportPreview, OwnerDeletedWhileItsFileOrPrintDialogRuns)
{
    const TReportDocument doc = numberedPages(2);
    const struct
    {
        const char *Step;
        void (TfrmReportPreview::*Run)();
    } cases[] = {
        {"export", &TfrmReportPreview::ExportWithDialog},
        {"print", &TfrmReportPreview::PrintWithDialog},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Step);
        auto *owner = new QWidget;
        const QPointer<QWidget> watched(owner);
        auto preview = MakeDialog<TfrmReportPreview>(doc, QStringLiteral("客户报表"), owner);
        vlmtest::ModalDriver driver;
        driver.onWindow<QFileDialog>([owner](QFileDialog *) { delete owner; });
        driver.onWindow<QPrintDialog>([owner](QPrintDialog *) { delete owner; });
        ((*preview).*c.Run)();
        EXPECT_TRUE(watched.isNull());
        EXPECT_FALSE(preview);
        EXPECT_TRUE(driver.boxes.isEmpty());
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

namespace {

bool hasText(const TReportDocument &doc, const QString &text)
{
    for (const TReportPage &page : doc.Pages)
        for (const TReportRow &row : page.Rows)
            for (const TReportCell &cell : row.Cells)
                if (cell.Text == text)
                    return true;
    return false;
}

} // namespace

// The designer of the debug setting: an edit of the built-in design shows in its preview, is
// saved as the report's template file and is what the next report is built with; a broken
// edit is refused and leaves the file as it was.
TEST(ReportDesigner, ASavedEditIsWhatThePreviewAndTheNextReportShow)
{
    ReportAccount a;
    vlmtest::ScratchDir dir;
    TAccountReports reports(a.sources(), dir.path());
    const auto report = reports.BuildSingle(Mar15 - 14, Mar15);
    ASSERT_FALSE(report->TemplateLoaded);
    ASSERT_TRUE(hasText(report->Prepare(), QStringLiteral("客户报表")));

    TfrmReportDesigner designer(*report);
    QStringList boxes;
    designer.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
    std::vector<TReportDocument> previews;
    designer.SetPreview([&previews](QWidget *, TAccountReport &r) { previews.push_back(r.Prepare()); });
    designer.show();
    QString text = designer.Editor->toPlainText();
    ASSERT_TRUE(text.contains(QStringLiteral("\"客户报表\""))) << text.left(400).toStdString();
    designer.Editor->setPlainText(text.replace(QStringLiteral("\"客户报表\""), QStringLiteral("\"客户对账单\"")));

    designer.btnPreview->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(hasText(previews[0], QStringLiteral("客户对账单")));
    EXPECT_FALSE(hasText(previews[0], QStringLiteral("客户报表")));
    EXPECT_FALSE(QFile::exists(report->TemplateFile)) << "a preview does not save";

    ASSERT_TRUE(designer.btnSaveClick());
    EXPECT_EQ(report->TemplateFile, reports.ReportFileName(CustSingleReport));
    QFile saved(report->TemplateFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray savedBytes = saved.readAll();
    saved.close();
    EXPECT_TRUE(savedBytes.contains("客户对账单"));
    const auto next = TAccountReports(a.sources(), dir.path()).BuildSingle(Mar15 - 14, Mar15);
    EXPECT_TRUE(next->TemplateLoaded) << next->TemplateError.toStdString();
    EXPECT_TRUE(hasText(next->Prepare(), QStringLiteral("客户对账单")));
    EXPECT_TRUE(boxes.isEmpty());

    designer.Editor->setPlainText(QStringLiteral("{ \"format\": "));
    EXPECT_FALSE(designer.btnSaveClick());
    designer.btnPreview->click();
    EXPECT_EQ(previews.size(), 1u);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("报表模板有误："))) << boxes[0].toStdString();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), savedBytes);
}

// The boxes of a failed export and of a failed template save give the system's reason: a
// folder that is not there, a file-size limit.
TEST(ReportDesigner, FailedSavesShowTheSystemsReason)
{
    struct Case
    {
        const char *name;
        bool missingFolder;
        int error;
    };
    const Case cases[] = {{"missing folder", true, ENOENT}, {"file-size limit", false, EFBIG}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportAccount a;
        vlmtest::ScratchDir dir;
        const QString folder = c.missingFolder ? dir.file("not/there") : dir.path();
        TAccountReports reports(a.sources(), folder);
        const auto report = reports.BuildSingle(Mar15 - 14, Mar15);
        QStringList boxes;
        TfrmReportDesigner designer(*report);
        designer.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
        TfrmReportPreview preview(report->Prepare(), QStringLiteral("客户报表"));
        preview.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
        preview.SetSaveFile([&](QWidget *, const QStringList &, QString &) { return folder + "/statement.html"; });

        struct rlimit saved = {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (!c.missingFolder) {
            struct rlimit small = saved;
            small.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool savedTemplate = designer.btnSaveClick();
        preview.btnExport->click();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(savedTemplate);
        // The system's reason as the program's file functions word it.
        QString reason = QString::fromLocal8Bit(std::strerror(c.error));
        if (c.missingFolder) {
            QFile probe(folder + "/probe");
            EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
            reason = probe.errorString();
        }
        EXPECT_EQ(boxes, (QStringList{QStringLiteral("保存失败：") + reason, QStringLiteral("导出失败：") + reason}));
    }
}

// The designer's and the preview's messages come from the text table, looked up when the
// windows get it; a translation whose placeholders do not fit the reason gives way to the
// built-in text.
TEST(ReportDesigner, MessagesAndCaptionComeFromTheTextTable)
{
    ReportAccount a;
    vlmtest::ScratchDir dir;
    const QString folder = dir.file("not/there");
    TAccountReports reports(a.sources(), folder);
    const auto report = reports.BuildSingle(Mar15 - 14, Mar15);
    TSYSResources table;
    table.AddResource("frmReportDesigner", "CaptionFormat", "Report design - %s", true);
    table.AddResource("frmReportDesigner", "btnSave", "Save", true);
    table.AddResource("frmReportDesigner", "SaveFailed", "Saving failed: %s", true);
    table.AddResource("frmReportDesigner", "TemplateError", "Bad template %d", true);
    table.AddResource("frmReportPreview", "ExportFailed", "Export failed: %s", true);
    QStringList boxes;
    TfrmReportDesigner designer(*report);
    designer.SetResources(&table);
    designer.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
    TfrmReportPreview preview(report->Prepare(), QStringLiteral("Statement"));
    preview.SetResources(&table);
    preview.SetInfoBox([&boxes](QWidget *, const QString &text) { boxes << text; });
    preview.SetSaveFile([&](QWidget *, const QStringList &, QString &) { return folder + "/statement.html"; });

    EXPECT_EQ(designer.windowTitle(), QStringLiteral("Report design - ") + QString::fromLatin1(report->Name));
    EXPECT_EQ(designer.btnSave->text(), QStringLiteral("Save"));
    EXPECT_EQ(designer.lblFile->text(), report->TemplateFile); // a file name, not a caption
    EXPECT_FALSE(designer.btnSaveClick());
    preview.btnExport->click();
    QFile probe(folder + "/probe");
    EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
    const QString reason = probe.errorString();
    designer.Editor->setPlainText(QStringLiteral("not a template"));
    EXPECT_FALSE(designer.ApplyText());
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0], QStringLiteral("Saving failed: ") + reason);
    EXPECT_EQ(boxes[1], QStringLiteral("Export failed: ") + reason);
    EXPECT_TRUE(boxes[2].startsWith(QStringLiteral("报表模板有误："))) << boxes[2].toStdString();
}

TEST(ReportRange, OpensOnTheServersMonthAndRefusesAnEndBeforeTheStart)
{
    TCustomerItem customer;
    customer.CustId = "u100";
    customer.FirstName = QByteArray("\xd5\xc5\xc8\xfd");
    TDlgEnv env;
    env.Customer = &customer;
    const double serverNow = Mar15 + 0.75; // 15 March 2024, 18:00 on the server's clock

    struct Case
    {
        const char *name;
        QDate start, end;
        bool accepted;
    };
    const Case cases[] = {
        {"as opened", {}, {}, true},
        {"one day", QDate(2024, 3, 10), QDate(2024, 3, 10), true},
        {"end before start", QDate(2024, 3, 10), QDate(2024, 3, 9), false},
        {"across a year", QDate(2023, 12, 1), QDate(2024, 1, 31), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmAccountRpt>(env, nullptr, serverNow);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("客户报表"));
        // Captioned for the report it asks the period of.
        dlg->ShowReport(CustTradeReport);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("活动报表"));
        dlg->ShowReport(CustSingleReport);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("客户报表"));
        EXPECT_EQ(dlg->edtCustId->text(), QStringLiteral("u100"));
        EXPECT_EQ(dlg->edtName->text(), QStringLiteral("张三"));
        EXPECT_EQ(dlg->dtpStart->date(), QDate(2024, 3, 1));
        EXPECT_EQ(dlg->dtpEnd->date(), QDate(2024, 3, 15));
        dlg->show();
        if (c.start.isValid()) {
            dlg->dtpStart->setDate(c.start);
            dlg->dtpEnd->setDate(c.end);
        }
        dlg->btnOk->click();
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg->isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(DateTimeToDate(dlg->StartDate()), c.start.isValid() ? c.start : QDate(2024, 3, 1));
            EXPECT_EQ(DateTimeToDate(dlg->EndDate()), c.end.isValid() ? c.end : QDate(2024, 3, 15));
            // The period takes in the whole end day, so a report ending today has today's trades.
            EXPECT_DOUBLE_EQ(dlg->StartDate(), DateToDateTime(DateTimeToDate(dlg->StartDate())));
            EXPECT_DOUBLE_EQ(dlg->EndDate(), ReportPeriodEnd(DateTimeToDate(dlg->EndDate())));
            EXPECT_EQ(ReportDate(dlg->EndDate()),
                      DateTimeToDate(dlg->EndDate()).toString(QStringLiteral("MM/dd/yyyy")));
        }
    }
}

namespace {

struct DividendsFixture
{
    TCustomerItem customer;
    TDlgEnv env;
    std::vector<double> amounts;
    bool ok = true;
    int queries = 0;
    int waitMs = 0; // the query's wait, during which events run
    std::optional<TCustFund_Query> last;

    DividendsFixture()
    {
        customer.CustId = "u100";
        customer.itype = 1;
        env.Customer = &customer;
    }

    TDialogPtr<TfrmAccountDV> open()
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmAccountDV>(env, nullptr);
        dlg->SetParam([](const QByteArray &name) { return name == "SYSBalancePF" ? QByteArray("1.5") : QByteArray(); });
        dlg->SetQueryFunds([this](const TCustFund_Query &q, TCustFunds &funds) {
            ++queries;
            last.emplace();
            last->Assign(q);
            if (waitMs)
                QTest::qWait(waitMs);
            if (!ok)
                return false;
            for (size_t i = 0; i < amounts.size(); ++i) {
                TCustFundItem *f = funds.Add();
                f->AMOUNT = amounts[i];
                f->DTLOG = Mar15 + 0.5 + double(i) / 24;
                f->DES = "dividend " + QByteArray::number(int(i + 1));
            }
            return true;
        });
        return dlg;
    }
};

} // namespace

TEST(Dividends, FirstSearchRunsByItselfAndListsTheMovementsWithTheirTotal)
{
    DividendsFixture f;
    f.amounts = {1.10, 2.20, 0, 3.30, -1.00};
    auto dlg = f.open();
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("账户红利"));
    EXPECT_EQ(dlg->btnSearch->text(), QStringLiteral("检索"));
    EXPECT_EQ(dlg->dtpStartDate->date(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(dlg->dtpEndTime->time(), QTime(23, 59, 59));
    EXPECT_EQ(f.queries, 0);
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.queries == 1; }, 3000));

    ASSERT_EQ(dlg->RowCount(), 6);
    EXPECT_EQ(dlg->Cell(1, 0), QStringLiteral("日期"));
    EXPECT_EQ(dlg->Cell(2, 0), QStringLiteral("金额"));
    EXPECT_EQ(dlg->Cell(3, 0), QStringLiteral("说明"));
    const QStringList amounts = {"1.10", "2.20", "", "3.30", "-1.00"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(dlg->Cell(0, i), QString::number(i));
        EXPECT_EQ(dlg->Cell(2, i), amounts[i - 1]) << i;
    }
    EXPECT_EQ(dlg->Cell(1, 1), QStringLiteral("2024-03-15 12:00:00"));
    EXPECT_EQ(dlg->Cell(3, 5), QStringLiteral("dividend 5"));
    EXPECT_EQ(dlg->lblTotal->text(), QStringLiteral("红利收益： 5.60"));
    EXPECT_EQ(dlg->lblYield->text(), QStringLiteral("收益率(日)：万分之1.5"));
    EXPECT_TRUE(dlg->btnSearch->isEnabled());
    grab(dlg.get(), "dividends");

    // The query: the customer, company "ROOT", dividends only, the pickers' dates and times.
    ASSERT_TRUE(f.last);
    EXPECT_EQ(f.last->CustId, "u100");
    EXPECT_EQ(f.last->CompId, "ROOT");
    EXPECT_EQ(f.last->SubCust, 1);
    EXPECT_EQ(f.last->CustiType, 1);
    EXPECT_EQ(f.last->stype, "DV");
    EXPECT_DOUBLE_EQ(f.last->dtStart, DateToDateTime(QDate::currentDate().addDays(-1)));
    EXPECT_NEAR(f.last->dtEnd, DateToDateTime(QDate::currentDate()) + 86399.0 / 86400, 1e-9);

    // A failed query: heading and two empty rows, an empty total.
    f.ok = false;
    dlg->btnSearch->click();
    EXPECT_EQ(dlg->RowCount(), 3);
    EXPECT_EQ(dlg->Cell(2, 1), QString());
    EXPECT_EQ(dlg->lblTotal->text(), QStringLiteral("红利收益： "));
}

// A click before the timer, whose search waits past the timer's time: one search in all.
TEST(Dividends, ASearchIsNotStartedTwice)
{
    DividendsFixture f;
    f.waitMs = 800;
    auto dlg = f.open();
    dlg->show();
    dlg->btnSearch->click();
    QTest::qWait(700);
    EXPECT_EQ(f.queries, 1);
    EXPECT_FALSE(dlg->Timer().isActive());
}

namespace {

class StubPage final : public TWebPage
{
public:
    explicit StubPage(QWidget *parent, QList<QUrl> &loads) : m_widget(new QWidget(parent)), m_loads(loads) {}
    QWidget *Widget() const override { return m_widget; }
    void Load(const QUrl &Address) override { m_loads << Address; }

private:
    QPointer<QWidget> m_widget;
    QList<QUrl> &m_loads;
};

} // namespace

TEST(DepositPage, OnlyWebAddressesAreOpened)
{
    QList<QUrl> loads;
    const TWebPageFactory stub = [&loads](QWidget *parent) { return std::make_unique<StubPage>(parent, loads); };
    const struct
    {
        const char *address;
        bool opened;
    } cases[] = {
        {"http://127.0.0.1:8080/pay?id=u100", true},
        {"HTTPS://127.0.0.1/pay", true},
        {"file:///x", false},
        {"javascript:alert(1)", false},
        {"ftp://127.0.0.1/x", false},
        {"http://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        loads.clear();
        vlmtest::NetLogCapture log;
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmCustFundInOut>(TDlgEnv{}, nullptr, stub);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("客户出入金"));
        EXPECT_EQ(dlg->size(), QSize(1049, 606));
        EXPECT_EQ(dlg->Navigate(QString::fromLatin1(c.address)), c.opened);
        EXPECT_EQ(loads.size(), c.opened ? 1 : 0);
        if (c.opened)
            EXPECT_EQ(loads[0], QUrl(QString::fromLatin1(c.address)));
        else
            EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("not opened")))
                << log.lines().join(u'\n').toStdString();
    }
    // OpenPage shows nothing for a refused address.
    EXPECT_FALSE(TfrmCustFundInOut::OpenPage(nullptr, QStringLiteral("file:///etc/passwd"), stub));

    // The main window asks the build whether it has a browser; the answer follows the build option.
#ifdef VLM_HAVE_WEBENGINE
    EXPECT_TRUE(WebPageAvailable());
#else
    EXPECT_FALSE(WebPageAvailable());
    auto without = TfrmBaseDlgEx::Create<TfrmCustFundInOut>(nullptr);
    EXPECT_EQ(without->Page(), nullptr);
    EXPECT_FALSE(without->Navigate(QStringLiteral("https://127.0.0.1/pay")));
#endif
}
