// The login window on the offscreen platform, driven through its widgets, with scripted login
// actions behind it.
#include "public/gui/apptitle.h"
#include "terminal/windows/base/clicklabel.h"
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/frmwarningdlg.h"
#include "terminal/windows/base/passwordcharset.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/frmloginx.h"
#include "tests/terminal/windows/loginfixture.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace vlmtest;

namespace {

// Joins the googletest fixture with LoginFolder, which supplies config, distribution, resources,
// actions, env() and the folder dir. googletest builds a new fixture for each test, so what one
// test scripts does not reach the next. Inside a table test the rows share these objects, and a
// row must set or clear what it depends on.
class LoginWindow : public ::testing::Test, public LoginFolder
{
protected:
    // Shows the window without a modal loop, so a test can click and then read result() and
    // isVisible(). The constructor reads the configuration, so config and distribution must be set
    // before this call.
    std::unique_ptr<TfrmLoginX> open()
    {
        auto w = std::make_unique<TfrmLoginX>(env());
        w->show();
        return w;
    }

    // A valid form: account, password, agreement ticked when shown.
    static void fillIn(TfrmLoginX &w, const QString &id = QStringLiteral("U100"),
                       const QString &pwd = QStringLiteral("secret"))
    {
        // Replaces the edit text without key presses, so the upper-casing of typed keys plays no
        // part here. The agreement box is ticked only when visible, which depends on "confirm.rtf"
        // being in the folder when the window was made.
        w.cmbUser->setEditText(id);
        w.edtPwd->setText(pwd);
        if (w.chbConfirm->isVisibleTo(&w))
            w.chbConfirm->setChecked(true);
    }
};

TEST_F(LoginWindow, StartsFromTheDistributionAndTheSavedChoices)
{
    config.UserList = {"A1", "B2"};
    // Differs in case from the list entry "B2" on purpose: the account is found ignoring case and
    // shown in the spelling of the list.
    config.lastuser = "b2";
    config.LastServer = 2;
    config.LastUserType = 1;
    // The language is saved as the GBK bytes of its name in the list, not as an index or file
    // name. This one selects item 2 and loads "Traditional.lng".
    config.SYSResourceFile = ToGbk(QStringLiteral("繁體中文"));
    config.ProxyHost = "proxy.local";
    config.ProxyPort = 3128;
    config.ProxyUser = "pu";
    config.ProxyPassword = "pp";
    auto w = open();

    // One automatic choice plus the two server names of the distribution.
    EXPECT_EQ(w->cmbServer->count(), 3);
    EXPECT_EQ(w->cmbServer->itemText(0), QStringLiteral("自动选择"));
    EXPECT_EQ(w->cmbServer->itemText(2), QStringLiteral("实盘服务器"));
    EXPECT_EQ(w->cmbServer->currentIndex(), 2);
    EXPECT_EQ(w->cmblanguage->currentIndex(), 2);
    EXPECT_EQ(resources.FileName, QDir(dir.path()).filePath("Traditional.lng"));
    EXPECT_EQ(w->cmbtype->currentIndex(), 1);
    EXPECT_EQ(w->cmbtype->itemText(0), QStringLiteral("模拟账户"));
    EXPECT_EQ(w->cmbtype->itemText(1), QStringLiteral("真实账户"));
    EXPECT_EQ(w->cmbUser->count(), 2);
    EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("B2"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("proxy.local"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("3128"));
    EXPECT_EQ(w->Edit3->text(), QStringLiteral("pu"));
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("pp"));
    // Proxy type and line are not restored.
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w->cmbNet->currentIndex(), 0);
    EXPECT_EQ(w->lblHomePage->text(), QStringLiteral("www.example.com"));
    EXPECT_EQ(AppTitle(), QStringLiteral("维尔莫拉交易终端"));
    // Not as Qt's display name: the platform would append it to every window title.
    EXPECT_NE(QApplication::applicationDisplayName(), AppTitle());
    // isVisibleTo asks whether a widget would show inside the window, apart from whether the
    // window itself is on screen.
    EXPECT_TRUE(w->Label4->isVisibleTo(w.get()));
    EXPECT_FALSE(w->pnOption->isVisibleTo(w.get()));
    EXPECT_EQ(w->pnOption->pos(), QPoint(0, 63));
    EXPECT_FALSE(w->ProgressBar1->isVisibleTo(w.get()));
    EXPECT_TRUE(w->chbRemind->isChecked());
    // No "confirm.rtf": no agreement to accept.
    EXPECT_FALSE(w->chbConfirm->isVisibleTo(w.get()));
    EXPECT_FALSE(w->lblConfirm->isVisibleTo(w.get()));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->size(), QSize(525, 312));
}

TEST_F(LoginWindow, EdgeCasesOfTheStart)
{
    // Each row gives the saved state and the distribution on the left and the expected selections
    // beside them; the values not under test still matter, since every row runs all the checks
    // below.
    struct Case
    {
        const char *name;
        QByteArray language;
        int languageIndex;
        const char *file;
        bool serverNames;
        int lastServer;
        int serverIndex;
        QByteArrayList users;
        QByteArray lastUser;
        QString account;
        int regType;
    };
    // Unusable saved values fall back: an unknown language gives item 1, a server index of 2 in a
    // list of one item or 5 in a list of three gives item 0, and an account not in the list ("Z9")
    // leaves the field empty.
    const Case cases[] = {
        {"unknown language, no server names", "Klingon", 1, "Simplified.lng", false, 2, 0, {}, "X", "", 0},
        {"default language text", "Simplified", 1, "Simplified.lng", true, 5, 0, {"A1"}, "", "", 0},
        {"language case ignored", "ENGLISH", 0, "English.lng", true, 1, 1, {"A1"}, "Z9", "", 2},
        {"last user found", "English", 0, "English.lng", true, 0, 0, {"A1", "B2"}, "a1", "A1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config.SYSResourceFile = c.language;
        // Both names are set in either branch, because the distribution object keeps the values of
        // the row before. With no names only the automatic item remains.
        if (!c.serverNames)
            distribution.TradeHostName = distribution.TradeHostName2 = {};
        else {
            distribution.TradeHostName = "S1";
            distribution.TradeHostName2 = "S2";
        }
        config.LastServer = c.lastServer;
        config.UserList = c.users;
        config.lastuser = c.lastUser;
        distribution.UserRegType = c.regType;
        // A new window for each row, since the saved state is taken in by the constructor; the
        // previous one is destroyed at the end of its pass.
        auto w = open();
        EXPECT_EQ(w->cmblanguage->currentIndex(), c.languageIndex);
        EXPECT_EQ(resources.FileName, QDir(dir.path()).filePath(c.file));
        EXPECT_EQ(w->cmbServer->count(), c.serverNames ? 3 : 1);
        EXPECT_EQ(w->cmbServer->currentIndex(), c.serverIndex);
        EXPECT_EQ(w->cmbUser->currentText(), c.account);
        // The registration link is hidden for type 2 only; rows with 0 and 1 keep it.
        EXPECT_EQ(w->Label4->isVisibleTo(w.get()), c.regType != 2);
    }
}

TEST_F(LoginWindow, ChecksStopAtTheFirstBadFieldAndSendNothing)
{
    // Must be written before the window is made, or the agreement box stays hidden and the
    // unticked row would have nothing to fail on.
    writeFile("confirm.rtf", "{\\rtf1 agreement}");
    struct Case
    {
        const char *name;
        QString account;
        QString password;
        bool agreed;
        QString port;
        const char *redCaption; // nullptr: the error box of the port
    };
    // Each row breaks one rule, except "account before password", which breaks two and expects
    // only the first caption in red. Accounts and passwords of blanks alone count as empty.
    const Case cases[] = {
        {"empty account", "  ", "secret", true, "1080", "Label9"},
        {"blank password", "U1", "   ", true, "1080", "Label10"},
        {"agreement not ticked", "U1", "secret", false, "1080", "lblConfirm"},
        {"account before password", "", "", false, "1080", "Label9"},
        {"port not a number", "U1", "secret", true, "80a", nullptr},
        {"port empty", "U1", "secret", true, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        // Records the message boxes that open during the click, so their number and text can be
        // checked once the click has returned.
        ModalDriver driver;
        ASSERT_TRUE(w->chbConfirm->isVisibleTo(w.get()));
        w->cmbUser->setEditText(c.account);
        w->edtPwd->setText(c.password);
        w->chbConfirm->setChecked(c.agreed);
        w->Edit2->setText(c.port);
        w->BitBtn4->click();
        // Leaves time for a login that would start after the click, so the empty list below means
        // more than "not yet".
        ScriptedLoginActions::pump(50);
        EXPECT_TRUE(actions.logins.isEmpty());
        EXPECT_FALSE(w->Busy());
        // The cast gives the three pointers one type, which the initializer list needs in order to
        // be deduced.
        for (QLabel *caption : {w->Label9, w->Label10, static_cast<QLabel *>(w->lblConfirm)}) {
            const bool red = c.redCaption && caption->objectName() == QLatin1String(c.redCaption);
            // Checks all three captions both ways: the named one must be red and the others must
            // not. For the port rows redCaption is null, so none may be red.
            EXPECT_EQ(CaptionColor(caption) == clRed, red) << caption->objectName().toStdString();
        }
        if (c.redCaption) {
            EXPECT_TRUE(driver.boxes.isEmpty());
        } else {
            ASSERT_EQ(driver.boxes.size(), 1);
            // The typed text is quoted as it stands, so the empty port reads "'' is not a valid
            // integer value".
            EXPECT_EQ(driver.boxes[0].text, QStringLiteral("'%1' is not a valid integer value").arg(c.port));
        }
    }
    // The port's message speaks the language of the table.
    auto w = open();
    // Added after the window was made, so the text has to be looked up when the check fails, not
    // when the window is built. "%s" takes the typed port.
    resources.AddResource("frmLoginX", "ProxyPortInvalid", ToGbk(QStringLiteral("代理端口 '%s' 无效")), true);
    ModalDriver driver;
    w->cmbUser->setEditText(QStringLiteral("U1"));
    w->edtPwd->setText(QStringLiteral("secret"));
    w->chbConfirm->setChecked(true);
    w->Edit2->setText(QStringLiteral("80a"));
    w->BitBtn4->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("代理端口 '80a' 无效"));
}

// The key is made from the password's GBK bytes: a character GBK has no code for would be
// hashed as "?", so "😀😀" would log in as "??". Such a password is refused with the text
// table's text; any GBK text, Chinese included, goes to the login.
TEST_F(LoginWindow, APasswordWithACharacterWithoutAGbkCodeIsRefused)
{
    const struct
    {
        const char *name;
        QString password;
        bool sent;
    } cases[] = {
        {"emoji", QStringLiteral("😀😀"), false},
        {"emoji among letters", QStringLiteral("ab😀cd"), false},
        {"Korean", QStringLiteral("비밀"), false},
        {"Thai", QStringLiteral("รหัส"), false},
        {"a question mark itself", QStringLiteral("??"), true},
        {"Chinese", QStringLiteral("中文密码"), true},
        {"Cyrillic", QStringLiteral("Пароль"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list of logins is shared by the rows, and the size check below expects this row's
        // call alone.
        actions.logins.clear();
        // Refuses the passwords that do get sent, so these rows stop at the error box and no
        // loading follows.
        actions.loginOk = false;
        auto w = open();
        ModalDriver driver;
        fillIn(*w, QStringLiteral("U100"), c.password);
        w->BitBtn4->click();
        ScriptedLoginActions::pump(50);
        if (c.sent) {
            ASSERT_EQ(actions.logins.size(), 1);
            EXPECT_EQ(actions.logins[0].password, c.password);
            continue;
        }
        EXPECT_TRUE(actions.logins.isEmpty());
        EXPECT_EQ(CaptionColor(w->Label10), clRed);
        // Asks the window for its own focus widget, which works even when the window is not the
        // active one.
        EXPECT_EQ(w->focusWidget(), w->edtPwd);
        ASSERT_EQ(driver.boxes.size(), 1);
        EXPECT_EQ(driver.boxes[0].text, DefaultPasswordCharsetText());
    }
}

TEST_F(LoginWindow, ANewAttemptResetsTheRedCaptions)
{
    auto w = open();
    // The first click meets an empty form. No ModalDriver is needed in this test, since a missing
    // field only colours its caption and opens no box.
    w->BitBtn4->click();
    EXPECT_EQ(CaptionColor(w->Label9), clRed);
    fillIn(*w, "U1", "");
    w->BitBtn4->click();
    // CaptionColor gives a plain colour value, so the system colour has to be resolved by
    // ColorToRGB before the two can be compared.
    EXPECT_EQ(CaptionColor(w->Label9), ColorToRGB(clWindow));
    EXPECT_EQ(CaptionColor(w->Label10), clRed);
    // Without "confirm.rtf" there is no agreement to tick, so this third click passes the checks
    // and leaves every caption in its normal colour.
    fillIn(*w);
    w->BitBtn4->click();
    EXPECT_EQ(CaptionColor(w->Label10), ColorToRGB(clWindow));
    // The agreement caption goes back to navy, the other two to the window colour; one common
    // reset colour would fail here.
    EXPECT_EQ(CaptionColor(w->lblConfirm), ColorToRGB(clNavy));
}

TEST_F(LoginWindow, ASuccessfulLoginKeepsTheChoicesShowsProgressAndCloses)
{
    writeFile("confirm.rtf", "{\\rtf1 agreement}");
    auto w = open();
    // Blanks at both ends and a small letter: the login must receive "U100" and "secret".
    fillIn(*w, QStringLiteral(" u100 "), QStringLiteral(" secret "));
    w->cmbtype->setCurrentIndex(1);
    w->cmbNet->setCurrentIndex(1);
    w->cmbServer->setCurrentIndex(2);
    w->ComboBox1->setCurrentIndex(3);
    w->Edit1->setText("127.0.0.1");
    // A leading "$" marks a hexadecimal number, as in Delphi: 4*256 + 3*16 + 8 = 1080. This shows
    // that the port check accepts more than decimal digits.
    w->Edit2->setText("$438");
    w->Edit3->setText("user");
    w->Edit4->setText("pass");

    QList<std::pair<bool, int>> progress;
    // Called from inside the loading, so it sees the bar as it stands at each step; after the
    // click the bar is hidden again.
    actions.duringStep = [&](int) {
        progress.append({w->ProgressBar1->isVisibleTo(w.get()), w->ProgressBar1->value()});
    };
    bool busyInLogin = false, closeEnabledInLogin = false;
    // Runs while the login is under way. Both pages must be disabled then, but the close picture
    // must stay enabled, as it is the way to give the login up.
    actions.duringLogin = [&] {
        busyInLogin = !w->RzPanel1->isEnabled() && !w->pnOption->isEnabled();
        closeEnabledInLogin = w->Image2->isEnabled();
    };
    // Returns only when login and loading are over, so the checks below need no waiting.
    w->BitBtn4->click();

    ASSERT_EQ(actions.logins.size(), 1);
    const auto &call = actions.logins[0];
    EXPECT_EQ(call.custId, QByteArray("U100"));
    EXPECT_EQ(call.password, QStringLiteral("secret"));
    EXPECT_EQ(call.userType, 1);
    EXPECT_EQ(call.line, 1);
    EXPECT_EQ(call.server, 2);
    EXPECT_TRUE(busyInLogin);
    EXPECT_TRUE(closeEnabledInLogin);
    EXPECT_EQ(actions.loads, 1);
    // Nine steps, and the bar already counts the step in progress: the first call sees 1 and the
    // last sees 9, which is the maximum.
    ASSERT_EQ(progress.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(progress[i].first);
        EXPECT_EQ(progress[i].second, i + 1);
    }
    EXPECT_EQ(w->ProgressBar1->maximum(), 9);
    EXPECT_FALSE(w->ProgressBar1->isVisibleTo(w.get()));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());

    // The proxy went into the configuration, the choices into "user.cfg".
    EXPECT_EQ(config.ProxyIs, 3);
    EXPECT_EQ(config.ProxyHost, QByteArray("127.0.0.1"));
    EXPECT_EQ(config.ProxyPort, 0x438);
    // Compares with the configuration read back from the folder, not with the object in memory, so
    // a choice that was never written would show.
    const auto saved = reloaded();
    EXPECT_EQ(saved->lastuser, QByteArray("U100"));
    EXPECT_EQ(saved->UserList, QByteArrayList{"U100"});
    EXPECT_EQ(saved->LastUserType, 1);
    EXPECT_EQ(saved->LastServer, 3);
    EXPECT_EQ(saved->LastNet, 2);
    // The language was left at its default, item 1, and is saved under its GBK name.
    EXPECT_EQ(saved->SYSResourceFile, ToGbk(QStringLiteral("简体中文")));
    EXPECT_EQ(saved->ProxyIs, 3);
    EXPECT_EQ(saved->ProxyPort, 0x438);
    EXPECT_EQ(saved->ProxyUser, QByteArray("user"));
    EXPECT_EQ(saved->ProxyPassword, QByteArray("pass"));
}

TEST_F(LoginWindow, WithoutRememberMeTheNextStartShowsAnEmptyAccountButKeepsTheList)
{
    config.UserList = {"OLD1"};
    config.lastuser = "OLD1";
    {
        // The braces end the first window's life before the second start, as when the program is
        // left and run again.
        auto w = open();
        EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("OLD1"));
        fillIn(*w, "NEW2");
        // Unticked, the login must clear lastuser and also leave "NEW2" out of the list, while
        // "OLD1" from earlier stays.
        w->chbRemind->setChecked(false);
        w->BitBtn4->click();
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    const auto saved = reloaded();
    EXPECT_TRUE(saved->lastuser.isEmpty());
    EXPECT_EQ(saved->UserList, QByteArrayList{"OLD1"});

    // A copy of the environment with only the configuration exchanged. The window gets a bare
    // pointer, so saved must outlive w; being declared earlier, it is destroyed later.
    TLoginEnv next = env();
    next.Config = saved.get();
    // Never shown: the constructor alone has to fill the fields.
    TfrmLoginX w(next);
    EXPECT_EQ(w.cmbUser->currentText(), QString());
    EXPECT_EQ(w.cmbUser->count(), 1);
    EXPECT_EQ(w.cmbUser->itemText(0), QStringLiteral("OLD1"));
}

TEST_F(LoginWindow, ARefusedLoginShowsTheErrorAndKeepsTheWindow)
{
    actions.loginOk = false;
    auto w = open();
    ModalDriver driver;
    fillIn(*w);
    w->BitBtn4->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].title, QStringLiteral("信息"));
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("帐号或密码错误，登录失败."));
    // A refusal ends the attempt before the loading.
    EXPECT_EQ(actions.loads, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->BitBtn4->isEnabled());
    EXPECT_TRUE(w->RzPanel1->isEnabled());
    // The password is the field to correct, so the focus goes there; the disabled page must be
    // enabled again first, since a disabled widget cannot take the focus.
    EXPECT_EQ(w->focusWidget(), w->edtPwd);
    // The choices are written only after an accepted login, so a mistyped account is not
    // remembered.
    EXPECT_FALSE(QFile::exists(dir.file("user.cfg")));
}

TEST_F(LoginWindow, AFailedLoadingShowsItsTextAndAClickLogsInAgain)
{
    // The login itself succeeds and the loading after it fails, so this covers the state between
    // the two.
    actions.loadOk = false;
    auto w = open();
    ModalDriver driver;
    fillIn(*w);
    w->BitBtn4->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, actions.loadError);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->BitBtn4->isEnabled());
    // The progress stays where the loading stopped.
    EXPECT_TRUE(w->ProgressBar1->isVisibleTo(w.get()));
    // The fourth of nine steps is where the scripted loading fails.
    EXPECT_EQ(w->ProgressBar1->value(), 4);
    // The login was accepted, so the choices are already saved although the loading failed.
    EXPECT_TRUE(QFile::exists(dir.file("user.cfg")));

    actions.loadOk = true;
    w->BitBtn4->click();
    // The second click starts again from the login and does not resume the loading, hence two
    // logins.
    EXPECT_EQ(actions.logins.size(), 2);
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(LoginWindow, ClosingDuringTheLoginGivesTheRequestUpAtOnce)
{
    actions.loginWaitMs = 30000; // a server that does not answer
    auto w = open();
    fillIn(*w);
    bool clickedWhileBusy = false;
    QElapsedTimer clock;
    // Fires inside the click below, which runs an event loop while it waits for the login. Without
    // that loop the window could not react to the close picture. The timer must therefore be set
    // before the click.
    QTimer::singleShot(50, w.get(), [&] {
        clickedWhileBusy = w->Busy();
        // Started just before the close, so the limit of 1000 ms measures only how fast the wait
        // is given up, far below the 30000 ms of the scripted server.
        clock.start();
        clickAt(w->Image2);
    });
    w->BitBtn4->click();
    EXPECT_TRUE(clickedWhileBusy);
    EXPECT_LT(clock.elapsed(), 1000);
    // The request is abandoned exactly once, and neither loading nor saving follows.
    EXPECT_EQ(actions.abandons, 1);
    EXPECT_EQ(actions.logins.size(), 1);
    EXPECT_EQ(actions.loads, 0);
    EXPECT_FALSE(QFile::exists(dir.file("user.cfg")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// Keys go wherever the focus is, as from a keyboard.
void typeIntoFocus(const QString &text)
{
    // A fatal assertion leaves only this function, not the test that called it; the test is still
    // marked as failed. Without a focus widget the key click would have no target.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void keyIntoFocus(Qt::Key key)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
}

TEST_F(LoginWindow, TheKeyboardAloneLogsInAndARefusedPasswordIsReplacedByTheNextOne)
{
    actions.loginOk = false;
    auto w = open();
    // QApplication::focusWidget() is null while no window of the program is active, so the window
    // is activated and waited for before any key is sent.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ModalDriver driver;
    // An empty account field takes the first keys; Tab leads to the password, Enter logs in.
    EXPECT_TRUE(QApplication::focusWidget() == w->cmbUser || QApplication::focusWidget() == w->cmbUser->lineEdit());
    typeIntoFocus("u100");
    // Goes through the real tab order, so a changed order of the fields shows up here.
    keyIntoFocus(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->edtPwd);
    typeIntoFocus("wrong");
    keyIntoFocus(Qt::Key_Return);
    ASSERT_EQ(actions.logins.size(), 1);
    EXPECT_EQ(actions.logins[0].custId, QByteArray("U100"));
    EXPECT_EQ(actions.logins[0].password, QStringLiteral("wrong"));
    ASSERT_EQ(driver.boxes.size(), 1);

    // After the refusal the password is typed anew, not appended to the refused one (the window
    // manager gives the window back its activation when the box goes).
    actions.loginOk = true;
    QApplication::setActiveWindow(w.get());
    EXPECT_EQ(QApplication::focusWidget(), w->edtPwd);
    typeIntoFocus("right");
    keyIntoFocus(Qt::Key_Return);
    ASSERT_EQ(actions.logins.size(), 2);
    // Would be "wrongright" if the refused password were still there and the new keys were added
    // to it.
    EXPECT_EQ(actions.logins[1].password, QStringLiteral("right"));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(LoginWindow, ARememberedAccountLeavesThePasswordToType)
{
    config.UserList = {"U100", "U200"};
    config.lastuser = "U200";
    auto w = open();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // With the account already filled in, the focus starts in the password; with an empty account
    // it starts in the account field.
    EXPECT_EQ(QApplication::focusWidget(), w->edtPwd);
    typeIntoFocus("pw");
    keyIntoFocus(Qt::Key_Return);
    ASSERT_EQ(actions.logins.size(), 1);
    EXPECT_EQ(actions.logins[0].custId, QByteArray("U200"));
    EXPECT_EQ(actions.logins[0].password, QStringLiteral("pw"));
}

TEST_F(LoginWindow, TheLoginButtonDoesNotRunTwice)
{
    actions.loginWaitMs = 200;
    auto w = open();
    fillIn(*w);
    // Calls the handler directly 50 ms into a login of 200 ms. A disabled button would swallow a
    // second click, so this tests the handler's own guard against running twice.
    QTimer::singleShot(50, w.get(), [&] { w->BitBtn4Click(); });
    w->BitBtn4->click();
    EXPECT_EQ(actions.logins.size(), 1);
}

TEST_F(LoginWindow, TheClosePictureClosesAndTheSettingsButtonsSwitchPages)
{
    auto w = open();
    // The settings page and the login page replace each other: exactly one of them is visible
    // after each switch.
    w->BitBtn1->click();
    EXPECT_TRUE(w->pnOption->isVisibleTo(w.get()));
    EXPECT_FALSE(w->RzPanel1->isVisibleTo(w.get()));
    w->AdvGlowButton1->click();
    EXPECT_FALSE(w->pnOption->isVisibleTo(w.get()));
    EXPECT_TRUE(w->RzPanel1->isVisibleTo(w.get()));

    clickAt(w->Image2);
    EXPECT_FALSE(w->isVisible());
    // Closing without a login counts as rejected, the same result as giving up a running login.
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(actions.logins.isEmpty());
}

TEST_F(LoginWindow, TheTopStripDragsExceptOverTheClosePicture)
{
    auto w = open();
    const QRect close = w->Image2->geometry();
    struct Case
    {
        QPoint pos;
        bool caption;
    };
    // The strip covers y from 0 to 49. The close picture is left out together with a border of one
    // pixel: one pixel outside its corners is still no caption, two pixels to the left or below is
    // caption again.
    const Case cases[] = {
        {{0, 0}, true},
        {{10, 49}, true},
        {{10, 50}, false},
        {{524, 10}, true},
        {close.center(), false},
        {close.topLeft() - QPoint(1, 1), false},
        {close.bottomRight() + QPoint(1, 1), false},
        {close.topLeft() - QPoint(2, 0), true},
        {{close.center().x(), close.bottom() + 2}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(w->IsCaptionArea(c.pos), c.caption) << c.pos.x() << "," << c.pos.y();

    // A press and move in the strip moves the window; the close picture still closes it.
    const QPoint before = w->pos();
    const QPoint grab(100, 20);
    // Built by hand because a drag needs the local and the global position. The local one decides
    // whether the press lies in the strip.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grab), QPointF(w->mapToGlobal(grab)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    const QPoint to = w->mapToGlobal(grab) + QPoint(30, 40);
    // A move event names no button as its cause but carries the left one as held down, which is
    // how Qt reports a drag. The local position is computed from the global one so that both name
    // the same point.
    QMouseEvent move(QEvent::MouseMove, QPointF(w->mapFromGlobal(to)), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(w->mapFromGlobal(to)), QPointF(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &release);
    EXPECT_EQ(w->pos(), before + QPoint(30, 40));
}

TEST_F(LoginWindow, TheLanguageChangeLoadsItsFileAndTranslatesTheWindow)
{
    // Only these few texts are in the table, so the test depends on its own file and not on the
    // shipped translations.
    TSYSResources english;
    english.AddResource("frmLoginX", "BitBtn4", "Login", true);
    english.AddResource("frmLoginX", "Label10", "Password", true);
    english.AddResource("", "PRACTICE", "Practice", true);
    english.AddResource("", "LIVE", "Live", true);
    english.FileName = dir.file("English.lng");
    english.SaveToFile();

    config.LastUserType = 1;
    auto w = open();
    EXPECT_EQ(w->BitBtn4->text(), QStringLiteral("登录"));
    // The language is changed by a key press, as a user does it, so the handler behind the list
    // runs too.
    w->cmblanguage->setFocus();
    pressKey(w->cmblanguage, Qt::Key_Up); // 简体中文 -> English
    EXPECT_EQ(w->cmblanguage->currentIndex(), 0);
    EXPECT_EQ(resources.FileName, dir.file("English.lng"));
    EXPECT_EQ(w->BitBtn4->text(), QStringLiteral("Login"));
    EXPECT_EQ(w->Label10->text(), QStringLiteral("Password"));
    EXPECT_EQ(w->cmbtype->itemText(0), QStringLiteral("Practice"));
    EXPECT_EQ(w->cmbtype->itemText(1), QStringLiteral("Live"));
    // The account types get new texts, but the selection must survive the change.
    EXPECT_EQ(w->cmbtype->currentIndex(), 1);
    // The caption of the window itself stays the program's name (tag 99).
    EXPECT_EQ(w->windowTitle(), QStringLiteral("维尔莫拉交易终端"));

    // Back: the Chinese table has no file; the design texts and the built-in texts return.
    pressKey(w->cmblanguage, Qt::Key_Down);
    EXPECT_EQ(w->cmblanguage->currentIndex(), 1);
    EXPECT_EQ(w->cmbtype->itemText(0), QStringLiteral("模拟账户"));
    EXPECT_EQ(w->BitBtn4->text(), QStringLiteral("登录"));
    EXPECT_EQ(w->Label10->text(), QStringLiteral("用户密码"));
}

TEST_F(LoginWindow, AccountIdsAreTypedInUpperCase)
{
    auto w = open();
    w->cmbUser->lineEdit()->setFocus();
    // Sent key by key to the inner line edit, since the conversion under test applies to typing.
    typeText(w->cmbUser->lineEdit(), "ab1c");
    EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("AB1C"));
}

TEST_F(LoginWindow, ARegisteredPracticeAccountIsFilledIn)
{
    // Starts on the real account type, so that item 0 below proves the registration switched the
    // list to practice.
    config.LastUserType = 1;
    auto w = open();
    ModalDriver driver;
    // Must be set before the click on the link: the dialog is modal, and the click returns only
    // after it has closed.
    driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *r) {
        r->Edit1->setText(QStringLiteral("张三"));
        r->Edit3->setText(QStringLiteral("上海"));
        r->Edit2->setText("11010519491231002X");
        r->Edit6->setText("a@b.cn");
        r->Edit7->setText(QStringLiteral("人民路 1 号"));
        r->Edit4->setText("021-1234567");
        r->Edit5->setText("13800000000");
        // Sends the form; every field is filled with a plausible value first, so that the dialog's
        // own checks let it through.
        r->AdvGlowButton1->click();
    });
    clickAt(w->Label4);
    ASSERT_EQ(actions.registrations.size(), 1);
    EXPECT_EQ(w->cmbtype->currentIndex(), 0);
    EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("D123456"));
    // The login name from the scripted registration also serves as the password, and both fields
    // are filled so that the user can log in at once.
    EXPECT_EQ(w->edtPwd->text(), QStringLiteral("D123456"));
    // The success message must be the only box; a complaint about a field would add another.
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("注册账户成功, 登录名: D123456  密码: D123456"));
}

TEST_F(LoginWindow, ClosingTheRegistrationLeavesTheFieldsAlone)
{
    config.UserList = {"A1"};
    config.lastuser = "A1";
    auto w = open();
    // Typed before the dialog opens, so that a registration that is closed can be seen to leave it
    // alone.
    w->edtPwd->setText("pw");
    ModalDriver driver;
    driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *r) { r->AdvGlowButton2->click(); });
    clickAt(w->Label4);
    EXPECT_TRUE(actions.registrations.isEmpty());
    EXPECT_EQ(w->cmbUser->currentText(), QStringLiteral("A1"));
    EXPECT_EQ(w->edtPwd->text(), QStringLiteral("pw"));
}

TEST_F(LoginWindow, TheAgreementLinkShowsTheAgreement)
{
    // The caption is written as GBK bytes, two for each character: c8 eb is 入 and ca d0 is 市. The
    // \par becomes the line break in the text compared below.
    writeFile("confirm.rtf", "{\\rtf1\\ansi\\ansicpg936 {\\b \\'c8\\'eb\\'ca\\'d0\\'d0\\'ad\\'d2\\'e9}\\par text}");
    auto w = open();
    ASSERT_TRUE(w->lblConfirm->isVisibleTo(w.get()));
    QString shown;
    ModalDriver driver;
    driver.onWindow<TfrmWarningDlg>([&](TfrmWarningDlg *d) {
        // Copied out while the dialog exists; accept() then closes it, and without that the click
        // on the link would not return.
        shown = d->edtContent->toPlainText();
        d->accept();
    });
    clickAt(w->lblConfirm);
    EXPECT_EQ(shown, QStringLiteral("入市协议\ntext"));
}

TEST_F(LoginWindow, ScreenshotOfTheLoginWindow)
{
    writeFile("confirm.rtf", "{\\rtf1 agreement}");
    config.UserList = {"DEMO1"};
    config.lastuser = "DEMO1";
    auto w = open();
    w->edtPwd->setText("secret");
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    // The fixed size of the window, which holds only at a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), QSize(525, 312));
    const QString folder = QStringLiteral(VLM_BINARY_DIR "/artefacts");
    // Creates missing parent folders too and succeeds when the folder is already there, so
    // repeated runs work.
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/login-window.png"));
    // The plain background is drawn: the top strip is darker than the body below it.
    const QImage image = shot.toImage();
    // Both points lie near the left edge: y = 5 is in the strip of 50 pixels, y = 150 is in the
    // body.
    EXPECT_LT(image.pixelColor(5, 5).lightness(), image.pixelColor(5, 150).lightness());
}

} // namespace
