// The chart's dialogs when the window that owns them goes while they run in their own loop (a
// push closes the chart, the program shuts down): the owner takes the dialog with it, and the
// code that ran the dialog neither deletes it a second time nor reads from it; it reports "not
// accepted" and leaves the caller's data as it was. Run under valgrind to see a double delete
// that happens not to crash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "terminal/charts/data/indicators.h"
#include "terminal/charts/dialogs/addstr.h"
#include "terminal/charts/dialogs/chartwindows.h"
#include "terminal/charts/dialogs/frmindcontent.h"
#include "terminal/charts/dialogs/frmindicatorscfg.h"
#include "tests/terminal/windows/modaldriver.h"

namespace {

TIndicators OneDefinition()
{
    TIndicators list;
    TIndicator &ma = list.Add();
    ma.SName = "MA";
    ma.STitle = "MA";
    ma.SProgram = "MA1:MA(CLOSE,5);\r\n";
    return list;
}

// Deletes owner from the first turn of whichever event loop runs next.
void DeleteFromTheNextLoop(QWidget *owner)
{
    QTimer::singleShot(0, [owner] { delete owner; });
}

TEST(ChartDialogs, OwnerDeletedWhileTheDialogRuns)
{
    // Each site runs its dialog on owner and arranges for owner to go while a dialog's loop
    // runs: the dialog's own, or that of a box the dialog opened. True when it reported OK.
    using Run = std::function<bool(QWidget * owner, vlmtest::ModalDriver & driver)>;
    const struct
    {
        const char *Site;
        Run RunOn;
    } cases[] = {
        {"add text",
         [](QWidget *owner, vlmtest::ModalDriver &) {
             DeleteFromTheNextLoop(owner);
             AddTextInput input;
             const bool accepted = TChartWindows().AddText(owner, input);
             EXPECT_TRUE(input.Text.isEmpty());
             return accepted;
         }},
        {"colour box of add text",
         [](QWidget *owner, vlmtest::ModalDriver &driver) {
             driver.onWindow<TAddStr>([](TAddStr *dialog) { dialog->ChooseColor(); });
             driver.onWindow<QColorDialog>([owner](QColorDialog *colours) {
                 colours->setCurrentColor(Qt::red);
                 delete owner;
             });
             AddTextInput input;
             return TChartWindows().AddText(owner, input);
         }},
        {"object list",
         [](QWidget *owner, vlmtest::ModalDriver &) {
             DeleteFromTheNextLoop(owner);
             TIndicators definitions = OneDefinition();
             QByteArrayList shown = {"MA"};
             const bool accepted = TChartWindows().ObjectList(owner, &definitions, shown);
             EXPECT_EQ(shown, QByteArrayList{"MA"});
             return accepted;
         }},
        {"indicator configuration",
         [](QWidget *owner, vlmtest::ModalDriver &) {
             DeleteFromTheNextLoop(owner);
             TIndicators list = OneDefinition();
             const bool accepted = TfrmIndicatorsCfg::Execute(owner, list, true);
             EXPECT_EQ(list, OneDefinition());
             return accepted;
         }},
        {"name box of the indicator configuration",
         [](QWidget *owner, vlmtest::ModalDriver &driver) {
             driver.onWindow<TfrmIndicatorsCfg>([](TfrmIndicatorsCfg *dialog) { dialog->AddIndicator(); });
             driver.onWindow<QInputDialog>([owner](QInputDialog *input) {
                 input->setTextValue(QStringLiteral("BOLL"));
                 delete owner;
             });
             TIndicators list = OneDefinition();
             const bool accepted = TfrmIndicatorsCfg::Execute(owner, list, true);
             EXPECT_EQ(list, OneDefinition());
             return accepted;
         }},
        {"text editor of the indicator configuration",
         [](QWidget *owner, vlmtest::ModalDriver &driver) {
             driver.onWindow<TfrmIndicatorsCfg>([](TfrmIndicatorsCfg *dialog) { dialog->EditIndicatorText(0); });
             driver.onWindow<TfrmIndContent>([owner](TfrmIndContent *editor) {
                 editor->mmConent->setPlainText(QStringLiteral("MA2:MA(CLOSE,10);"));
                 delete owner;
             });
             TIndicators list = OneDefinition();
             const bool accepted = TfrmIndicatorsCfg::Execute(owner, list, true);
             EXPECT_EQ(list, OneDefinition());
             return accepted;
         }},
        {"text editor",
         [](QWidget *owner, vlmtest::ModalDriver &) {
             DeleteFromTheNextLoop(owner);
             QString text = QStringLiteral("MA1:MA(CLOSE,5);");
             const bool accepted = TfrmIndContent::Execute(owner, QStringLiteral("MA"), text);
             EXPECT_EQ(text, QStringLiteral("MA1:MA(CLOSE,5);"));
             return accepted;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Site);
        vlmtest::ModalDriver driver;
        auto *owner = new QWidget;
        const QPointer<QWidget> watched(owner);
        EXPECT_FALSE(c.RunOn(owner, driver));
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

} // namespace
