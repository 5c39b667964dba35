// The registration and agreement dialogs, driven through their widgets.
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/frmwarningdlg.h"
#include "terminal/windows/login/frmcustregister.h"
#include "tests/terminal/windows/loginfixture.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vlmtest;

namespace {

// Drives the registration and agreement dialogs as a user would and checks what they show and what
// they send. A registration test opens a dialog bound to the shared actions object, fills the
// fields and clicks AdvGlowButton1. It then reads the recorded registrations, the boxes gathered
// by a ModalDriver, the caption colours and the dialog's own state. The actions object lasts for a
// whole test, so tests that loop over cases reset it before each one. The agreement test only
// creates its dialog and reads the text loaded into it.
class Registration : public ::testing::Test, public LoginFolder
{
protected:
    // Uses show() rather than a modal run, so control comes back to the test, which can then type,
    // click and inspect. The actions are set before the dialog appears, since a click on the
    // register button needs them.
    TDialogPtr<TfrmCustRegister> open()
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmCustRegister>(env().DialogEnv);
        dlg->SetActions(&actions);
        dlg->show();
        return dlg;
    }

    // Gives a baseline in which every field passes, so a case that spoils one field afterwards can
    // only fail because of that field. The name and the e-mail carry outer blanks on purpose: the
    // success test expects them trimmed.
    static void fillValid(TfrmCustRegister &d)
    {
        d.Edit1->setText(QStringLiteral(" 张三 "));
        d.Edit3->setText(QStringLiteral("上海"));
        d.Edit2->setText("11010519491231002X");
        d.Edit6->setText(" a@b.cn ");
        d.Edit7->setText(QStringLiteral("人民路 1 号"));
        d.Edit4->setText("021-1234567");
        d.Edit5->setText("13800000000");
    }

    // Label numbers do not follow edit numbers. The pairs, in the order of this list, are Label1
    // with Edit1, Label5 with Edit3, Label2 with Edit2, Label8 with Edit6, Label9 with Edit7,
    // Label6 with Edit4 and Label7 with Edit5. Callers walk the whole list so that a wrongly
    // marked caption is noticed as well as a missing mark.
    static QList<QLabel *> captions(TfrmCustRegister &d)
    {
        return {d.Label1, d.Label5, d.Label2, d.Label8, d.Label9, d.Label6, d.Label7};
    }
};

// Typed as from a keyboard, one character (code point) at a time: an emoji is one key press.
void typeChars(QLineEdit *edit, const QString &text)
{
    // toUcs4() joins surrogate pairs. Walking the QString itself would send an emoji as two halves
    // in two key presses.
    for (const char32_t c : text.toUcs4()) {
        // The key code is 0 because the line edit takes the character from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(edit, &press);
    }
}

// Nothing typed is cut by the field: the limit is checked on submit and named.
TEST_F(Registration, FieldsTakeWhatIsTypedAndTheLimitIsCheckedOnSubmit)
{
    auto d = open();
    // 120 characters is over the address limit of 100, so a maximum length set on the field would
    // show up here as a shortened text.
    const QString longAddress(120, u'路');
    typeChars(d->Edit7, longAddress);
    EXPECT_EQ(d->Edit7->text(), longAddress);
    // A blank plus the 18 characters of the card makes 19. A field that stopped at 18 would lose
    // the final X.
    typeChars(d->Edit2, QStringLiteral(" 11010519491231002X"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral(" 11010519491231002X"));
    EXPECT_TRUE(d->Edit8->isReadOnly());
    EXPECT_TRUE(d->Edit9->isReadOnly());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Customer Register"));
}

// Every field goes out trimmed, the identity card with a leading blank included.
TEST_F(Registration, EveryFieldIsSentTrimmed)
{
    ModalDriver driver;
    auto d = open();
    // The angle brackets must arrive as plain characters, not be taken for markup.
    typeChars(d->Edit1, QStringLiteral(" 李<b> "));
    typeChars(d->Edit3, QStringLiteral("  北京 "));
    typeChars(d->Edit2, QStringLiteral(" 11010519491231002X"));
    typeChars(d->Edit6, QStringLiteral(" li@example.cn "));
    // Traditional characters and é do have GBK codes, so this address must be sent and not
    // refused.
    typeChars(d->Edit7, QStringLiteral(" 台灣 é "));
    typeChars(d->Edit4, QStringLiteral("010-12345678 "));
    typeChars(d->Edit5, QStringLiteral(" 13800000000"));
    d->AdvGlowButton1->click();
    // Stops the test before index 0 is read from an empty list. The message is the first box's
    // text, and value(0) yields a default box if none appeared.
    ASSERT_EQ(actions.registrations.size(), 1) << driver.boxes.value(0).text.toStdString();
    const TCustomerItem &sent = actions.registrations[0];
    EXPECT_EQ(sent.FirstName, ToGbk(QStringLiteral("李<b>")));
    EXPECT_EQ(sent.Area, ToGbk(QStringLiteral("北京")));
    EXPECT_EQ(sent.IDCard, QByteArray("11010519491231002X"));
    EXPECT_EQ(sent.Email, QByteArray("li@example.cn"));
    EXPECT_EQ(sent.Address, ToGbk(QStringLiteral("台灣 é")));
    EXPECT_EQ(sent.Tel, QByteArray("010-12345678"));
    EXPECT_EQ(sent.Mobile, QByteArray("13800000000"));
}

// What the server could not hold as typed is refused with a word naming the field: a
// character without a GBK code (it would arrive as "?") or a text over the field's limit (it
// would be cut). Blanks around a text do not count against the limit.
TEST_F(Registration, WhatCannotBeSentAsTypedIsRefusedNamingTheField)
{
    const QString charset = QStringLiteral("%1中有无法使用的字符, 请只用字母、数字、汉字和常用符号.");
    struct Case
    {
        const char *name;
        // A function rather than a pointer, because each case opens its own dialog and the field
        // does not exist while the table is built.
        std::function<QLineEdit *(TfrmCustRegister &)> field;
        QString typed;
        const char *redCaption; // nullptr: sent
        QString box;
    };
    // The name limit counts characters after trimming, not GBK bytes: 15 characters between four
    // blanks are 19 typed and 30 bytes when sent, yet they pass, while 16 are refused.
    const Case cases[] = {
        {"emoji in the name", [](TfrmCustRegister &d) { return d.Edit1; }, QStringLiteral(" 😀李<b>"), "Label1",
         charset.arg(QStringLiteral("名称"))},
        {"snowman and a CJK extension character in the address", [](TfrmCustRegister &d) { return d.Edit7; },
         QStringLiteral("台灣 ☃ 𠀀 é"), "Label9", charset.arg(QStringLiteral("地址"))},
        {"emoji in the e-mail", [](TfrmCustRegister &d) { return d.Edit6; }, QStringLiteral("a😀@b.cn"), "Label8",
         charset.arg(QStringLiteral("E-mail"))},
        {"a name of 16", [](TfrmCustRegister &d) { return d.Edit1; }, QString(16, u'李'), "Label1",
         QStringLiteral("名称最多可填15个字符, 现有16个.")},
        {"a name of 15 between blanks", [](TfrmCustRegister &d) { return d.Edit1; },
         QStringLiteral("  ") + QString(15, u'李') + QStringLiteral("  "), nullptr, QString()},
        {"an address of 101", [](TfrmCustRegister &d) { return d.Edit7; }, QString(101, u'x'), "Label9",
         QStringLiteral("地址最多可填100个字符, 现有101个.")},
        {"a mobile of 21", [](TfrmCustRegister &d) { return d.Edit5; }, QString(21, u'1'), "Label7",
         QStringLiteral("手机最多可填20个字符, 现有21个.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the registration sent by the passing case would still be listed when
        // the later cases expect none.
        actions.registrations.clear();
        actions.connects = 0;
        ModalDriver driver;
        auto d = open();
        fillValid(*d);
        QLineEdit *field = c.field(*d);
        // typeChars adds to what is there, so the valid text from fillValid has to go first.
        field->clear();
        typeChars(field, c.typed);
        d->AdvGlowButton1->click();
        for (QLabel *caption : captions(*d)) {
            const bool red = c.redCaption && caption->objectName() == QLatin1String(c.redCaption);
            EXPECT_EQ(CaptionColor(caption) == clRed, red) << caption->objectName().toStdString();
        }
        if (c.redCaption) {
            ASSERT_EQ(driver.boxes.size(), 1);
            EXPECT_EQ(driver.boxes[0].text, c.box);
            // No connection is attempted for a refused field, so the checks come before any
            // contact with the server.
            EXPECT_EQ(actions.connects, 0);
            EXPECT_TRUE(actions.registrations.isEmpty());
            EXPECT_EQ(d->focusWidget(), field);
        } else {
            ASSERT_EQ(actions.registrations.size(), 1);
            // Compares with FirstName, so a passing case added to this table has to type into
            // Edit1.
            EXPECT_EQ(actions.registrations[0].FirstName, ToGbk(c.typed.trimmed()));
        }
    }
}

// Most cases spoil a single field to find the bounds of its check. The two cases with several bad
// fields prove the order, because only the caption of the earliest one may turn red.
TEST_F(Registration, ChecksRunInOrderAndStopAtTheFirstBadField)
{
    struct Case
    {
        const char *name;
        std::function<void(TfrmCustRegister &)> spoil;
        const char *redCaption; // nullptr: all fields pass
    };
    // Near misses are built to fail for one reason only: the card ending in Y has the right 18
    // characters, and "12345ab" has the 7 characters that suffice for a telephone of digits.
    const Case cases[] = {
        {"blank name", [](TfrmCustRegister &d) { d.Edit1->setText("   "); }, "Label1"},
        {"blank area", [](TfrmCustRegister &d) { d.Edit3->setText(""); }, "Label5"},
        {"id card of 17", [](TfrmCustRegister &d) { d.Edit2->setText("11010519491231002"); }, "Label2"},
        {"id card with Y", [](TfrmCustRegister &d) { d.Edit2->setText("11010519491231002Y"); }, "Label2"},
        {"id card of 18 digits", [](TfrmCustRegister &d) { d.Edit2->setText("110105194912310021"); }, nullptr},
        {"blank e-mail", [](TfrmCustRegister &d) { d.Edit6->setText("  "); }, "Label8"},
        {"blank address", [](TfrmCustRegister &d) { d.Edit7->setText(""); }, "Label9"},
        {"telephone of 6", [](TfrmCustRegister &d) { d.Edit4->setText("123456"); }, "Label6"},
        {"telephone of 7", [](TfrmCustRegister &d) { d.Edit4->setText("1234567"); }, nullptr},
        {"telephone with letters", [](TfrmCustRegister &d) { d.Edit4->setText("12345ab"); }, "Label6"},
        {"mobile of 6", [](TfrmCustRegister &d) { d.Edit5->setText("138000"); }, "Label7"},
        {"area and mobile bad: area first",
         [](TfrmCustRegister &d) {
             d.Edit3->setText("");
             d.Edit5->setText("x");
         },
         "Label5"},
        {"everything empty: name first",
         [](TfrmCustRegister &d) {
             for (QLineEdit *e : {d.Edit1, d.Edit2, d.Edit3, d.Edit4, d.Edit5, d.Edit6, d.Edit7})
                 e->clear();
         },
         "Label1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        actions.registrations.clear();
        actions.connects = 0;
        ModalDriver driver;
        auto d = open();
        fillValid(*d);
        // Has to follow fillValid, which would otherwise overwrite the spoiled text.
        c.spoil(*d);
        d->AdvGlowButton1->click();
        for (QLabel *caption : captions(*d)) {
            const bool red = c.redCaption && caption->objectName() == QLatin1String(c.redCaption);
            EXPECT_EQ(CaptionColor(caption) == clRed, red) << caption->objectName().toStdString();
        }
        if (c.redCaption) {
            EXPECT_EQ(actions.connects, 0);
            EXPECT_TRUE(actions.registrations.isEmpty());
            EXPECT_TRUE(d->isVisible());
        } else {
            EXPECT_EQ(actions.registrations.size(), 1);
        }
    }
}

TEST_F(Registration, TheBadFieldTakesTheFocusAndANewAttemptClearsTheMark)
{
    ModalDriver driver;
    auto d = open();
    fillValid(*d);
    // Two characters are too few for a telephone, where seven pass.
    d->Edit4->setText("12");
    d->AdvGlowButton1->click();
    EXPECT_EQ(d->focusWidget(), d->Edit4);
    EXPECT_EQ(CaptionColor(d->Label6), clRed);
    d->Edit4->setText("1234567");
    d->AdvGlowButton1->click();
    // The mark must go back to the normal text colour. ColorToRGB resolves the system colour so
    // that it can be compared with the caption's actual one.
    EXPECT_EQ(CaptionColor(d->Label6), ColorToRGB(clWindowText));
}

TEST_F(Registration, ASuccessfulRegistrationShowsTheNewIdTwiceAndCloses)
{
    ModalDriver driver;
    auto d = open();
    fillValid(*d);
    d->AdvGlowButton1->click();

    ASSERT_EQ(actions.registrations.size(), 1);
    const TCustomerItem &sent = actions.registrations[0];
    // The customer id is empty on the way out, because it is the server's reply that supplies it.
    EXPECT_TRUE(sent.CustId.isEmpty());
    EXPECT_EQ(sent.FirstName, ToGbk(QStringLiteral("张三"))); // trimmed
    EXPECT_EQ(sent.Email, QByteArray("a@b.cn"));              // trimmed
    EXPECT_EQ(sent.Area, ToGbk(QStringLiteral("上海")));
    EXPECT_EQ(sent.IDCard, QByteArray("11010519491231002X"));
    EXPECT_EQ(sent.Address, ToGbk(QStringLiteral("人民路 1 号")));
    EXPECT_EQ(sent.Tel, QByteArray("021-1234567"));
    EXPECT_EQ(sent.Mobile, QByteArray("13800000000"));
    EXPECT_EQ(sent.itype, 0);
    EXPECT_EQ(sent.bCanFund, 1);
    EXPECT_EQ(sent.bCanTrade, 1);

    // The new id serves as both login name and first password, hence the same text in both
    // read-only fields and twice in the box.
    EXPECT_EQ(d->Edit8->text(), QStringLiteral("D123456"));
    EXPECT_EQ(d->Edit9->text(), QStringLiteral("D123456"));
    EXPECT_EQ(d->NewId(), QByteArray("D123456"));
    EXPECT_FALSE(d->AdvGlowButton1->isEnabled());
    // The dialog is closed but not destroyed: the pointer d still holds it, so its fields and
    // result can be read.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("注册账户成功, 登录名: D123456  密码: D123456"));
}

TEST_F(Registration, ATranslatedSuccessTextThatDoesNotFitFallsBack)
{
    // A %d cannot take the id, which is text, so the built-in wording is expected instead of a
    // garbled message.
    resources.AddResource("", "RegistCustSuccess", "Opened %d", true);
    ModalDriver driver;
    auto d = open();
    fillValid(*d);
    d->AdvGlowButton1->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("注册账户成功, 登录名: D123456  密码: D123456"));
}

TEST_F(Registration, FailuresShowTheirTextAndKeepTheDialogOpen)
{
    struct Case
    {
        const char *name;
        bool connectOk;
        bool registerOk;
        QByteArray newId;
        QString text;
        // Zero when the connection fails, since the request is then never sent, and one when the
        // server was asked and the answer was bad.
        int registrations;
    };
    // An id made only of blanks counts as no id: the failure text appears and NewId() stays empty,
    // although the register call itself succeeded.
    const Case cases[] = {
        {"no line", false, true, "D1", QStringLiteral("网络连接无效或操作超时网络连接无效或操作超时"), 0},
        {"server refuses", true, false, "D1", QStringLiteral("注册账户失败,请稍后再试."), 1},
        {"reply without an id", true, true, "  ", QStringLiteral("注册账户失败,请稍后再试."), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three answers are set for each case, because those of the previous case would
        // otherwise remain in the shared object.
        actions.connectOk = c.connectOk;
        actions.registerOk = c.registerOk;
        actions.newId = c.newId;
        actions.registrations.clear();
        ModalDriver driver;
        auto d = open();
        fillValid(*d);
        d->AdvGlowButton1->click();
        ASSERT_EQ(driver.boxes.size(), 1);
        EXPECT_EQ(driver.boxes[0].text, c.text);
        EXPECT_EQ(actions.registrations.size(), c.registrations);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->Edit8->text().isEmpty());
        // The button stays usable for another attempt, whereas a success disables it.
        EXPECT_TRUE(d->AdvGlowButton1->isEnabled());
        EXPECT_TRUE(d->NewId().isEmpty());
        d->AdvGlowButton2->click();
        EXPECT_FALSE(d->isVisible());
    }
}

TEST_F(Registration, ExecuteRegisterTellsWhetherAnAccountWasOpened)
{
    {
        ModalDriver driver;
        // ExecuteRegister returns only once the dialog is done, so the clicks must be arranged
        // beforehand, to run when the window appears.
        driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *d) { d->AdvGlowButton2->click(); });
        QByteArray id = "untouched";
        EXPECT_FALSE(TfrmCustRegister::ExecuteRegister(env().DialogEnv, nullptr, actions, id));
        // Cancelling empties the caller's id, so an old value cannot pass for a new account.
        EXPECT_EQ(id, QByteArray());
    }
    {
        ModalDriver driver;
        driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *d) {
            fillValid(*d);
            d->AdvGlowButton1->click();
        });
        QByteArray id;
        EXPECT_TRUE(TfrmCustRegister::ExecuteRegister(env().DialogEnv, nullptr, actions, id));
        EXPECT_EQ(id, QByteArray("D123456"));
    }
}

TEST_F(Registration, ExecuteRegisterGivesNothingWhenItsOwnerGoesMeanwhile)
{
    // The login window goes while the dialog runs, after an account was opened: the dialog went
    // with it, so there is no id to hand back and nothing of either is touched.
    auto owner = std::make_unique<QWidget>();
    ModalDriver driver;
    driver.onWindow<TfrmCustRegister>([&](TfrmCustRegister *d) {
        fillValid(*d);
        d->AdvGlowButton1->click();
        // Deletes the dialog along with its parent while ExecuteRegister is still running. d
        // dangles from here on, so nothing may use it after this line.
        owner.reset();
    });
    QByteArray id = "untouched";
    EXPECT_FALSE(TfrmCustRegister::ExecuteRegister(env().DialogEnv, owner.get(), actions, id));
    // Unlike a cancel, which empties the id, this path leaves the caller's value as it was.
    EXPECT_EQ(id, QByteArray("untouched"));
    // One registration shows that the account really was opened before the owner went, even though
    // the call returns false.
    EXPECT_EQ(actions.registrations.size(), 1);
}

class Agreement : public ::testing::Test, public LoginFolder
{};

TEST_F(Agreement, ShowsTheFileOrItsBuiltInText)
{
    {
        // Created before confirm.rtf is written, so the built-in text is expected. Neither dialog
        // in this test is shown, so the content has to be loaded by the time CreateWith returns.
        auto d = TfrmBaseDlgEx::CreateWith<TfrmWarningDlg>(env().DialogEnv);
        EXPECT_EQ(d->edtContent->toPlainText(), QStringLiteral("入市协议"));
        EXPECT_TRUE(d->edtContent->isReadOnly());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("文本内容"));
    }
    writeFile("confirm.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}{\\b Title}\\par \\u36865?\\'c8\\'eb\\par}");
    auto d = TfrmBaseDlgEx::CreateWith<TfrmWarningDlg>(env().DialogEnv);
    EXPECT_EQ(d->edtContent->toPlainText(), QStringLiteral("Title\n送入"));
    // The title is the first paragraph, so the first fragment of the first block shows whether the
    // bold group survived loading.
    const QTextBlock first = d->edtContent->document()->firstBlock();
    EXPECT_GE(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The captions are translated through the text table under the form's name.
    EXPECT_EQ(resources.GetResource("frmWarningDlg", "Panel1", "?"), ToGbk(QStringLiteral("请认真阅读以下文字")));
}

} // namespace
