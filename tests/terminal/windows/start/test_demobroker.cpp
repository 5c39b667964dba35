// The terminal's start against the local demo broker program on 127.0.0.1, as the run command
// uses it: a practice account logs in and loads into the main window, and a new practice
// account is registered from the login window and then logs in.
#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/base/clicklabel.h"
#include "terminal/windows/login/appdmloginactions.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/start/terminalstart.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/demobrokersuite.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

// Drives the real login and registration windows and checks what they leave behind. The first test
// goes through TTerminalStart; the others build a TAppDM from the folder's setup, wrap it in
// TAppDMLoginActions and hand both to a TfrmLoginX, in that order, so that the window is destroyed
// before the objects it works on. A ModalDriver fills windows that open during a call and collects
// message boxes in its boxes list. Results are read from that list, the window's fields and the
// customer record in TAppDM.
class AgainstTheDemoBroker : public DemoBrokerSuite<>
{
protected:
    void SetUp() override
    {
        DemoBrokerSuite::SetUp();
        // The base class goes first because its outcome decides whether there is a peer to test
        // against; without one, no distribution is written.
        if (PeerMissing())
            return;
        folder.writeDistribution();
    }

    // As a member it is built before SetUp() and lives until the fixture is destroyed, so it spans
    // the whole of each test.
    DebugRunGuard debug{false};
};

TEST_F(AgainstTheDemoBroker, APracticeAccountLogsInAndLoadsIntoTheMainWindow)
{
    TTerminalStart start({folder.path(), folder.file("user.key")});
    ModalDriver driver;
    QList<int> progress;
    // Registered before Start(), because the login window opens and closes inside that call and
    // the test gets no other chance to fill it in.
    driver.onWindow<TfrmLoginX>([&progress](TfrmLoginX *w) {
        // The window appears in Chinese.
        EXPECT_EQ(w->BitBtn4->text(), QStringLiteral("登录"));
        EXPECT_EQ(w->cmbtype->currentText(), QStringLiteral("模拟账户"));
        QObject::connect(w->ProgressBar1, &QProgressBar::valueChanged, w, [&progress](int v) { progress << v; });
        typeText(w->cmbUser->lineEdit(), "demo");
        typeText(w->edtPwd, "demo");
        w->BitBtn4->click();
    });
    ASSERT_TRUE(start.Start({"-VLMUM"}));
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.value(0).text.toStdString();
    auto *main = qobject_cast<TfrmExplorer *>(start.MainWindow());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->windowTitle().toUpper().contains(QStringLiteral("DEMO"))) << main->windowTitle().toStdString();
    EXPECT_TRUE(main->lblCustInfo->text().toUpper().contains(QStringLiteral("DEMO")));
    EXPECT_GT(AppDM->Products().Count(), 0);
    // Only the last nine values count, so earlier changes of the bar don't matter. With 12 values
    // the comparison starts at index 3; with fewer than nine the lists differ in length and the
    // check fails.
    EXPECT_EQ(progress.mid(progress.size() - 9), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Keys go wherever the focus is, as from a keyboard: nothing is put into a field by the test.
void typeIntoFocus(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
}

// The assertion leaves only this helper, as in typeIntoFocus(): with no focus the test is marked
// failed but its caller carries on.
void keyIntoFocus(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

TEST_F(AgainstTheDemoBroker, TheKeyboardAloneLogsIn)
{
    // A first start (empty account field: account, Tab, password, Enter) and a start with the
    // account remembered from it (password, Enter).
    for (const bool remembered : {false, true}) {
        SCOPED_TRACE(remembered ? "remembered account" : "first start");
        QString error;
        // Each pass builds a new TAppDM and window on the same folder, so the second pass knows
        // the account only through what the first left there. The order false, true is therefore
        // essential.
        auto dm = TAppDM::Create(folder.setup(), error);
        ASSERT_TRUE(dm) << error.toStdString();
        TAppDMLoginActions actions(*dm);
        TfrmLoginX login(LoginEnvOf(*dm, actions));
        login.show();
        QApplication::setActiveWindow(&login);
        // QApplication::focusWidget() is null while no window of the program is active, so typing
        // before this wait could find no target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        ModalDriver driver;
        if (!remembered) {
            // Focus may be reported on the editable combo box or on the line edit inside it;
            // either one takes the keys.
            EXPECT_TRUE(QApplication::focusWidget() == login.cmbUser
                        || QApplication::focusWidget() == login.cmbUser->lineEdit());
            typeIntoFocus("demo");
            keyIntoFocus(Qt::Key_Tab);
        }
        // Both passes meet here: the first arrives by Tab, the second must start in the password
        // field by itself.
        EXPECT_EQ(QApplication::focusWidget(), login.edtPwd);
        typeIntoFocus("demo");
        keyIntoFocus(Qt::Key_Return);
        EXPECT_EQ(login.result(), QDialog::Accepted) << driver.boxes.value(0).text.toStdString();
        EXPECT_EQ(dm->Customer().CustId.toUpper(), QByteArray("DEMO"));
    }
}

TEST_F(AgainstTheDemoBroker, AWrongPasswordIsRefusedWithTheServersText)
{
    QString error;
    auto dm = TAppDM::Create(folder.setup(), error);
    ASSERT_TRUE(dm) << error.toStdString();
    TAppDMLoginActions actions(*dm);
    TfrmLoginX login(LoginEnvOf(*dm, actions));
    login.show();
    ModalDriver driver;
    login.cmbUser->setEditText("demo");
    login.edtPwd->setText("not-the-password");
    login.BitBtn4->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_FALSE(driver.boxes[0].text.isEmpty());
    // A refusal keeps the window open, so the user can correct the password and try again.
    EXPECT_TRUE(login.isVisible());
}

TEST_F(AgainstTheDemoBroker, ANewPracticeAccountIsRegisteredAndLogsIn)
{
    QString error;
    auto dm = TAppDM::Create(folder.setup(), error);
    ASSERT_TRUE(dm) << error.toStdString();
    TAppDMLoginActions actions(*dm);
    TfrmLoginX login(LoginEnvOf(*dm, actions));
    login.show();

    ModalDriver driver;
    driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *r) {
        typeText(r->Edit1, QStringLiteral("王五"));
        typeText(r->Edit3, QStringLiteral("广州"));
        typeText(r->Edit2, "44010519800101002X");
        typeText(r->Edit6, "wang@example.com");
        typeText(r->Edit7, QStringLiteral("天河路 3 号"));
        typeText(r->Edit4, "020-5550100");
        typeText(r->Edit5, "13700000000");
        r->AdvGlowButton1->click();
    });
    // The registration window runs within this click, so its outcome can be checked on the next
    // line.
    clickAt(login.Label4);
    ASSERT_EQ(driver.boxes.size(), 1);
    const QString id = login.cmbUser->currentText();
    ASSERT_FALSE(id.isEmpty());
    // arg() replaces both %1 marks, so the new account's password equals its login name.
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("注册账户成功, 登录名: %1  密码: %1").arg(id));
    EXPECT_EQ(login.edtPwd->text(), id);
    EXPECT_EQ(login.cmbtype->currentIndex(), 0);

    // Nothing is typed first: registration has already filled in the account and password.
    login.BitBtn4->click();
    // Box 0 is the registration message, so a login error would be box 1.
    EXPECT_EQ(login.result(), QDialog::Accepted) << (driver.boxes.size() > 1 ? driver.boxes[1].text.toStdString() : "");
    EXPECT_EQ(QString::fromLatin1(dm->Customer().CustId).toUpper(), id.toUpper());
}

// Typed as from a keyboard, one character (code point) at a time.
void typeChars(QWidget *field, const QString &text)
{
    // Going through UCS-4 keeps 😀, which is two UTF-16 units, in a single key event instead of two
    // broken halves.
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
        // sendEvent() delivers before returning, so the event can live on the stack, and the field
        // needs no focus.
        QApplication::sendEvent(field, &press);
    }
}

// What the broker stores is what was typed, trimmed; what it could not store as typed is
// refused at the window, naming the field, and never reaches it.
TEST_F(AgainstTheDemoBroker, ARegistrationReachesTheBrokerAsTyped)
{
    QString error;
    auto dm = TAppDM::Create(folder.setup(), error);
    ASSERT_TRUE(dm) << error.toStdString();
    TAppDMLoginActions actions(*dm);
    TfrmLoginX login(LoginEnvOf(*dm, actions));
    login.show();

    ModalDriver driver;
    driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *r) {
        typeChars(r->Edit1, QStringLiteral(" 😀李<b>"));
        typeChars(r->Edit3, QStringLiteral("  北京 "));
        typeChars(r->Edit2, QStringLiteral(" 44010519800101002X"));
        typeChars(r->Edit6, QStringLiteral(" li@example.com "));
        // This address is already bad at the first click, yet the first box names only the name:
        // one field is reported per attempt.
        typeChars(r->Edit7, QStringLiteral("台灣 ☃ 𠀀 é"));
        typeChars(r->Edit4, QStringLiteral("010-12345678 "));
        typeChars(r->Edit5, QStringLiteral(" 13700000000"));
        r->AdvGlowButton1->click(); // refused: the emoji in the name
        EXPECT_TRUE(r->isVisible());
        r->Edit1->clear();
        typeChars(r->Edit1, QStringLiteral(" 李<b>"));
        r->AdvGlowButton1->click(); // refused: the snowman and 𠀀 in the address
        // Only the refused field is cleared and retyped; the other fields keep their first input,
        // which is what the broker finally receives.
        r->Edit7->clear();
        typeChars(r->Edit7, QStringLiteral(" 台灣 é "));
        r->AdvGlowButton1->click();
    });
    clickAt(login.Label4);
    // Two refusals and one success; the indexes below rely on this count.
    ASSERT_EQ(driver.boxes.size(), 3);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("名称中有无法使用的字符, 请只用字母、数字、汉字和常用符号."));
    EXPECT_EQ(driver.boxes[1].text, QStringLiteral("地址中有无法使用的字符, 请只用字母、数字、汉字和常用符号."));
    const QString id = login.cmbUser->currentText();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(driver.boxes[2].text, QStringLiteral("注册账户成功, 登录名: %1  密码: %1").arg(id));

    // The broker gives the account back at login as it stored it.
    login.BitBtn4->click();
    ASSERT_EQ(login.result(), QDialog::Accepted) << driver.boxes.constLast().text.toStdString();
    const TCustomerItem &stored = dm->Customer();
    EXPECT_EQ(stored.FirstName, ToGbk(QStringLiteral("李<b>")));
    EXPECT_EQ(stored.Area, ToGbk(QStringLiteral("北京")));
    EXPECT_EQ(stored.IDCard, QByteArray("44010519800101002X"));
    EXPECT_EQ(stored.Email, QByteArray("li@example.com"));
    // Trimming takes the outer spaces only; the one between 台灣 and é stays.
    EXPECT_EQ(stored.Address, ToGbk(QStringLiteral("台灣 é")));
    EXPECT_EQ(stored.Tel, QByteArray("010-12345678"));
    EXPECT_EQ(stored.Mobile, QByteArray("13700000000"));
}

} // namespace
