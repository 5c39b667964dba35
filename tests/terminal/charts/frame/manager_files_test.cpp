// The chart manager and its two files: the template of shown indicators ("chartind.dat") and the
// indicator definitions ("Chart.ind", the installation's own), read when a chart opens and
// written by the configuration dialog.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTableWidget>

#include <csignal>
#include <sys/resource.h>

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/dialogs/frmindicatorscfg.h"
#include "terminal/charts/formula/gs.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/charts/data/historybytes.h"
#include "tests/terminal/windows/modaldriver.h"

namespace {

using namespace historybytes;

// Each test gets its own folder with a copy of the shipped definitions, because the configuration
// dialog rewrites "Chart.ind" in place. The usual order is WriteTemplate(), Open(), History(),
// ConfigureMacdShort(): the template has to be on disk before the chart opens, and the panes exist
// only once the bars have arrived.
class ManagerFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/data/Chart.ind"), dir.file("Chart.ind")));
        // QFile::copy takes the permissions of the source along, so a read-only source tree would
        // give a copy that cannot be written either.
        QFile::setPermissions(dir.file("Chart.ind"), QFile::ReadOwner | QFile::WriteOwner);
    }

    // A failed ASSERT leaves only this helper, not the test that called it.
    void WriteTemplate(const QByteArray &bytes)
    {
        QFile f(dir.file("chartind.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A manager on the folder with one chart opened (its history is not asked of any server).
    TfrmStockChart *Open()
    {
        // On a second call in the same test the new manager is built before the old one is
        // destroyed.
        mng = std::make_unique<TZKChartXMng>(nullptr, dir.path());
        mng->resize(900, 600);
        mng->AddEmptyTab();
        mng->OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
        TfrmStockChart *frame = mng->ActiveChart();
        frame->Container()->RetryDelaysMs.clear();
        return frame;
    }

    // Sixty M30 bars a day back: the panes are built when they arrive.
    static void History(TfrmStockChart *frame)
    {
        const QDate day = QDate::currentDate().addDays(-1);
        // Bar i starts 1800 * i seconds after yesterday's midnight in UTC, so bar 59 starts 29.5
        // hours after bar 0. Prices climb by 0.001 a bar: 1.1 in the first becomes 1.159 in the
        // last.
        const quint32 start = static_cast<quint32>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
        QByteArray reply = replyHeader("EURUSD", 30);
        for (int i = 0; i < 60; ++i)
            reply += bar(start + 1800u * quint32(i), 1.1 + i * 0.001, 1.09 + i * 0.001, 1.12 + i * 0.001,
                         1.105 + i * 0.001, 10);
        frame->Container()->ReplyArrived(reply.constData(), int(reply.size()));
    }

    // A missing indicator and a missing parameter both give "?", so a comparison fails with a
    // readable value instead of following a null pointer.
    static QByteArray ParamValue(const TIndicators &list, const char *ind, const char *param)
    {
        const TIndicator *i = list.FindByName(ind);
        const TIndPara *p = i ? i->Parameters.FindByName(param) : nullptr;
        return p ? p->Value : QByteArray("?");
    }

    // Runs the configuration dialog from the manager: MACD's SHORT is typed as `value`, then OK.
    void ConfigureMacdShort(const QString &value)
    {
        vlmtest::ModalDriver driver;
        // The handler is registered first, because ConfigIndicators() below returns only after the
        // dialog has been closed, here by the click on OK.
        driver.onWindow<TfrmIndicatorsCfg>([value](TfrmIndicatorsCfg *dialog) {
            int row = 0;
            // item() gives null past the last row, which ends the search. The ASSERT below then
            // tells "not found" from a match.
            while (dialog->grdInds->item(row, 0) && dialog->grdInds->item(row, 0)->text() != QStringLiteral("MACD"))
                ++row;
            ASSERT_NE(dialog->grdInds->item(row, 0), nullptr);
            // Emitted by hand in place of a mouse click. The next check relies on the parameter
            // grid showing MACD's parameters by then, with SHORT in row 0.
            emit dialog->grdInds->cellClicked(row, 0);
            ASSERT_EQ(dialog->grdParms->item(0, 0)->text(), QStringLiteral("SHORT"));
            dialog->grdParms->item(0, 1)->setText(value);
            dialog->btnOK->click();
        });
        mng->ConfigIndicators();
        // Copied out because the driver ends with this function.
        boxes = driver.boxes;
    }

    vlmtest::ScratchDir dir;
    // Declared after the folder, so the manager is destroyed before it.
    std::unique_ptr<TZKChartXMng> mng;
    QList<vlmtest::ModalDriver::Box> boxes;
};

TEST_F(ManagerFiles, TemplateGivesTheShownIndicatorsAndMaWhenItHasNone)
{
    const struct
    {
        const char *What;
        QByteArray Bytes; // empty with Missing: no file at all
        bool Missing;
        // The expected names are in upper case and in file order: "kdj" gives KDJ. In the last
        // case the blank line and the one of spaces give nothing, three spellings of macd give one
        // MACD, and RSI counts although its line ends in a bare "\n".
        QList<QByteArray> Shown;
    } cases[] = {
        {"missing", {}, true, {"MA"}},
        {"empty", "", false, {"MA"}},
        {"names", "MACD\r\nkdj\r\n", false, {"MACD", "KDJ"}},
        {"blank lines and repeats in other case", "\r\nmacd\r\n  \r\nMACD\r\nMacd\r\nRSI\n", false, {"MACD", "RSI"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Takes away the file of the case before, so that "missing" holds whatever the order of
        // the table.
        QFile::remove(dir.file("chartind.dat"));
        if (!c.Missing)
            WriteTemplate(c.Bytes);
        TfrmStockChart *frame = Open();
        EXPECT_EQ(frame->Chart->ShownIndicators(), c.Shown);
    }
}

TEST_F(ManagerFiles, TemplateIsReadToOneMebibyteOfWholeLinesAndTheCutIsLogged)
{
    QByteArray bytes = "MACD\r\n";
    int lines = 1;
    while (bytes.size() < (1 << 20) + 5000) {
        // Numbered names are all different, so none is dropped as a repeat and the number shown
        // can be compared with the number of lines.
        bytes += "N" + QByteArray::number(lines) + "\r\n";
        ++lines;
    }
    bytes += "MACD\r\n"; // a repeat past the cut
    WriteTemplate(bytes);
    const QByteArray kept = bytes.left(1 << 20);
    // A line counts as whole only if its "\n" lies within the first 1048576 bytes; the cut tail
    // has none.
    const qsizetype wholeLines = kept.count('\n');

    const QString logFile = dir.file("test.log");
    {
        LogFileRedirect redirect(logFile);
        Open();
    }
    const QList<QByteArray> &shown = mng->ActiveChart()->Chart->ShownIndicators();
    EXPECT_EQ(shown.size(), wholeLines);
    EXPECT_EQ(shown.first(), "MACD");
    // MACD is the first line and N1 the second, so with 3 whole lines the last would be N2.
    EXPECT_EQ(shown.last(), "N" + QByteArray::number(wholeLines - 1)) << "the line the cap cuts is left out";
    EXPECT_TRUE(vlmtest::ReadFile(logFile).contains("chartind.dat is larger than 1048576 bytes"));
}

TEST_F(ManagerFiles, ConfiguredParametersAreSavedAndThePanesRebuilt)
{
    WriteTemplate("MACD\r\n");
    TfrmStockChart *frame = Open();
    History(frame);
    // The reference is used again after the dialog, so the test also needs the engine object to
    // outlive the rebuild and to take the new value in place.
    TGS &pane = frame->Chart->PaneEngine(1);
    ASSERT_EQ(pane.ConstValue("short"), std::optional<std::string>("12"));

    ConfigureMacdShort(QStringLiteral("10"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ParamValue(mng->Indicators, "MACD", "SHORT"), "10");
    EXPECT_EQ(pane.ConstValue("short"), std::optional<std::string>("10")) << "the pane runs the new value";
    // Read into a fresh list, so the checks below see the file and not the manager's memory.
    TIndicators onDisk;
    ASSERT_TRUE(onDisk.LoadFromXml(dir.file("Chart.ind")));
    EXPECT_EQ(ParamValue(onDisk, "MACD", "SHORT"), "10");
    EXPECT_EQ(onDisk.Count(), mng->Indicators.Count());
}

// A save that cannot be completed (here a file size limit) keeps the old file and the old
// definitions, tells the user with the system's reason, and the charts go on with what the
// file holds.
TEST_F(ManagerFiles, ConfiguredParametersThatCannotBeSavedAreNotApplied)
{
    WriteTemplate("MACD\r\n");
    TfrmStockChart *frame = Open();
    History(frame);
    const QByteArray before = vlmtest::ReadFile(dir.file("Chart.ind"));

    struct rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, a write past the limit fails with an error
    // code that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConfigureMacdShort(QStringLiteral("10"));
    // Limit and handler belong to the whole process, so they are put back before the checks: a
    // failing ASSERT would leave the test at once.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.size(), 1);
    const QString text = boxes[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("指标参数未能保存，修改未生效。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Chart.ind"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("未知错误"))) << "the system gave its reason: " << text.toStdString();
    EXPECT_EQ(vlmtest::ReadFile(dir.file("Chart.ind")), before);
    EXPECT_EQ(ParamValue(mng->Indicators, "MACD", "SHORT"), "12");
    EXPECT_EQ(frame->Chart->PaneEngine(1).ConstValue("short"), std::optional<std::string>("12"));
}

} // namespace
