// The start of the terminal end to end: switches, data module, the login window driven like a
// user drives it, the session against a scripted trade server on 127.0.0.1, and the main window.
#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/clicklabel.h"
#include "terminal/windows/login/appdmloginactions.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/start/terminalstart.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/core/test_login_server.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

// Runs the terminal's start and its login and registration windows against a scripted server on
// this machine and checks what the user sees and what the server receives. Each test gets a fresh
// peer, account and program folder; the folder's settings are changed first, then written with
// writeDistribution, then read by the start. The windows block their caller while open, so a test
// registers its ModalDriver handlers before the call that opens them. The handlers act as the user
// from inside that call, and the expectations follow once it has returned.
class TerminalStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The peer has to listen before its port is copied into the distribution below. A failure
        // here is fatal, so the test body does not run.
        ASSERT_TRUE(peer.listen());
        folder.distribution.SoftName = "Velmora Demo";
        // Both lines of server 1 are this machine: the line is taken without a ping test.
        folder.distribution.TradeHost = folder.distribution.TradeHostB = "127.0.0.1";
        folder.distribution.TradePort = peer.port();
        folder.distribution.TickPort = 9; // no feed in these tests
        folder.distribution.DataHost = folder.distribution.DataHost2 = "127.0.0.1";
        folder.distribution.DataPort = 9;
        folder.distribution.TradeHostName = "Demo";
        folder.distribution.TradeHost2.clear();
        folder.distribution.TradeHost2B.clear();
    }

    TTerminalStart::TOptions options() const { return {folder.path(), folder.file("user.key")}; }

    // A user who types the account and password and clicks the login button.
    void loginAs(ModalDriver &driver, const QString &id, const QString &password)
    {
        // The handler runs later, when the login window is up and loginAs has long returned, so id
        // and password are captured by value.
        driver.onWindow<TfrmLoginX>([id, password](TfrmLoginX *w) {
            typeText(w->cmbUser->lineEdit(), id);
            typeText(w->edtPwd, password);
            w->BitBtn4->click();
        });
    }

    // DebugRun is global and a start with the debug switch sets it, so the tests that expect it to
    // be false depend on this starting value.
    DebugRunGuard debug{false};
    TestPeer peer;
    LoginAccount account;
    ProgramFolder folder;
};

TEST_F(TerminalStart, AFullStartEndsInTheMainWindowOfTheAccount)
{
    LoginServer server(peer, account);
    folder.writeDistribution();
    TTerminalStart start(options());
    ModalDriver driver;
    loginAs(driver, "u100", "pw");

    // Start returns only after the login window has closed, so the driver must already know what
    // to type. The switch is lower case here and upper case in other tests; both are accepted.
    ASSERT_TRUE(start.Start({"-vlmum"}));
    EXPECT_EQ(start.ExitCode(), 0);
    EXPECT_FALSE(DebugRun);
    ASSERT_NE(start.DataModule(), nullptr);
    EXPECT_EQ(AppDM, start.DataModule());

    auto *main = qobject_cast<TfrmExplorer *>(start.MainWindow());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    // The account was typed as "u100"; window, login request and saved settings all carry it as
    // "U100".
    EXPECT_TRUE(main->lblCustInfo->text().contains(QStringLiteral("<B>U100</B>")));
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("Velmora Demo")));
    EXPECT_TRUE(AppDM->Trading().HasMainWindow());
    EXPECT_EQ(AppDM->Products().Count(), account.products);

    // The login went out with the password key only, then the nine loading steps.
    ASSERT_EQ(server.logins.size(), 1);
    EXPECT_EQ(server.logins[0].CustId, QByteArray("U100"));
    EXPECT_EQ(server.logins[0].itype, 0);
    EXPECT_NE(server.logins[0].password, QByteArray("pw"));
    // Only the first nine requests are compared, in order, so anything the main window asks for
    // afterwards does not matter here.
    EXPECT_EQ(server.requests.mid(0, 9),
              (QStringList{"306", "2041", "2001", "301", "2001", "2012", "2501", "6021", "6021"}));
    // Only the login window was shown as a dialog, and no message.
    EXPECT_TRUE(driver.boxes.isEmpty());

    // The choices are kept for the next start.
    const auto saved = std::make_unique<TClientConfig>(folder.path(), folder.file("user.key"));
    // A second config object reads the files while the first start is still alive, so the choices
    // must be on disk by now and not wait for the program to end.
    saved->Load();
    EXPECT_EQ(saved->lastuser, QByteArray("U100"));
    EXPECT_EQ(saved->LastServer, 1);
    EXPECT_EQ(saved->LastNet, 1);
}

TEST_F(TerminalStart, WithTheDebugSwitchTheServerComesFromCntConfig)
{
    LoginServer server(peer, account);
    // The distribution names a server that is not there; the debug settings name the peer.
    folder.distribution.TradeHost = "a.invalid";
    // Names under .invalid never resolve, so a login that arrives at the peer can only have taken
    // its address from CntConfig.ini.
    folder.distribution.TradeHostB = "b.invalid";
    folder.writeDistribution();
    // The peer's port is known only at run time, so the file is put together here.
    folder.writeFile("CntConfig.ini",
                     "[SvrConfig]\r\nVLM_Host=127.0.0.1\r\nTrade_Port=" + QByteArray::number(peer.port())
                         + "\r\nTick_Port=9\r\n");
    TTerminalStart start(options());
    ModalDriver driver;
    loginAs(driver, "u100", "pw");
    ASSERT_TRUE(start.Start({"/Debug"}));
    EXPECT_TRUE(DebugRun);
    ASSERT_NE(start.MainWindow(), nullptr);
    EXPECT_EQ(server.logins.size(), 1);
}

TEST_F(TerminalStart, AClosedLoginEndsTheProgramWithoutAMainWindow)
{
    LoginServer server(peer, account);
    folder.writeDistribution();
    TTerminalStart start(options());
    ModalDriver driver;
    // The click on this image closes the login window without a login.
    driver.onWindow<TfrmLoginX>([](TfrmLoginX *w) { clickAt(w->Image2); });
    EXPECT_FALSE(start.Start({"-VLMUM"}));
    // Leaving the login is a normal end with code 0; a start that fails for want of its
    // distribution ends with 1.
    EXPECT_EQ(start.ExitCode(), 0);
    EXPECT_EQ(start.MainWindow(), nullptr);
    EXPECT_TRUE(server.logins.isEmpty());
    // The data module is created before the login and stays after a refused one, so it can still
    // be asked here.
    EXPECT_FALSE(start.DataModule()->Trading().HasMainWindow());
}

TEST_F(TerminalStart, WithoutItsSwitchTheTerminalDoesNothing)
{
    folder.writeDistribution();
    // Planted so that a replacement would show: it would leave a file named vlmupd, which is
    // checked at the end.
    folder.writeFile("vlmupd.new", "#!/bin/sh\n");
    // No argument at all, a switch word without its leading sign, and a longer word that merely
    // begins with a switch beside another bare word: none of them may count as a switch.
    for (const QStringList &args : {QStringList{}, QStringList{"DEBUG"}, QStringList{"-DEBUGGER", "VLMUM"}}) {
        TTerminalStart start(options());
        EXPECT_FALSE(start.Start(args));
        EXPECT_EQ(start.ExitCode(), 0);
        EXPECT_EQ(start.DataModule(), nullptr);
        EXPECT_EQ(AppDM, nullptr);
        EXPECT_FALSE(DebugRun);
    }
    // No data module, so the updater's file was not replaced either.
    EXPECT_FALSE(QFile::exists(folder.file("vlmupd")));
}

TEST_F(TerminalStart, AMissingDistributionEndsTheProgramWithAMessage)
{
    // writeDistribution is not called, so the program folder has no distribution file.
    TTerminalStart start(options());
    ModalDriver driver;
    EXPECT_FALSE(start.Start({"-DEBUG"}));
    EXPECT_EQ(start.ExitCode(), 1);
    EXPECT_EQ(start.DataModule(), nullptr);
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(driver.boxes[0].text.contains(QStringLiteral("Distribution.dst")))
        << driver.boxes[0].text.toStdString();
    EXPECT_EQ(driver.boxes[0].format, Qt::PlainText); // the reason may quote the file
}

TEST_F(TerminalStart, TheIconOfTheProgramFolderBecomesTheApplicationIcon)
{
    folder.writeDistribution();
    // The application icon belongs to the whole process: it is cleared first so that the null
    // check means something, and again at the end so that later tests do not inherit it.
    QApplication::setWindowIcon(QIcon());
    {
        TTerminalStart start(options());
        // Without a switch the start goes no further, yet in the second run below the same call
        // leaves the icon set. The icon therefore does not depend on a switch.
        start.Start({});
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    // The format is named because Qt would otherwise choose it from the .ico ending.
    ASSERT_TRUE(picture.save(folder.file("vlm.ico"), "PNG"));
    TTerminalStart start(options());
    EXPECT_EQ(start.IconFileName(), folder.file("vlm.ico"));
    start.Start({});
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QApplication::setWindowIcon(QIcon());
}

TEST_F(TerminalStart, ANewPracticeAccountIsRegisteredThroughTheSession)
{
    LoginServer server(peer, account);
    TCustomerItem opened;
    opened.CustId = "D777";
    opened.FirstName = "Demo";
    // The server's answer to a registration is a whole customer record; its CustId is where the
    // form's new login name comes from.
    peer.answer(TClientTrading::rqRegisterAccount, TradeAnswer::reply(TClientTrading::rpOk, opened.Encode()));
    folder.writeDistribution();
    QString error;
    auto dm = TAppDM::Create(folder.setup(), error);
    ASSERT_TRUE(dm) << error.toStdString();
    // The actions refer to the data module and the login window uses both. Declared in this order,
    // they are destroyed in reverse, the window first.
    TAppDMLoginActions actions(*dm);
    TfrmLoginX login(LoginEnvOf(*dm, actions));
    login.show();

    ModalDriver driver;
    driver.onWindow<TfrmCustRegister>([](TfrmCustRegister *r) {
        r->Edit1->setText(QStringLiteral("李四"));
        r->Edit3->setText(QStringLiteral("北京"));
        r->Edit2->setText("110105194912310021");
        r->Edit6->setText("li@example.com");
        r->Edit7->setText(QStringLiteral("长安街 2 号"));
        r->Edit4->setText("010-7654321");
        r->Edit5->setText("13900000000");
        r->AdvGlowButton1->click();
    });
    // The click opens the registration window and comes back once that has closed, so the login
    // fields can be read right after it.
    clickAt(login.Label4);

    EXPECT_EQ(login.cmbUser->currentText(), QStringLiteral("D777"));
    EXPECT_EQ(login.edtPwd->text(), QStringLiteral("D777"));
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("注册账户成功, 登录名: D777  密码: D777"));
    // What reached the server: the record of the form.
    TCustomerItem sent;
    bool found = false;
    for (const TradePacket &p : peer.trades()) {
        if (p.code == TClientTrading::rqRegisterAccount) {
            // The first registration packet decides; if its payload does not decode, found stays
            // false and the test stops below.
            found = sent.Decode(p.payload);
            break;
        }
    }
    ASSERT_TRUE(found);
    // Texts travel as GBK bytes, so the expected name is converted before comparing.
    EXPECT_EQ(sent.FirstName, ToGbk(QStringLiteral("李四")));
    EXPECT_EQ(sent.Email, QByteArray("li@example.com"));
    EXPECT_EQ(sent.itype, 0);
    EXPECT_EQ(sent.bCanTrade, 1);

    // The new account then logs in with its id as password.
    ModalDriver again;
    // The click returns only when the login is over, so the result is final on the next line.
    login.BitBtn4->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    ASSERT_EQ(server.logins.size(), 1);
    EXPECT_EQ(server.logins[0].CustId, QByteArray("D777"));
}

} // namespace

namespace {

// A server that takes the connection and never answers: closing the login window (or the
// registration) gives the request up at once, sends nothing more and shows nothing later.
TEST_F(TerminalStart, ClosingDuringASilentServerEndsAtOnceAndSaysNothingLater)
{
    peer.setPacked(true);
    peer.setTradeHandler([](const TradePacket &) { return TradeAnswer::silent(); });
    folder.writeDistribution();
    TTerminalStart start(options());
    ModalDriver driver;
    QElapsedTimer clock;
    // Stays -1 if the timer never fires, which the check after Start turns into a failure instead
    // of a meaningless time difference.
    qint64 closedAt = -1;
    bool waitingShown = false;
    driver.onWindow<TfrmLoginX>([&](TfrmLoginX *w) {
        typeText(w->cmbUser->lineEdit(), "u100");
        typeText(w->edtPwd, "pw");
        // Set before the click, because the click does not return while the request waits; the
        // timer fires from the event loop running inside it.
        QTimer::singleShot(300, w, [&, w] {
            // What runs is shown while it runs.
            waitingShown = w->lblStatus->isVisible() && w->lblStatus->text().contains("U100")
                && QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            closedAt = clock.elapsed();
            clickAt(w->Image2);
        });
        w->BitBtn4->click();
    });
    clock.start();
    EXPECT_FALSE(start.Start({"-VLMUM"}));
    ASSERT_GE(closedAt, 0);
    // Only the time after the close counts: closed at 300 ms, Start has to be back before 1300 ms.
    EXPECT_LT(clock.elapsed() - closedAt, 1000);
    EXPECT_TRUE(waitingShown);
    // The wait cursor is an override for the whole application and would stay on if the abandoned
    // request did not take it back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(start.MainWindow(), nullptr);
    // One login request and no retry; the connection is closed, after all it carried.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 0; }));
    int logins = 0;
    for (const TradePacket &p : peer.trades())
        logins += p.code == 306;
    // The list of received codes is built only when the check fails; a retry would read "306 306
    // ".
    EXPECT_EQ(logins, 1) << [&] {
        QString c;
        for (const TradePacket &p : peer.trades())
            c += QString::number(p.code) + ' ';
        return c.toStdString();
    }();
    EXPECT_EQ(peer.connectionCount(), 0);
    EXPECT_TRUE(driver.boxes.isEmpty());
}

TEST_F(TerminalStart, ARegistrationClosedDuringASilentServerSendsOnceAndSaysNothing)
{
    peer.setPacked(true);
    peer.setTradeHandler([](const TradePacket &) { return TradeAnswer::silent(); });
    folder.writeDistribution();
    QString error;
    auto dm = TAppDM::Create(folder.setup(), error);
    ASSERT_TRUE(dm) << error.toStdString();
    TAppDMLoginActions actions(*dm);
    TfrmLoginX login(LoginEnvOf(*dm, actions));
    login.show();
    ModalDriver driver;
    QElapsedTimer clock;
    qint64 closedAt = -1;
    bool lockedWhileWaiting = false;
    driver.onWindow<TfrmCustRegister>([&](TfrmCustRegister *r) {
        r->Edit1->setText(QStringLiteral("王五"));
        r->Edit3->setText(QStringLiteral("广州"));
        r->Edit2->setText("44010519800101002X");
        r->Edit6->setText("wang@example.com");
        r->Edit7->setText(QStringLiteral("天河路 3 号"));
        r->Edit4->setText("020-5550100");
        r->Edit5->setText("13700000000");
        QTimer::singleShot(300, r, [&, r] {
            // Clicks while the request waits send nothing more.
            r->AdvGlowButton1->click();
            // A click on a disabled button does nothing in Qt, so the handler is also called
            // directly: the method itself must refuse a second request.
            r->Button1Click();
            lockedWhileWaiting = !r->AdvGlowButton1->isEnabled() && !r->Edit1->isEnabled();
            closedAt = clock.elapsed();
            r->AdvGlowButton2->click();
        });
        r->AdvGlowButton1->click();
    });
    clock.start();
    clickAt(login.Label4);
    ASSERT_GE(closedAt, 0);
    EXPECT_LT(clock.elapsed() - closedAt, 1000);
    EXPECT_TRUE(lockedWhileWaiting);
    // The abandoned request closed its connection, after all it carried.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 0; }));
    int registrations = 0;
    for (const TradePacket &p : peer.trades())
        registrations += p.code == 303;
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.value(0).text.toStdString();
    // A successful registration fills in the new account name; an abandoned one must leave the
    // field empty.
    EXPECT_TRUE(login.cmbUser->currentText().isEmpty());
}

} // namespace
