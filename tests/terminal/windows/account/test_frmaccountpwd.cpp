// The password change, driven through its widgets with a recording stand-in for the session.
#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "public/md5.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/customer.h"
#include "terminal/windows/account/frmaccountpwd.h"
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/passwordcharset.h"
#include "tests/support/testpeer.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

using vlmtest::TestPeer;

namespace {

// The key written out from its rule: MD5 of the trimmed, upper-cased text, first 16 hex digits.
QByteArray expectedKey(const QString &password)
{
    // Upper-casing comes after the conversion to GBK, so it works on the bytes that are hashed. "
    // abc " and "ABC" therefore share one key. toHex writes lower case, and 16 digits are the
    // first 8 of the 16 hash bytes.
    const QByteArray bytes = ToGbk(password.trimmed()).toUpper();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(16);
}

// Replaces the two ways out of the dialog: the session call is recorded in sent and the message
// box in boxes. A test sets succeed and duringSend to choose how the call ends and what happens
// inside it, then drives the edits and buttons. Changes to env must come before open, which
// creates the dialog from it.
class PasswordChange : public ::testing::Test
{
protected:
    struct Sent
    {
        QByteArray custId;
        // Differs from the 0 the tests expect, so a kind that was never filled in would show.
        quint8 kind = 99;
        QByteArray key;
    };

    void SetUp() override
    {
        customer.CustId = "D100200";
        // The record holds the key of the password, not the password itself; "abc" is the old
        // password in the tests that do not set another.
        customer.password = expectedKey(QStringLiteral("abc"));
        env.Resources = &res;
        env.Customer = &customer;
    }

    TDialogPtr<TfrmAccountPwd> open()
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmAccountPwd>(env);
        // Runs inside the dialog's submit handler. The call is recorded before duringSend runs, so
        // a second submit made from within the hook would be counted as well.
        dlg->SetChangePassword([this](const QByteArray &id, quint8 kind, const QByteArray &key, QByteArray &err) {
            sent.append({id, kind, key});
            if (duringSend)
                duringSend();
            if (!succeed)
                err = ToGbk(QStringLiteral("修改密码失败"));
            return succeed;
        });
        dlg->SetInfoBox([this](QWidget *, const QString &text) { boxes.append(text); });
        dlg->show();
        return dlg;
    }

    static void fill(TfrmAccountPwd &d, const QString &oldPwd, const QString &newPwd, const QString &confirm)
    {
        d.Edit1->setText(oldPwd);
        d.Edit2->setText(newPwd);
        d.Edit3->setText(confirm);
    }

    static bool red(QLabel *l) { return CaptionColor(l) == clRed; }

    TSYSResources res;
    TCustomerItem customer;
    TDlgEnv env;
    QList<Sent> sent;
    QStringList boxes;
    bool succeed = true;
    // Stands for whatever happens while the session waits for its answer. Empty by default, and
    // then skipped.
    std::function<void()> duringSend;
};

TEST_F(PasswordChange, EditsAreMaskedAndNothingIsSentBeforeSubmit)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("设置密码"));
    for (QLineEdit *e : {d->Edit1, d->Edit2, d->Edit3})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(sent.isEmpty());
}

// One attempt: the stored key, the three entries, and what must be sent or marked. newRed stands
// for both the new password's label and the confirmation's, which are marked together.
struct PwdCase
{
    const char *name;
    const char16_t *storedKeyOf; // the customer's key is made from this password
    bool storedUpper;            // and stored in upper-case hex
    const char16_t *oldPwd, *newPwd, *confirm;
    const char16_t *sentKeyOf; // nullptr: nothing may be sent
    bool oldRed, newRed;
};

// In the first row "  abc " is trimmed and upper-cased to "ABC", which gives the stored key. "new"
// and "NEW" would share a key too, yet that row is refused: the confirmation is compared as text,
// not by key.
const PwdCase pwdCases[] = {
    {"OldWithBlanksAndOtherCase", u"ABC", false, u"  abc ", u"xyz1", u"xyz1", u"xyz1", false, false},
    {"StoredKeyInUpperCaseHex", u"abc", true, u"abc", u"xyz1", u"xyz1", u"xyz1", false, false},
    {"NewAndConfirmationTrimmed", u"abc", false, u"abc", u"  New9 ", u"New9", u"New9", false, false},
    {"WrongOldPassword", u"abc", false, u"abd", u"xyz1", u"xyz1", nullptr, true, false},
    {"EmptyOldPassword", u"abc", false, u"", u"xyz1", u"xyz1", nullptr, true, false},
    {"NewOfBlanksOnly", u"abc", false, u"abc", u"   ", u"   ", nullptr, false, true},
    {"EmptyNew", u"abc", false, u"abc", u"", u"", nullptr, false, true},
    {"ConfirmationDiffers", u"abc", false, u"abc", u"abc", u"abd", nullptr, false, true},
    {"ConfirmationDiffersInCase", u"abc", false, u"abc", u"new", u"NEW", nullptr, false, true},
    // The old password is checked before the new one.
    {"WrongOldAndBadNew", u"abc", false, u"x", u"a", u"b", nullptr, true, false},
};

class PasswordTable : public PasswordChange, public ::testing::WithParamInterface<PwdCase>
{};

TEST_P(PasswordTable, ChecksThenSendsTheKeyOfTheTrimmedNewPassword)
{
    const PwdCase &c = GetParam();
    const QByteArray key = expectedKey(QString::fromUtf16(c.storedKeyOf));
    // Replaces the key from SetUp before the dialog opens.
    customer.password = c.storedUpper ? key.toUpper() : key;
    auto d = open();
    // A red mark of an earlier attempt is cleared by the next one.
    SetCaptionColor(d->Label1, clRed);
    SetCaptionColor(d->Label2, clRed);
    SetCaptionColor(d->Label3, clRed);
    fill(*d, QString::fromUtf16(c.oldPwd), QString::fromUtf16(c.newPwd), QString::fromUtf16(c.confirm));
    d->btnOk2->click();

    EXPECT_EQ(red(d->Label1), c.oldRed);
    EXPECT_EQ(red(d->Label2), c.newRed);
    EXPECT_EQ(red(d->Label3), c.newRed);
    // Refused rows end here; the checks after this block need exactly one recorded call.
    if (!c.sentKeyOf) {
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(boxes.isEmpty()); // a bad entry is marked, not announced
        EXPECT_TRUE(d->isVisible());
        return;
    }
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].custId, QByteArray("D100200"));
    EXPECT_EQ(sent[0].kind, 0);
    EXPECT_EQ(sent[0].key, expectedKey(QString::fromUtf16(c.sentKeyOf)));
    EXPECT_EQ(sent[0].key.size(), 16);
    // The key goes out in lower-case hex even in the row whose stored key is in upper case.
    EXPECT_EQ(sent[0].key, sent[0].key.toLower());
    // The stored key stays until the server sends a new customer record.
    EXPECT_EQ(customer.password.toLower(), key);
}

// The rows' names become parts of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordTable, ::testing::ValuesIn(pwdCases),
                         [](const ::testing::TestParamInfo<PwdCase> &p) { return std::string(p.param.name); });

// A character GBK has no code for would be hashed as "?" ("😀😀" would get the key of "??"): the
// new password is refused with the text table's text, and nothing is sent.
TEST_F(PasswordChange, ANewPasswordWithACharacterWithoutAGbkCodeIsRefused)
{
    const struct
    {
        const char *name;
        QString password;
        bool sent;
    } cases[] = {
        {"emoji", QStringLiteral("😀😀"), false},        {"emoji among letters", QStringLiteral("ab😀cd"), false},
        {"Korean", QStringLiteral("비밀"), false},     {"a question mark itself", QStringLiteral("??"), true},
        {"Chinese", QStringLiteral("中文密码"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so the records of the row before are emptied first.
        sent.clear();
        boxes.clear();
        auto d = open();
        fill(*d, "abc", c.password, c.password);
        d->btnOk2->click();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0].key, expectedKey(c.password));
            continue;
        }
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(red(d->Label2));
        // The old password is right in each row, so only the new one may be marked.
        EXPECT_FALSE(red(d->Label1));
        EXPECT_EQ(boxes, QStringList{DefaultPasswordCharsetText()});
        EXPECT_TRUE(d->isVisible());
    }
}

TEST_F(PasswordChange, SuccessShowsTheTableTextClosesAndForgetsTheEdits)
{
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    d->btnOk2->click();
    ASSERT_EQ(sent.size(), 1);
    // The built-in table's text wins over the dialog's own default.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("修改密码成功。")});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
    // A closed dialog must not keep passwords in its edits.
    for (QLineEdit *e : {d->Edit1, d->Edit2, d->Edit3})
        EXPECT_TRUE(e->text().isEmpty());
}

TEST_F(PasswordChange, WithoutATextTableTheDialogsDefaultIsShown)
{
    // Without a table the dialog falls back to its own wording, which differs from the table's, so
    // the two sources can be told apart.
    env.Resources = nullptr;
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    d->btnOk2->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("操作成功.")});
}

TEST_F(PasswordChange, FailureShowsTheSessionTextAndKeepsTheDialogOpen)
{
    succeed = false;
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    d->btnOk2->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("修改密码失败")});
    EXPECT_TRUE(d->isVisible());
    // The button is off during the call and has to come back on after a failure, or the retry
    // below would do nothing.
    EXPECT_TRUE(d->btnOk2->isEnabled());
    // A second try after the failure is sent again.
    d->btnOk2->click();
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(PasswordChange, ASecondClickWhileTheChangeWaitsSendsNothing)
{
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    bool disabledWhileWaiting = false;
    duringSend = [&] {
        // The wait pumps events: the user clicks again, and a queued click arrives too.
        disabledWhileWaiting = !d->btnOk2->isEnabled();
        d->btnOk2->click();
        // A click on a disabled button does nothing, so the handler is also called directly: it
        // needs a guard of its own. Without one it would send again, run this hook again and never
        // come to an end.
        d->btnOk2Click();
        TestPeer::settle();
    };
    d->btnOk2->click();
    EXPECT_TRUE(disabledWhileWaiting);
    EXPECT_EQ(sent.size(), 1);
    // One box, for the one change that went through; the refused attempts stay silent.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(PasswordChange, EnterInTheLastFieldSubmitsAndEscapeCancels)
{
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    QTest::keyClick(d->Edit3, Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);

    auto e = open();
    QTest::keyClick(e->Edit1, Qt::Key_Escape);
    // Still the one call of the first dialog: Escape in the second adds none.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->result(), QDialog::Rejected);
}

TEST_F(PasswordChange, CancelClosesAndForgetsTheEdits)
{
    auto d = open();
    // The confirmation differs on purpose; Cancel neither checks nor marks the entries.
    fill(*d, "abc", "new1", "new2");
    d->btnCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    for (QLineEdit *e : {d->Edit1, d->Edit2, d->Edit3})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PasswordChange, TheDialogGoingDuringTheWaitIsSurvived)
{
    auto d = open();
    fill(*d, "abc", "new1", "new1");
    // Destroys the dialog while its own submit handler is still on the stack. After the call
    // returns, the handler must find out that the dialog is gone before it touches a member.
    duringSend = [&] { d.reset(); };
    // The raw pointer is only for starting the handler, and it dangles afterwards. The handler is
    // called directly so that no button's click is on the stack when the dialog goes.
    TfrmAccountPwd *raw = d.get();
    raw->btnOk2Click();
    EXPECT_FALSE(d);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
