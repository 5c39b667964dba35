/*
 * Checks how a table of captions, keyed by form name and object name, is applied to a live Qt
 * form. Applying works both ways: widgets take the texts the table has, and the table takes the
 * design texts it lacks, so no test shares a form or a table with another. Most tests use the
 * single call TCaptionAdapter::Apply. The last two hold an adapter instead, which collects the
 * captions when it is constructed and sets them on the form in WriteBack, so that something can
 * happen in between.
 */
#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/windows/base/captionadapter.h"
#include "tests/support/fifowatch.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A form with one of each kind of captioned object.
class SampleForm final : public QDialog
{
public:
    // The order of creation is part of the test data: the collecting test expects Label1, BitBtn1,
    // chbRemind and GroupBox1 as the first four names. Put new objects after these.
    SampleForm()
    {
        setObjectName("frmSample");
        setWindowTitle("Sample");
        // Has to come before the first call of add, which fetches this layout through layout().
        auto *layout = new QVBoxLayout(this);
        label = add<QLabel>("Label1", "Name:");
        button = add<QPushButton>("BitBtn1", "OK");
        check = add<QCheckBox>("chbRemind", "Remember me?");
        group = new QGroupBox("Options", this);
        group->setObjectName("GroupBox1");
        // The parent is the group box, not the form, so this label is only found by a search that
        // goes below the direct children.
        inner = new QLabel("Inside", group);
        inner->setObjectName("Label2");
        layout->addWidget(group);
        tabs = new QTabWidget(this);
        tabs->setObjectName("PageControl1");
        page = new QWidget;
        page->setObjectName("TabSheet1");
        // A tab's caption is kept by the tab widget while the name to look it up by is on the
        // page, so the adapter has to bring the two together.
        tabs->addTab(page, "Market");
        layout->addWidget(tabs);
        action = new QAction("Refresh", this);
        action->setObjectName("actRefresh");
        tool = new QToolButton(this);
        tool->setObjectName("ToolButton1");
        // From here the button takes its text from the action, and a new action text shows on the
        // button as well.
        tool->setDefaultAction(action);
        layout->addWidget(tool);
        kept = add<QLabel>("Label3", "Design");
        SetTag(kept, KeepDesignTextTag);
        // With an empty object name there is no key to look up, so this text has to stay.
        unnamed = add<QLabel>("", "Anonymous");
        separator = add<QLabel>("Label4", "-");
        empty = add<QLabel>("Label5", "");
        panel = new QWidget(this);
        panel->setObjectName("RzPanel1");
        // A plain QWidget has no text of its own; the caption is a dynamic property and is read
        // back as one.
        panel->setProperty("caption", QString("Panel text"));
        menu = new QMenu("File", this);
        menu->setObjectName("mnuFile");
        menuItem = menu->addAction("Exit");
        menuItem->setObjectName("mnuExit");
        // Owned by the form, yet a window with its own name. Its label is named Label1x, which no
        // object of the form itself uses, so a search that goes too far shows up.
        child = new QDialog(this);
        child->setObjectName("frmChild");
        childLabel = new QLabel("Child", child);
        childLabel->setObjectName("Label1x");
    }

    // Works for widget classes whose constructor takes a text and then a parent.
    template <class W> W *add(const char *name, const char *text)
    {
        auto *w = new W(QString::fromUtf8(text), this);
        w->setObjectName(name);
        layout()->addWidget(w);
        return w;
    }

    // Plain pointers for the tests to look at. Qt's parent chain owns the objects, so they are
    // valid only as long as the form lives.
    QLabel *label, *inner, *kept, *unnamed, *separator, *empty, *childLabel;
    QPushButton *button;
    QCheckBox *check;
    QGroupBox *group;
    QTabWidget *tabs;
    QWidget *page, *panel;
    QAction *action, *menuItem;
    QToolButton *tool;
    QMenu *menu;
    QDialog *child;
};

// The table holds GBK bytes while the widgets hold QString, so texts are converted on the way in.
void put(TSYSResources &res, const char *form, const char *name, const QString &text)
{
    res.AddResource(form, name, ToGbk(text), true);
}

TEST(CaptionAdapter, TranslatesEveryKindOfCaptionByFormAndObjectName)
{
    TSYSResources res;
    const char *f = "frmSample";
    put(res, f, "Caption", QStringLiteral("示例"));
    put(res, f, "Label1", QStringLiteral("名称:"));
    put(res, f, "BitBtn1", QStringLiteral("确定"));
    put(res, f, "chbRemind", QStringLiteral("记住我?"));
    put(res, f, "GroupBox1", QStringLiteral("选项"));
    put(res, f, "Label2", QStringLiteral("里面"));
    put(res, f, "TabSheet1", QStringLiteral("市价"));
    put(res, f, "actRefresh", QStringLiteral("刷新"));
    // This entry and the others with the same text name objects that must be skipped. Since the
    // table does have a text for them, an unchanged caption proves the skipping and not just a
    // missing entry.
    put(res, f, "ToolButton1", QStringLiteral("不该出现"));
    put(res, f, "Label3", QStringLiteral("不该出现"));
    put(res, f, "Label4", QStringLiteral("不该出现"));
    put(res, f, "RzPanel1", QStringLiteral("面板"));
    put(res, f, "mnuFile", QStringLiteral("文件"));
    put(res, f, "mnuExit", QStringLiteral("退出"));
    put(res, f, "Label1x", QStringLiteral("不该出现"));

    SampleForm form;
    TCaptionAdapter::Apply(res, &form);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("示例"));
    EXPECT_EQ(form.label->text(), QStringLiteral("名称:"));
    EXPECT_EQ(form.button->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.check->text(), QStringLiteral("记住我?"));
    EXPECT_EQ(form.group->title(), QStringLiteral("选项"));
    EXPECT_EQ(form.inner->text(), QStringLiteral("里面"));
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("市价"));
    EXPECT_EQ(form.action->text(), QStringLiteral("刷新"));
    EXPECT_EQ(form.panel->property("caption").toString(), QStringLiteral("面板"));
    EXPECT_EQ(form.menu->title(), QStringLiteral("文件"));
    EXPECT_EQ(form.menuItem->text(), QStringLiteral("退出"));
    // The tool button shows its action's text; tag 99, "-" and empty captions stay; a child
    // window is a form of its own; painting is on again afterwards.
    EXPECT_EQ(form.tool->text(), QStringLiteral("刷新"));
    EXPECT_EQ(form.kept->text(), QStringLiteral("Design"));
    EXPECT_EQ(form.separator->text(), QStringLiteral("-"));
    EXPECT_EQ(form.empty->text(), QString());
    EXPECT_EQ(form.unnamed->text(), QStringLiteral("Anonymous"));
    EXPECT_EQ(form.childLabel->text(), QStringLiteral("Child"));
    EXPECT_TRUE(form.updatesEnabled());
}

// A language file is a file from outside: a caption that starts with a tag is shown as it
// stands, and the picture it names is not opened.
TEST(CaptionAdapter, ACaptionHoldingMarkupIsShownAsText)
{
    vlmtest::ScratchDir scratch;
    vlmtest::FifoWatch pipe(scratch.file(QStringLiteral("picture.png")));
    // Without the pipe a count of 0 openings would prove nothing, so the test stops here.
    ASSERT_TRUE(pipe.made());
    const QString caption = QStringLiteral("<img src=\"%1\">名称").arg(pipe.path());
    TSYSResources res;
    put(res, "frmSample", "Label1", caption);
    SampleForm form;
    TCaptionAdapter::Apply(res, &form);
    // A label that took the caption for rich text would load the picture when it is laid out or
    // painted, so the form is shown and drawn before the openings are counted.
    form.show();
    form.grab();
    EXPECT_EQ(form.label->text(), caption);
    EXPECT_EQ(pipe.opened(), 0);
}

TEST(CaptionAdapter, MissingEntriesAreAddedWithTheDesignTextUnderTheFormName)
{
    TSYSResources res;
    SampleForm form;
    // The table has no entry for this form, so the captions stay and the table is what changes.
    TCaptionAdapter::Apply(res, &form);
    EXPECT_EQ(form.label->text(), QStringLiteral("Name:"));
    // The "?" comes back only when there is no entry; any other answer means that Apply added one.
    EXPECT_EQ(res.GetResource("frmSample", "Label1", "?"), QByteArray("Name:"));
    EXPECT_EQ(res.GetResource("frmSample", "Caption", "?"), QByteArray("Sample"));
    // Form and object names are found whatever their case.
    EXPECT_EQ(res.GetResource("FRMSAMPLE", "tabsheet1", "?"), QByteArray("Market"));
    // What is skipped is not collected either.
    EXPECT_EQ(res.GetResource("frmSample", "Label3", "?"), QByteArray("?"));
    // Checked under both form names, the child's label must appear under neither.
    EXPECT_EQ(res.GetResource("frmSample", "ToolButton1", "?"), QByteArray("?"));
    EXPECT_EQ(res.GetResource("frmChild", "Label1x", "?"), QByteArray("?"));
    EXPECT_EQ(res.GetResource("frmSample", "Label1x", "?"), QByteArray("?"));
}

TEST(CaptionAdapter, AGivenClassIdAndTheFormTagAreHonoured)
{
    TSYSResources res;
    put(res, "Other", "Caption", QStringLiteral("别的"));
    put(res, "Other", "Label1", QStringLiteral("别的名称"));
    SampleForm form;
    // The tag on the form itself holds back only the window title. The label below is still
    // translated, with the entries of the given id in place of those under the object name.
    SetTag(&form, KeepDesignTextTag);
    TCaptionAdapter::Apply(res, &form, "Other");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sample"));
    EXPECT_EQ(form.label->text(), QStringLiteral("别的名称"));
}

TEST(CaptionAdapter, CollectsInCreationOrderAndWritesBackOnlyWhatChanged)
{
    SampleForm form;
    TCaptionAdapter captions(&form);
    QByteArrayList names;
    for (const TCaptionedComponent &c : captions.Form().Components)
        names << c.Name;
    // A container comes before what it holds, and the label of the child dialog is not collected
    // at all.
    EXPECT_EQ(names.mid(0, 4), (QByteArrayList{"Label1", "BitBtn1", "chbRemind", "GroupBox1"}));
    EXPECT_LT(names.indexOf("GroupBox1"), names.indexOf("Label2"));
    EXPECT_FALSE(names.contains("Label1x"));
    const auto tool = std::find_if(captions.Form().Components.begin(), captions.Form().Components.end(),
                                   [](const TCaptionedComponent &c) { return c.Name == "ToolButton1"; });
    ASSERT_NE(tool, captions.Form().Components.end());
    // The button is in the list although Apply leaves its text alone; the flag tells it apart.
    EXPECT_TRUE(tool->HasAction);

    // Changes the collected copy of Label1, the first entry as checked above. The widget keeps its
    // old text until WriteBack, and the untouched button keeps "OK".
    captions.Form().Components[0].Caption = ToGbk(QStringLiteral("新"));
    captions.WriteBack();
    EXPECT_EQ(form.label->text(), QStringLiteral("新"));
    EXPECT_EQ(form.button->text(), QStringLiteral("OK"));
}

// A text the window writes while it runs (a page position "1 / 206", a result) is its own: a
// table entry of the same name, collected before the window wrote it, does not replace it.
TEST(CaptionAdapter, NeverOverwritesATextTheWindowSetSinceCollecting)
{
    SampleForm form;
    // Has to be built before the window changes its texts: the captions read here, "Sample" and
    // "Name:", are what shows later that the window has written its own.
    TCaptionAdapter captions(&form);
    form.setWindowTitle(QStringLiteral("Order # 42"));
    form.label->setText(QStringLiteral("1 / 206"));
    TSYSResources res;
    put(res, "frmSample", "Caption", QStringLiteral("订单"));
    put(res, "frmSample", "Label1", QStringLiteral("1 / 1"));
    put(res, "frmSample", "BitBtn1", QStringLiteral("确定"));
    res.ApplyToCaptions(captions.Form());
    captions.WriteBack();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Order # 42"));
    EXPECT_EQ(form.label->text(), QStringLiteral("1 / 206"));
    // The button still had its collected text, so it does take the translation. Without this check
    // an adapter that wrote nothing would pass.
    EXPECT_EQ(form.button->text(), QStringLiteral("确定"));
}

} // namespace
