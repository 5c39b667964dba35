// The account reports and the dividends window as a user meets them against the demo broker on
// loopback: a practice login, a trade opened and closed today, the report menu entry through the
// range dialog into the preview (printed and exported), the dividends window's own search, and
// the designer that the debug setting opens in place of the preview.
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/exploreractions.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/reports/frmaccountdv.h"
#include "terminal/windows/reports/frmaccountrpt.h"
#include "terminal/windows/reports/frmreportdesigner.h"
#include "terminal/windows/reports/frmreportpreview.h"
#include "terminal/windows/start/terminalstart.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/demobrokersuite.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

QStringList texts(const TReportDocument &doc)
{
    QStringList out;
    for (const TReportPage &page : doc.Pages)
        for (const TReportRow &row : page.Rows)
            for (const TReportCell &cell : row.Cells)
                out << cell.Text;
    return out;
}

class DebugReportGuard final
{
public:
    DebugReportGuard() : m_old(DebugReport) {}
    ~DebugReportGuard() { DebugReport = m_old; }
    DebugReportGuard(const DebugReportGuard &) = delete;
    DebugReportGuard &operator=(const DebugReportGuard &) = delete;

private:
    bool m_old;
};

class ReportsAgainstTheDemoBroker : public DemoBrokerSuite<>
{
protected:
    void SetUp() override
    {
        DemoBrokerSuite::SetUp();
        if (PeerMissing())
            return;
        folder.writeDistribution();
    }

    // Logs in to the practice account and returns the main window.
    TfrmExplorer *login(TTerminalStart &start)
    {
        driver.onWindow<TfrmLoginX>([](TfrmLoginX *w) {
            typeText(w->cmbUser->lineEdit(), "demo");
            typeText(w->edtPwd, "demo");
            w->BitBtn4->click();
        });
        if (!start.Start({"-VLMUM"}))
            return nullptr;
        return qobject_cast<TfrmExplorer *>(start.MainWindow());
    }

    // A trade of the first product opened and closed again at the broker; its ticket.
    QByteArray tradeOnceToday()
    {
        TCustBillItem order = MarketBuy(*AppDM->Products().Items(0), AppDM->Customer(), AppDM->Customer().UnitSize);
        QByteArray err;
        EXPECT_TRUE(AppDM->Trading().NewOrder(order, err)) << err.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([] { return AppDM->Bills().Count() == 1; }, 5000));
        if (AppDM->Bills().Count() != 1)
            return {};
        const QByteArray ticket = AppDM->Bills().Items(0)->BillId;
        EXPECT_TRUE(AppDM->Trading().CloseAll(AppDM->Customer().CustId));
        EXPECT_TRUE(QTest::qWaitFor([] { return AppDM->Bills().Count() == 0; }, 5000));
        return ticket;
    }

    DebugRunGuard debug{false};
    DebugReportGuard debugReport;
    ScratchDir out;
    ModalDriver driver;
};

TEST_F(ReportsAgainstTheDemoBroker, TheStatementOfTodaysTradeIsPreviewedPrintedAndExported)
{
    // The installation's statement template, which lists the closed trades.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                            folder.file(QStringLiteral("vlm_RptCustSingle_cs.dat"))));
    TTerminalStart start({folder.path(), folder.file("user.key")});
    TfrmExplorer *main = login(start);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(DebugReport);
    const QByteArray ticket = tradeOnceToday();
    ASSERT_FALSE(ticket.isEmpty());

    // "客户报表": the range dialog opens on the server's month up to today; the preview shows the
    // statement with today's closed trade, prints it and exports it.
    QDate start1, end1;
    QStringList shown;
    int printedPages = -1;
    bool exported = false;
    driver.onWindow<TfrmAccountRpt>([&](TfrmAccountRpt *dlg) {
        start1 = dlg->dtpStart->date();
        end1 = dlg->dtpEnd->date();
        dlg->btnOk->click();
    });
    driver.onWindow<TfrmReportPreview>([&](TfrmReportPreview *preview) {
        shown = texts(preview->Document());
        preview->resize(900, 760);
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral(VLM_BINARY_DIR "/artefacts/reports"));
        EXPECT_TRUE(preview->grab().save(QStringLiteral(VLM_BINARY_DIR "/artefacts/reports/statement-demo.png")));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.file("statement.pdf"));
        if (preview->PrintTo(printer))
            printedPages = preview->PageCount();
        exported = preview->ExportTo(out.file("statement.csv"));
        preview->reject();
    });
    main->Actions()->actAccountRpt1->trigger();

    const QDate serverToday = DateTimeToDate(AppDM->SysParams().GetServerNow());
    EXPECT_EQ(start1, QDate(serverToday.year(), serverToday.month(), 1));
    EXPECT_EQ(end1, serverToday);
    ASSERT_FALSE(shown.isEmpty()) << "no preview";
    EXPECT_TRUE(shown.contains(QStringLiteral("客户报表")));
    EXPECT_TRUE(shown.contains(QString::fromLatin1(ticket)))
        << "today's trade is in the period: " << ticket.toStdString() << "\n"
        << shown.join(u'|').toStdString();
    EXPECT_GE(printedPages, 1);
    QFile pdf(out.file("statement.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    ASSERT_TRUE(exported);
    QFile csv(out.file("statement.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains(ticket));
}

TEST_F(ReportsAgainstTheDemoBroker, TheDividendsWindowSearchesTheBroker)
{
    TTerminalStart start({folder.path(), folder.file("user.key")});
    TfrmExplorer *main = login(start);
    ASSERT_NE(main, nullptr);

    // The practice account has no dividends: heading and two empty rows, an empty total, and the
    // broker's daily rate.
    int rows = -1;
    QString total, yield;
    driver.onWindow<TfrmAccountDV>([&](TfrmAccountDV *dlg) {
        EXPECT_TRUE(QTest::qWaitFor([dlg] { return !dlg->lblYield->text().isEmpty(); }, 5000));
        rows = dlg->RowCount();
        total = dlg->lblTotal->text();
        yield = dlg->lblYield->text();
        QDir().mkpath(QStringLiteral(VLM_BINARY_DIR "/artefacts/reports"));
        EXPECT_TRUE(dlg->grab().save(QStringLiteral(VLM_BINARY_DIR "/artefacts/reports/dividends-demo.png")));
        dlg->reject();
    });
    main->Actions()->actAccountRpt3->trigger();
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(total, QStringLiteral("红利收益： "));
    EXPECT_EQ(yield, QStringLiteral("收益率(日)：万分之1.5"));
}

// With "Debug" in section "Client" of "CntConfig.ini" the report menu opens the designer: the
// edited design is saved beside the program and its preview shows the edit.
TEST_F(ReportsAgainstTheDemoBroker, TheDebugSettingOpensTheDesigner)
{
    folder.writeFile(QStringLiteral("CntConfig.ini"), "[Client]\r\nDebug=1\r\n");
    TTerminalStart start({folder.path(), folder.file("user.key")});
    TfrmExplorer *main = login(start);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(DebugReport);

    bool saved = false;
    QStringList shown, rangeCaptions, previewCaptions;
    driver.onWindow<TfrmAccountRpt>([&](TfrmAccountRpt *dlg) {
        rangeCaptions << dlg->windowTitle();
        dlg->btnOk->click();
    });
    driver.onWindow<TfrmReportDesigner>([&](TfrmReportDesigner *designer) {
        QString text = designer->Editor->toPlainText();
        designer->Editor->setPlainText(text.replace(QStringLiteral("\"客户报表\""), QStringLiteral("\"客户对账单\"")));
        saved = designer->btnSaveClick();
        designer->btnPreview->click(); // modal: the handler below closes it
        designer->reject();
    });
    driver.onWindow<TfrmReportPreview>([&](TfrmReportPreview *preview) {
        if (shown.isEmpty())
            shown = texts(preview->Document());
        previewCaptions << preview->windowTitle();
        preview->reject();
    });
    main->Actions()->actAccountRpt1->trigger();
    // Each report is named as itself: in the range dialog before it and in the preview the
    // designer opens, which is the report's window, not the designer's.
    main->Actions()->actAccountRpt2->trigger();
    EXPECT_EQ(rangeCaptions, QStringList({QStringLiteral("客户报表"), QStringLiteral("活动报表")}));
    EXPECT_EQ(previewCaptions, QStringList({QStringLiteral("客户报表"), QStringLiteral("活动报表")}));

    EXPECT_TRUE(saved);
    EXPECT_TRUE(shown.contains(QStringLiteral("客户对账单")));
    EXPECT_FALSE(shown.contains(QStringLiteral("客户报表")));
    QFile file(folder.file("vlm_RptCustSingle_cs.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("客户对账单"));
}

} // namespace
