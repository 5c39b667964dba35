// The account dialogs end to end against the demo broker program on 127.0.0.1: the password
// change goes through the real session and the next login needs the new password; the broker's
// welcome mail reaches the broadcast viewer.
#include "terminal/core/records/customer.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/account/frmaccountpwd.h"
#include "terminal/windows/account/frmbroadcastdlg.h"
#include "terminal/windows/login/appdmloginactions.h"
#include "tests/support/projectpeer.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/modaldriver.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

// Runs one demo broker process per test and points a program folder at it. SetUp reads the ports
// from the broker's output and writes them to the folder's distribution. login builds a data
// module from that folder, so it works only after SetUp. The tests hand that module's environment
// to the dialogs, and what the dialogs do travels through the live session. TearDown stops the
// process.
class AccountAgainstTheDemoBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString program = QStringLiteral(VLM_BINARY_DIR "/bin/vlm-demo-broker");
        if (!QFileInfo::exists(program))
            VLM_PROJECT_PEER_MISSING("the demo broker is not built");
        // Takes effect at the next start, so it comes first. With the channels merged, readAll
        // sees the port line whether it went to standard output or standard error.
        broker.setProcessChannelMode(QProcess::MergedChannels);
        // The ports are given as 0 and the ones in use are read back below, so no number is fixed
        // here.
        broker.start(program,
                     {"--trade-port", "0", "--price-port", "0", "--history-port", "0", "--exit-after", "120",
                      "--history-days", "1", "--quiet"});
        ASSERT_TRUE(broker.waitForStarted(5000));
        const QRegularExpression ports(QStringLiteral("trade (\\d+), price (\\d+)"));
        QByteArray output;
        QRegularExpressionMatch m;
        // The output is accumulated because one read may end inside the line: "trade 50" alone
        // does not match, but it does once the rest is appended. The loop also ends when 10 s pass
        // without output or the process exits, and the assertion then prints what was read.
        while (!m.hasMatch() && broker.waitForReadyRead(10000))
            m = ports.match(QString::fromUtf8(output += broker.readAll()));
        ASSERT_TRUE(m.hasMatch()) << output.toStdString();
        TSoftDistribution &d = folder.distribution;
        d = TSoftDistribution();
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = m.captured(1).toInt();
        d.TickPort = m.captured(2).toInt();
        folder.writeDistribution();
    }

    void TearDown() override
    {
        if (broker.state() != QProcess::NotRunning) {
            broker.terminate();
            // A broker that ignores the polite request for 5 s is killed, so that none outlives
            // its test.
            if (!broker.waitForFinished(5000))
                broker.kill();
        }
    }

    // Logs in with a fresh data module; True when the broker took the password.
    bool login(const QByteArray &password, std::unique_ptr<TAppDM> &dm)
    {
        // The old module is destroyed before the new one is made, so two never exist side by side.
        dm.reset();
        QString error;
        dm = TAppDM::Create(folder.setup(), error);
        EXPECT_TRUE(dm) << error.toStdString();
        // A failed Create has already been recorded as a failure above, so a caller expecting a
        // refused login cannot pass by accident on this False.
        if (!dm)
            return false;
        int line = 0, server = 0;
        QByteArray message;
        return dm->Login("demo", password, 0, line, server, message);
    }

    QProcess broker;
    DebugRunGuard debug{false};
    ProgramFolder folder;
};

TEST_F(AccountAgainstTheDemoBroker, TheNextLoginNeedsTheNewPassword)
{
    std::unique_ptr<TAppDM> dm;
    ASSERT_TRUE(login("demo", dm));
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmAccountPwd>(DlgEnvOf(*dm));
        dlg->show();
        // Made before the click, because the success box comes up while the click is still
        // running.
        ModalDriver driver;
        // Blanks and case do not count: " DEMO " passes for the login password "demo", and
        // "fresh-42 " confirms "fresh-42".
        dlg->Edit1->setText(" DEMO ");
        dlg->Edit2->setText("fresh-42");
        dlg->Edit3->setText("fresh-42 ");
        dlg->btnOk2->click();
        ASSERT_EQ(driver.boxes.size(), 1);
        EXPECT_EQ(driver.boxes[0].text, QStringLiteral("修改密码成功。"));
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    // The dialog went with the block above, before login replaces the module whose environment it
    // was built on.
    EXPECT_FALSE(login("demo", dm));
    EXPECT_TRUE(login("fresh-42", dm));
}

TEST_F(AccountAgainstTheDemoBroker, TheBrokersMailReachesTheBroadcastViewer)
{
    std::unique_ptr<TAppDM> dm;
    ASSERT_TRUE(login("demo", dm));
    auto viewer = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(DlgEnvOf(*dm));
    viewer->Mails = &dm->Mails();
    // Set before Subscribe, so that mail arriving straight after the subscription is not missed.
    dm->Trading().OnMailArrived = [&](TClientTrading *) {
        if (dm->Mails().Count() > 0)
            viewer->ShowMails();
    };
    ASSERT_TRUE(dm->Trading().Subscribe());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return viewer->isVisible(); }, 5000));
    EXPECT_EQ(viewer->Edit1->text(), QStringLiteral("欢迎使用演示服务器"));
    EXPECT_FALSE(viewer->Memo2->toPlainText().isEmpty());
    // The handler holds a reference to viewer, which is declared after dm and so destroyed before
    // it. Cleared here, it cannot be called on a viewer that is gone.
    dm->Trading().OnMailArrived = nullptr;
}

} // namespace
