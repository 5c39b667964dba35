// The indicator configuration dialog and its editing model, the text editor's compile check and
// the object list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "public/gbktext.h"
#include "terminal/charts/dialogs/frmchartobjs.h"
#include "terminal/charts/dialogs/frmindcontent.h"
#include "terminal/charts/dialogs/frmindicatorscfg.h"
#include "terminal/charts/dialogs/indicatorscfgmodel.h"
#include "terminal/core/config/sysresources.h"
#include "tests/terminal/windows/modaldriver.h"

namespace {

// MACD with three parameters and KDJ with one, the way the definitions file holds them.
TIndicators TwoDefinitions()
{
    // Every call builds a fresh list, so a test can change its own copy and still compare the
    // result with a second call.
    TIndicators list;
    TIndicator &macd = list.Add();
    macd.SName = "MACD";
    // STitle and GroupName hold GBK bytes, so the literals are converted here. Checks on stored
    // fields convert as well, while checks on widgets compare QString text.
    macd.STitle = ToGbk(QStringLiteral("平滑异同平均"));
    macd.GroupName = ToGbk(QStringLiteral("趋势"));
    macd.Remark = "*MACD";
    macd.SProgram = "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIFF,M);\r\n";
    // The order fixes the grid rows used by number further down: SHORT is row 0, LONG row 1 and M
    // row 2. All three accept 2 to 200 and start at 12.
    for (const char *name : {"SHORT", "LONG", "M"}) {
        TIndPara &p = macd.Parameters.Add();
        p.SName = p.STitle = name;
        p.VRangeS = "2";
        p.VRangeE = "200";
        p.VDefault = p.Value = "12";
    }
    TIndicator &kdj = list.Add();
    kdj.SName = "KDJ";
    kdj.STitle = "KDJ";
    // N gets a value but no bounds, so it serves as the parameter whose range is not checked.
    TIndPara &n = kdj.Parameters.Add();
    n.SName = n.STitle = "N";
    n.Value = "9";
    return list;
}

// Types text into a cell as the grid's editor would commit it.
void Type(QTableWidget *grid, int row, int column, const QString &text)
{
    // QTableWidget returns null for a cell that was never given an item. The ASSERT leaves only
    // this helper, so the calling test still runs on after such a failure.
    QTableWidgetItem *item = grid->item(row, column);
    ASSERT_NE(item, nullptr);
    // setText makes the table emit its change signals before it returns, so a caller can check on
    // the next line whether the dialog kept or reverted the value.
    item->setText(text);
}

TEST(IndicatorsCfgModel, ParameterValuesMustBeWholeNumbers)
{
    TIndicatorsCfgModel model(TwoDefinitions());
    // Show finds "MACD" from "macd", so the lookup ignores case. It also makes that definition the
    // current one, which SetParamValue then edits.
    ASSERT_NE(model.Show("macd"), nullptr);
    // The cases share one model and depend on their order: Stays is what LONG holds after the
    // step, and a refused text leaves the last accepted one. " 30 " is stored trimmed as 30, so
    // the refusals after it expect 30 until "200" is taken. "+7" is kept with its sign, and "1 2"
    // and "-" then leave +7 in place.
    const struct
    {
        const char *Typed;
        bool Taken;
        const char *Stays;
    } cases[] = {
        {"26", true, "26"},        {" 30 ", true, "30"}, {"-5", false, "30"},  {"abc", false, "30"},
        {"12);X:=1", false, "30"}, {"", false, "30"},    {"1.5", false, "30"}, {"2147483648", false, "30"},
        {"201", false, "30"},      {"1", false, "30"},   {"0", false, "30"},   {"200", true, "200"},
        {"2", true, "2"},          {"+7", true, "+7"},   {"1 2", false, "+7"}, {"-", false, "+7"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(model.SetParamValue("LONG", c.Typed), c.Taken) << c.Typed;
        EXPECT_EQ(model.Current()->Parameters.FindByName("LONG")->Value, QByteArray(c.Stays)) << c.Typed;
    }
    // An unknown name is refused even though 5 would be a valid number.
    EXPECT_FALSE(model.SetParamValue("NOSUCH", "5"));
    // The program line the value goes into stays one INPUT statement.
    EXPECT_EQ(model.Current()->Parameters.FindByName("LONG")->ToText(), "LONG:=INPUT(2,200,12,+7);");
}

// A refused value says why and names the parameter by the title the user sees; bounds that are
// not numbers are not checked.
TEST(IndicatorsCfgModel, RefusalNamesTheParameterAndItsRange)
{
    TIndicators list = TwoDefinitions();
    // Only the title of M changes and its name stays, so the messages below show which of the two
    // the user gets to see.
    list.Items(0)->Parameters.Items(2)->STitle = ToGbk(QStringLiteral("周期"));
    TIndicatorsCfgModel model(list);
    ASSERT_NE(model.Show("MACD"), nullptr);
    QString why;
    EXPECT_FALSE(model.SetParamValueAt(2, "0", &why));
    EXPECT_EQ(why, QStringLiteral("参数 周期 的值须为 2 到 200 之间的整数。"));
    // Emptied so that the next check cannot pass on the text left by the previous refusal.
    why.clear();
    EXPECT_FALSE(model.SetParamValueAt(2, "12.5", &why)) << "INPUT reads whole numbers only";
    EXPECT_EQ(why, QStringLiteral("参数 周期 的值须为 2 到 200 之间的整数。"));
    EXPECT_TRUE(model.SetParamValueAt(2, "9", &why));
    EXPECT_EQ(model.Current()->Parameters.Items(2)->Value, "9");
    // MACD has rows 0 to 2, so 3 is the first index past the end; it is refused rather than read.
    EXPECT_FALSE(model.SetParamValueAt(3, "9")) << "no such row";

    model.Show("KDJ"); // N has no range
    // This is the largest signed 32-bit number. With no bounds it is accepted, whereas the earlier
    // test refuses 2147483648, one more.
    EXPECT_TRUE(model.SetParamValueAt(0, "2147483647"));
    EXPECT_FALSE(model.SetParamValueAt(0, "x", &why));
    // Without bounds the message drops the range and asks only for a whole number.
    EXPECT_EQ(why, QStringLiteral("参数 N 的值须为整数。"));
}

TEST(IndicatorsCfgModel, EditsChangeOnlyTheCopy)
{
    const TIndicators original = TwoDefinitions();
    TIndicatorsCfgModel model(original);
    // A name that is not found leaves no current definition, hence the empty caption on the next
    // line.
    EXPECT_EQ(model.Show("nothing"), nullptr);
    EXPECT_TRUE(model.Caption().isEmpty());
    model.Show("KDJ");
    EXPECT_EQ(model.Caption(), "KDJ - KDJ");
    // SetTitle and SetGroup take a list index and do not depend on which definition is shown: KDJ
    // is current here, yet index 0 changes MACD.
    model.SetTitle(0, "T");
    model.SetGroup(1, "G");
    // NEW is appended as index 2. Deleting index 1, KDJ, then moves it down to 1, which leaves two
    // definitions with NEW in second place.
    model.Add("NEW");
    model.Delete(1);
    EXPECT_EQ(model.Current(), nullptr) << "the shown definition was deleted";
    ASSERT_EQ(model.Indicators().Count(), 2);
    EXPECT_EQ(model.Indicators().Items(0)->STitle, "T");
    EXPECT_EQ(model.Indicators().Items(1)->SName, "NEW");
    // The model worked on its own copy, so the list passed to it still equals a freshly built one.
    EXPECT_EQ(original, TwoDefinitions());
}

TEST(IndicatorsCfgDialog, EmptyListShowsOneEmptyRowAndOkKeepsItEmpty)
{
    TIndicators empty;
    vlmtest::ModalDriver driver;
    // Handlers are registered before Execute, because Execute returns only once the dialog is
    // closed. Each handler therefore has to end by closing it, here with OK.
    driver.onWindow<TfrmIndicatorsCfg>([](TfrmIndicatorsCfg *dialog) {
        EXPECT_EQ(dialog->grdInds->rowCount(), 1);
        // The one row is there for looks and has no item behind it, so code that reads this grid
        // must expect null.
        EXPECT_EQ(dialog->grdInds->item(0, 0), nullptr);
        EXPECT_EQ(dialog->grdParms->rowCount(), 1);
        EXPECT_TRUE(dialog->mmRemark->toPlainText().isEmpty());
        EXPECT_FALSE(dialog->btnAdd->isVisible());
        dialog->btnOK->click();
    });
    EXPECT_TRUE(TfrmIndicatorsCfg::Execute(nullptr, empty, false));
    // The empty row must not come back as a definition when OK copies the result.
    EXPECT_EQ(empty.Count(), 0);
}

TEST(IndicatorsCfgDialog, ChangedValueIsKeptOnlyByOk)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "确定" : "取消");
        TIndicators list = TwoDefinitions();
        // The file name belongs to the caller's list and has to survive when OK hands the edited
        // definitions back.
        list.XmlFileName = QStringLiteral("/somewhere/Chart.ind");
        vlmtest::ModalDriver driver;
        driver.onWindow<TfrmIndicatorsCfg>([ok](TfrmIndicatorsCfg *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("MACD - 平滑异同平均"));
            ASSERT_EQ(dialog->grdParms->rowCount(), 3);
            EXPECT_EQ(dialog->grdParms->item(1, 0)->text(), QStringLiteral("LONG"));
            // Column 0 holds the title and column 1 the value, so this sets LONG to 26.
            Type(dialog->grdParms, 1, 1, QStringLiteral("26"));
            Type(dialog->grdParms, 2, 1, QStringLiteral("12);X:=1")); // refused, the cell reverts
            EXPECT_EQ(dialog->grdParms->item(2, 1)->text(), QStringLiteral("12"));
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
        EXPECT_EQ(TfrmIndicatorsCfg::Execute(nullptr, list, false), ok);
        // The expected list has no file name but must still equal the result, so the comparison
        // does not cover XmlFileName; it is checked separately below.
        TIndicators expected = TwoDefinitions();
        if (ok)
            expected.Items(0)->Parameters.FindByName("LONG")->Value = "26";
        EXPECT_EQ(list, expected);
        EXPECT_EQ(list.XmlFileName, QStringLiteral("/somewhere/Chart.ind"));
    }
}

// A parameter whose title is not its name: the typed value reaches that parameter and stays in
// the cell; a value outside its range is refused with a message and the cell shows the value
// that stays.
TEST(IndicatorsCfgDialog, ParameterCellsWorkByRowAndRefusalsAreShown)
{
    TIndicators list = TwoDefinitions();
    // With title and name different, a lookup of the parameter by the text in its cell would find
    // nothing. The row number has to lead to it.
    list.Items(0)->Parameters.Items(0)->STitle = ToGbk(QStringLiteral("短期"));
    vlmtest::ModalDriver driver;
    driver.onWindow<TfrmIndicatorsCfg>([](TfrmIndicatorsCfg *dialog) {
        EXPECT_EQ(dialog->grdParms->item(0, 0)->text(), QStringLiteral("短期"));
        Type(dialog->grdParms, 0, 1, QStringLiteral("10"));
        EXPECT_EQ(dialog->grdParms->item(0, 1)->text(), QStringLiteral("10"));
        // 0 is below the lower bound of 2. The cell goes back to 10, the last accepted value, and
        // not to the 12 it started with.
        Type(dialog->grdParms, 0, 1, QStringLiteral("0"));
        EXPECT_EQ(dialog->grdParms->item(0, 1)->text(), QStringLiteral("10"));
        Type(dialog->grdParms, 2, 1, QStringLiteral("2.5"));
        EXPECT_EQ(dialog->grdParms->item(2, 1)->text(), QStringLiteral("12"));
        // The click comes 100 ms later, so the dialog's loop goes on after this handler returns
        // and the refusal messages can appear before the dialog closes.
        QTimer::singleShot(100, dialog->btnOK, &QPushButton::click);
    });
    ASSERT_TRUE(TfrmIndicatorsCfg::Execute(nullptr, list, false));
    EXPECT_EQ(list.Items(0)->Parameters.Items(0)->Value, "10");
    EXPECT_EQ(list.Items(0)->Parameters.Items(2)->Value, "12");
    QStringList texts;
    for (const auto &box : driver.boxes)
        texts << box.text;
    // Sorting makes the check independent of the order in which the boxes appeared. M comes first
    // in the expected list although SHORT was refused before it, because Latin letters sort before
    // Chinese characters.
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("参数 M 的值须为 2 到 200 之间的整数。"),
                           QStringLiteral("参数 短期 的值须为 2 到 200 之间的整数。")}));
}

TEST(IndicatorsCfgDialog, ClickingARowShowsThatDefinition)
{
    TfrmIndicatorsCfg dialog;
    // Prepare fills the dialog without running it, so this test needs no driver and no event loop.
    dialog.Prepare(TwoDefinitions(), false);
    // Emitting the grid's own signal stands in for a mouse click on the second row. The parameter
    // grid then shrinks from three rows to one.
    emit dialog.grdInds->cellClicked(1, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("KDJ - KDJ"));
    ASSERT_EQ(dialog.grdParms->rowCount(), 1);
    EXPECT_EQ(dialog.grdParms->item(0, 1)->text(), QStringLiteral("9"));
    // Without editing rights the title cells cannot be edited.
    EXPECT_FALSE(dialog.grdInds->item(1, 1)->flags() & Qt::ItemIsEditable);
}

TEST(IndicatorsCfgDialog, EditingAddsAsksBeforeDeletingAndEditsTitles)
{
    TIndicators list = TwoDefinitions();
    vlmtest::ModalDriver driver;
    // The driver is captured by reference because the handler changes its answer between the two
    // deletions.
    driver.onWindow<TfrmIndicatorsCfg>([&driver](TfrmIndicatorsCfg *dialog) {
        EXPECT_FALSE(dialog->btnAdd->isHidden());
        Type(dialog->grdInds, 0, 1, QStringLiteral("新标题"));
        // The new group goes to KDJ, which is deleted further down, so the final list shows no
        // trace of it.
        Type(dialog->grdInds, 1, 2, QStringLiteral("摆动"));
        dialog->AddIndicator(); // the input box is answered below
        ASSERT_EQ(dialog->grdInds->rowCount(), 3);
        EXPECT_EQ(dialog->grdInds->item(2, 0)->text(), QStringLiteral("BOLL"));

        // DeleteIndicator works on the grid's current row, so KDJ has to be selected first.
        dialog->grdInds->setCurrentCell(1, 0);
        // The same deletion is tried twice: No keeps all three rows, Yes brings them down to two.
        driver.setBoxAnswer(QMessageBox::No);
        dialog->DeleteIndicator();
        EXPECT_EQ(dialog->grdInds->rowCount(), 3);
        driver.setBoxAnswer(QMessageBox::Yes);
        dialog->DeleteIndicator();
        EXPECT_EQ(dialog->grdInds->rowCount(), 2);
        dialog->btnOK->click();
    });
    // AddIndicator waits for this box inside the dialog's handler. The box is answered while that
    // handler is still running, so the new row is already there when AddIndicator returns.
    driver.onWindow<QInputDialog>([](QInputDialog *input) {
        EXPECT_EQ(input->windowTitle(), QStringLiteral("指标"));
        EXPECT_EQ(input->labelText(), QStringLiteral("请输入名称:"));
        input->setTextValue(QStringLiteral("BOLL"));
        input->accept();
    });
    ASSERT_TRUE(TfrmIndicatorsCfg::Execute(nullptr, list, true));
    // Two definitions plus BOLL minus KDJ leaves two, and BOLL moves up from index 2 to 1.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->STitle, ToGbk(QStringLiteral("新标题")));
    EXPECT_EQ(list.Items(1)->SName, "BOLL");
    // Both questions are recorded, the one answered No as well.
    ASSERT_EQ(driver.boxes.size(), 2);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("是否确定要删除该指标？"));
}

TEST(IndicatorsCfgDialog, DoubleClickEditsTheFullText)
{
    TIndicators list = TwoDefinitions();
    vlmtest::ModalDriver driver;
    driver.onWindow<TfrmIndicatorsCfg>([](TfrmIndicatorsCfg *dialog) {
        // The text editor runs nested in this call and is closed by the handler below, so the
        // following lines already see the edited definition.
        emit dialog->grdInds->cellDoubleClicked(1, 0);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("KDJ - 随机指标"));
        EXPECT_EQ(dialog->grdInds->item(1, 1)->text(), QStringLiteral("随机指标"));
        ASSERT_EQ(dialog->grdParms->rowCount(), 2);
        dialog->btnOK->click();
    });
    driver.onWindow<TfrmIndContent>([](TfrmIndContent *editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("KDJ"));
        QString text = editor->mmConent->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("N:=INPUT("))) << text.toStdString();
        // The text carries the title and the parameters as statements. Changing TECHTITLE renames
        // the definition, and the extra INPUT line for M1 raises the parameter count from one to
        // two.
        text.replace(QStringLiteral("TECHTITLE:=KDJ"), QStringLiteral("TECHTITLE:=随机指标"));
        text.replace(QStringLiteral("N:=INPUT("), QStringLiteral("M1:=INPUT(1,9,3,3);\nN:=INPUT("));
        editor->mmConent->setPlainText(text);
        editor->btnOK->click();
    });
    ASSERT_TRUE(TfrmIndicatorsCfg::Execute(nullptr, list, true));
    EXPECT_EQ(list.Items(1)->STitle, ToGbk(QStringLiteral("随机指标")));
    EXPECT_EQ(list.Items(1)->Parameters.Count(), 2);
}

TEST(IndContent, CompileCheckHasOnlyCloseDateAndTime)
{
    // CLOSE, its short form C, DATE and TIME pass. HIGH, VOL, H, L and WINNER fail although they
    // are well formed, and so do an unclosed parenthesis and an empty text.
    const struct
    {
        const char *Text;
        bool Passes;
    } cases[] = {
        {"X:MA(CLOSE,3);", true}, {"X:=C-REF(C,1);\r\nY:IF(X>0,DATE,TIME);", true},
        {"X:MA(HIGH,3);", false}, {"X:=H-L;", false},
        {"X:MA(VOL,3);", false},  {"X:=MA(CLOSE,3", false},
        {"X:WINNER(C);", false},  {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmIndContent::CheckFormula(QString::fromUtf8(c.Text)), c.Passes) << c.Text;

    // CompileCheck reports through a message box, so the driver must exist before the first call
    // to record and answer it.
    vlmtest::ModalDriver driver;
    TfrmIndContent editor;
    editor.mmConent->setPlainText(QStringLiteral("X:MA(HIGH,3);"));
    editor.CompileCheck();
    editor.mmConent->setPlainText(QStringLiteral("X:MA(CLOSE,3);"));
    editor.CompileCheck();
    ASSERT_EQ(driver.boxes.size(), 2);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("代码错误"));
    EXPECT_EQ(driver.boxes[1].text, QStringLiteral("编译通过"));
}

TEST(ChartObjs, UncheckedNamesAreRemovedOnlyByOk)
{
    TIndicators definitions = TwoDefinitions();
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "确定" : "取消");
        // Rebuilt on each pass, since the OK pass removes names from it. RSI has no definition on
        // purpose.
        QByteArrayList shown = {"MACD", "KDJ", "RSI"};
        vlmtest::ModalDriver driver;
        driver.onWindow<TfrmChartObjs>([ok](TfrmChartObjs *dialog) {
            ASSERT_EQ(dialog->lvItems->topLevelItemCount(), 3);
            EXPECT_EQ(dialog->lvItems->topLevelItem(0)->text(1), QStringLiteral("平滑异同平均"));
            EXPECT_EQ(dialog->lvItems->topLevelItem(2)->text(1), QString()) << "no definition of that name";
            EXPECT_EQ(dialog->lvItems->topLevelItem(2)->text(2), QStringLiteral("指标"));
            // MACD and RSI are unchecked, which leaves KDJ. RSI shows that a name without a
            // definition can be removed too.
            dialog->lvItems->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            dialog->lvItems->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
        EXPECT_EQ(TfrmChartObjs::Execute(nullptr, &definitions, shown), ok);
        const QByteArrayList expected = ok ? QByteArrayList{"KDJ"} : QByteArrayList{"MACD", "KDJ", "RSI"};
        EXPECT_EQ(shown, expected);
    }
}

TEST(ChartObjs, AllCheckedRemovesNothing)
{
    QByteArrayList shown = {"MACD"};
    TfrmChartObjs dialog;
    dialog.Prepare(shown);
    // With nothing unchecked, Apply reports false and leaves the list alone.
    EXPECT_FALSE(dialog.Apply(shown));
    EXPECT_EQ(shown.size(), 1);
}

// The chart dialogs in the shipped English file: the messages and row texts that no caption
// shows, on the paths the terminal opens them by (the settings with editing allowed, too).
class ChartDialogsInEnglish : public ::testing::Test
{
protected:
    void SetUp() override
    {
        english.FileName = QStringLiteral(VLM_SOURCE_DIR "/lang/English.lng");
        english.LoadFromFile();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against texts
        // that are not English.
        ASSERT_EQ(english.GetLanguage(), TSYSResources::LangEnglish);
    }

    // Dialogs receive a pointer to this table, so it has to outlive them; as a member of the
    // fixture it lasts for the whole test.
    TSYSResources english;
};

TEST_F(ChartDialogsInEnglish, SettingsAndTheirTextEditorSayWhyAndAskInEnglish)
{
    TIndicators list = TwoDefinitions();
    // With these bounds cleared, the three parameters cover the three wordings of the range
    // message: SHORT has both bounds, LONG only the lower and M only the upper.
    list.Items(0)->Parameters.Items(1)->VRangeE.clear(); // LONG: no upper bound
    list.Items(0)->Parameters.Items(2)->VRangeS.clear(); // M: no lower bound
    vlmtest::ModalDriver driver;
    driver.onWindow<TfrmIndicatorsCfg>([&driver](TfrmIndicatorsCfg *dialog) {
        EXPECT_EQ(dialog->grdParms->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        // Each value breaks a bound its parameter still has: 1 is under 2 for SHORT and LONG, and
        // 201 is over 200 for M.
        Type(dialog->grdParms, 0, 1, QStringLiteral("1"));
        Type(dialog->grdParms, 1, 1, QStringLiteral("1"));
        Type(dialog->grdParms, 2, 1, QStringLiteral("201"));
        // The name box is rejected below, so no row is added. The deletion is declined too, so row
        // 1 is still KDJ when it is double-clicked.
        dialog->AddIndicator();
        dialog->grdInds->setCurrentCell(0, 0);
        driver.setBoxAnswer(QMessageBox::No);
        dialog->DeleteIndicator();
        emit dialog->grdInds->cellDoubleClicked(1, 0);
        // Delayed as in the refusal test above, so that the messages appear before Cancel ends the
        // dialog.
        QTimer::singleShot(100, dialog->btnCancel, &QPushButton::click);
    });
    driver.onWindow<TfrmIndContent>([](TfrmIndContent *editor) {
        EXPECT_EQ(editor->btnCompile->text(), QStringLiteral("Compile"));
        editor->btnCancel->click();
    });
    driver.onWindow<QInputDialog>([](QInputDialog *input) {
        EXPECT_EQ(input->windowTitle(), QStringLiteral("Indicator"));
        EXPECT_EQ(input->labelText(), QStringLiteral("Enter a name:"));
        input->reject();
    });
    // The result is false because the dialog is cancelled; the recorded boxes are what this test
    // is about.
    EXPECT_FALSE(TfrmIndicatorsCfg::Execute(nullptr, list, true, &english));
    QStringList texts;
    for (const auto &box : driver.boxes) {
        texts << box.text;
        // The boxes are captioned in English too, the question as a question.
        EXPECT_EQ(box.title,
                  box.icon == QMessageBox::Question ? QStringLiteral("Question") : QStringLiteral("Information"))
            << box.text.toStdString();
    }
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Delete this indicator?"),
                           QStringLiteral("The value of parameter LONG must be a whole number not below 2."),
                           QStringLiteral("The value of parameter M must be a whole number not above 200."),
                           QStringLiteral("The value of parameter SHORT must be a whole number from 2 to 200.")}));
}

TEST_F(ChartDialogsInEnglish, CompileCheckAndObjectListRowsSpeakEnglish)
{
    vlmtest::ModalDriver driver;
    TfrmIndContent editor;
    editor.ApplyTexts(&english);
    EXPECT_EQ(editor.btnCompile->text(), QStringLiteral("Compile"));
    editor.mmConent->setPlainText(QStringLiteral("X:MA(HIGH,3);"));
    editor.CompileCheck();
    editor.mmConent->setPlainText(QStringLiteral("X:MA(CLOSE,3);"));
    editor.CompileCheck();
    ASSERT_EQ(driver.boxes.size(), 2);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("Code error"));
    EXPECT_EQ(driver.boxes[1].text, QStringLiteral("Compiled without errors"));
    EXPECT_EQ(driver.boxes[1].title, QStringLiteral("Information"));

    TIndicators definitions = TwoDefinitions();
    TfrmChartObjs list;
    // The definitions and the language are set before Prepare builds the rows, because the title
    // and kind texts in the rows come from them.
    list.Indicators = &definitions;
    list.ApplyTexts(&english);
    list.Prepare({"MACD", "RSI"});
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Object List"));
    EXPECT_EQ(list.lvItems->headerItem()->text(2), QStringLiteral("Kind"));
    ASSERT_EQ(list.lvItems->topLevelItemCount(), 2);
    EXPECT_EQ(list.lvItems->topLevelItem(1)->text(2), QStringLiteral("Indicator"));
    EXPECT_EQ(list.lvItems->topLevelItem(0)->text(1), QStringLiteral("平滑异同平均")) << "a definition's title is data";
}

// The group column shows a definition's group as the chart popup's group menu names it, and an
// edit in the shown language keeps the group's design name, by which the popup sorts.
TEST_F(ChartDialogsInEnglish, TheGroupColumnSpeaksThePopupsLanguage)
{
    TIndicators list = TwoDefinitions();
    // These are the design names of groups the popup menu knows, unlike the ones TwoDefinitions
    // sets, so they can be translated.
    list.Items(0)->GroupName = ToGbk(QStringLiteral("趋向类指标"));
    list.Items(1)->GroupName = ToGbk(QStringLiteral("反趋向类指标"));
    // The resource table returns GBK bytes. Entries 15, 16 and 17 are the shown names of the
    // groups used here, in the order trend, counter-trend and volume.
    const QString trend = FromGbk(english.GetResource("TGP", "Popup(15)", ""));
    const QString volume = FromGbk(english.GetResource("TGP", "Popup(17)", ""));
    ASSERT_FALSE(trend.isEmpty());
    vlmtest::ModalDriver driver;
    QStringList shown;
    driver.onWindow<TfrmIndicatorsCfg>([&](TfrmIndicatorsCfg *dialog) {
        // Read before anything is typed, so the list holds the names as the dialog first showed
        // them.
        for (int row = 0; row < 2; ++row)
            shown << dialog->grdInds->item(row, 2)->text();
        Type(dialog->grdInds, 0, 2, volume);                   // a known group, as shown
        Type(dialog->grdInds, 1, 2, QStringLiteral("My own")); // a group of the user's
        dialog->btnOK->click();
    });
    ASSERT_TRUE(TfrmIndicatorsCfg::Execute(nullptr, list, true, &english));
    EXPECT_EQ(shown, (QStringList{trend, FromGbk(english.GetResource("TGP", "Popup(16)", ""))}));
    // The English name typed into row 0 is turned back into the design name before it is stored,
    // while a name the table does not know is stored as typed.
    EXPECT_EQ(FromGbk(list.Items(0)->GroupName), QStringLiteral("能量类指标"));
    EXPECT_EQ(FromGbk(list.Items(1)->GroupName), QStringLiteral("My own"));
    // Without a table the design names stand.
    EXPECT_EQ(ShownGroupName(nullptr, ToGbk(QStringLiteral("其他指标"))), QStringLiteral("其他指标"));
    // Both directions accept a null table; only the conversion between GBK bytes and QString
    // remains.
    EXPECT_EQ(StoredGroupName(nullptr, QStringLiteral("其他指标")), ToGbk(QStringLiteral("其他指标")));
}

} // namespace
