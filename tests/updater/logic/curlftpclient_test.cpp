// The libcurl FTP client against a real FTP server on 127.0.0.1.
#include "updater/logic/curlftpclient.h"

#include "tests/support/tempdir.h"
#include "tests/updater/ftpserverfixture.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

// Runs TCurlFtpClient over real sockets on the loopback address. Most tests write files into the
// served scratch folder, start LoopbackFtpServer, log in with Login() and then check sizes,
// downloads, caps, stalls or an abort. The port is known only once the server is up, so Login()
// has to follow StartServer(). A failed call is expected to return false and leave a text in the
// error string, while short limits keep the tests with a mute or stalled peer to seconds.
const QString kUser = QStringLiteral("updater");
// Characters that would break an address if the login were written into one.
const QString kPassword = QStringLiteral("p@ss:w/rd#1?");

QByteArray Pattern(qsizetype size)
{
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is (33536 + 1) & 0xFF = 1. A block lost or delivered twice therefore shows up in the
    // comparison.
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 251) & 0xFF);
    return data;
}

class CurlFtpClientTest : public ::testing::Test
{
protected:
    void StartServer(int sendLimit = 0)
    {
        // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to
        // be void.
        ASSERT_TRUE(m_server.Start(m_root.path(), kUser, kPassword, sendLimit)) << m_server.Error().toStdString();
    }

    TFtpClient::TLogin Login(const QString &password = kPassword) const
    {
        // Reads the port at the time of the call; before a successful Start() it is still 0.
        return {kUser.toUtf8(), password.toUtf8(), QByteArrayLiteral("127.0.0.1"), m_server.Port()};
    }

    static TCurlFtpClient::TLimits ShortLimits()
    {
        // The defaults are replaced by waits of about two seconds. One byte a second is far below
        // the 32 KiB a second of the throttled test, so that slow download does not count as
        // stalled.
        TCurlFtpClient::TLimits limits;
        limits.ConnectMs = 2000;
        limits.ResponseSeconds = 2;
        limits.LowSpeedBytes = 1;
        limits.LowSpeedSeconds = 2;
        return limits;
    }

    // Members are destroyed in reverse order, so the server process is stopped before the folder
    // it serves goes away.
    vlmtest::ScratchDir m_root;
    vlmtest::LoopbackFtpServer m_server;
};

TEST_F(CurlFtpClientTest, LogsInAndReadsSizesAndFiles)
{
    const QByteArray content = Pattern(300000);
    vlmtest::WriteFile(m_root.file("update/client/data.bin"), content);
    vlmtest::WriteFile(m_root.file("empty.txt"), QByteArray());
    StartServer();

    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin(Login());
    QString error;
    ASSERT_TRUE(ftp.Connect(error)) << error.toStdString();

    struct SizeCase
    {
        QByteArray remote;
        qint64 size;
    };
    const SizeCase cases[] = {
        {"update/client/data.bin", content.size()},
        {"empty.txt", 0},
        {"update/client/missing.bin", TFtpClient::NoSuchFile},
        {"nofolder/missing.bin", TFtpClient::NoSuchFile},
    };
    for (const SizeCase &c : cases) {
        // The start value is neither 0 nor 300000, so a Size() that returns true without setting
        // it is noticed.
        qint64 size = 12345;
        // A missing file is an answered question: Size() returns true and reports NoSuchFile.
        // False is left for an exchange that did not work, such as one after an abort.
        ASSERT_TRUE(ftp.Size(c.remote, size, error)) << c.remote.constData() << ": " << error.toStdString();
        EXPECT_EQ(size, c.size) << c.remote.constData();
    }

    // Starting at -1 lets a first progress report of 0 bytes pass the EXPECT_GE below.
    qint64 lastReceived = -1, lastTotal = -1;
    ftp.SetOnProgress([&](qint64 received, qint64 total) {
        EXPECT_GE(received, lastReceived);
        lastReceived = received;
        lastTotal = total;
    });
    QByteArray data;
    // The cap equals the file size, which shows that the limit is inclusive.
    ASSERT_TRUE(ftp.GetToMemory("update/client/data.bin", content.size(), data, error)) << error.toStdString();
    EXPECT_EQ(data, content);
    EXPECT_EQ(lastReceived, content.size());
    EXPECT_EQ(lastTotal, content.size());
    // The callback still remembers 300000 received bytes; a report from the next, empty download
    // would fail its EXPECT_GE.
    ftp.SetOnProgress(nullptr);

    // The buffer still holds the previous 300000 bytes, so finding it empty proves that
    // GetToMemory() replaces old content instead of appending.
    ASSERT_TRUE(ftp.GetToMemory("empty.txt", 10, data, error)) << error.toStdString();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(ftp.GetToMemory("update/client/missing.bin", 10, data, error));
}

// A SIZE that is refused, finds nothing or is not understood is never a size of 0: each comes
// back as what it is, with the server's own answer.
TEST_F(CurlFtpClientTest, SizesTheServerDoesNotStateComeWithItsAnswer)
{
    vlmtest::WriteFile(m_root.file("update/vlmterm"), "the new terminal");
    vlmtest::WriteFile(m_root.file("update/odd.bin"), "odd");
    // Calls Start() directly because StartServer() does not pass on the two lists of SIZE answers;
    // the 0 leaves downloads unthrottled.
    ASSERT_TRUE(m_server.Start(m_root.path(), kUser, kPassword, 0, {QStringLiteral("update/vlmterm")},
                               {QStringLiteral("update/odd.bin")}))
        << m_server.Error().toStdString();

    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin(Login());
    QString error;
    ASSERT_TRUE(ftp.Connect(error)) << error.toStdString();
    struct Case
    {
        QByteArray remote;
        qint64 size;
        const char *answer;
    };
    const Case cases[] = {
        {"update/vlmterm", TFtpClient::NoSuchFile, "550 SIZE not allowed on this file."},
        {"update/missing", TFtpClient::NoSuchFile, "550 "},
        {"update/odd.bin", TFtpClient::SizeNotStated, "502 SIZE not implemented here."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remote.constData());
        qint64 size = 12345;
        // Without clearing, the answer of the previous case could satisfy the check below.
        error.clear();
        ASSERT_TRUE(ftp.Size(c.remote, size, error)) << error.toStdString();
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(error.contains(QLatin1String(c.answer))) << error.toStdString();
    }
}

TEST_F(CurlFtpClientTest, WrongPasswordFailsWithoutShowingIt)
{
    StartServer();
    TCurlFtpClient ftp(ShortLimits());
    const QString wrong = QStringLiteral("Wr0ngSecret");
    ftp.SetLogin(Login(wrong));
    QString error;
    EXPECT_FALSE(ftp.Connect(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(wrong));
}

TEST_F(CurlFtpClientTest, BadHostOrPortIsRefusedBeforeConnecting)
{
    TCurlFtpClient ftp(ShortLimits());
    // No server runs here. The hosts are empty or hold '@' or '/', which would change the meaning
    // of an address, and the ports lie outside 1 to 65535.
    const TFtpClient::TLogin logins[] = {
        {"u", "p", "", 21},         {"u", "p", "user@127.0.0.1", 21}, {"u", "p", "127.0.0.1/x", 21},
        {"u", "p", "127.0.0.1", 0}, {"u", "p", "127.0.0.1", 70000},
    };
    for (const TFtpClient::TLogin &login : logins) {
        ftp.SetLogin(login);
        QString error;
        EXPECT_FALSE(ftp.Connect(error)) << login.Host.constData() << ":" << login.Port;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(CurlFtpClientTest, DownloadsAreBounded)
{
    vlmtest::WriteFile(m_root.file("big.bin"), Pattern(100000));
    StartServer();
    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin(Login());
    QString error;
    ASSERT_TRUE(ftp.Connect(error)) << error.toStdString();

    // More bytes than allowed: stopped, the sink never sees more than the cap.
    qint64 seen = 0;
    EXPECT_FALSE(ftp.Get(
        "big.bin", 4096,
        [&](const char *, qint64 len) {
            seen += len;
            return true;
        },
        error));
    // The exact count depends on how the data is cut into pieces, so just the upper bound is
    // checked.
    EXPECT_LE(seen, 4096);
    EXPECT_TRUE(error.contains(QStringLiteral("4096"))) << error.toStdString();

    // A sink that cannot store the data stops the transfer.
    EXPECT_FALSE(ftp.Get(
        "big.bin", 1 << 20, [](const char *, qint64) { return false; }, error));

    // The connection is still good for the next transfer.
    QByteArray data;
    EXPECT_TRUE(ftp.GetToMemory("big.bin", 100000, data, error)) << error.toStdString();
    EXPECT_EQ(data.size(), 100000);
}

TEST_F(CurlFtpClientTest, AbortFromAnotherThreadStopsTheTransferAndLaterOnes)
{
    // 2 << 20 is 2097152 bytes, which take 64 seconds at 32768 bytes a second, so the abort comes
    // long before the natural end.
    vlmtest::WriteFile(m_root.file("slow.bin"), Pattern(2 << 20));
    StartServer(32 * 1024); // about a minute for the whole file
    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin(Login());
    QString error;
    ASSERT_TRUE(ftp.Connect(error)) << error.toStdString();

    // The sink sets the flag while the other thread waits on it. wait(false) returns at once if
    // the value is already true, so a notification sent before the wait began is not lost.
    std::atomic<bool> started{false};
    std::thread aborter([&] {
        started.wait(false); // until the first bytes are in
        ftp.Abort();
    });
    qint64 received = 0;
    const bool ok = ftp.Get(
        "slow.bin", 4 << 20,
        [&](const char *, qint64 len) {
            received += len;
            started.store(true);
            started.notify_one();
            return true;
        },
        error);
    aborter.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("aborted"));
    EXPECT_GT(received, 0);
    EXPECT_LT(received, 2 << 20);
    EXPECT_TRUE(ftp.Aborted());

    // An abort lasts: the same client refuses a later Size() and even a new Connect().
    qint64 size = 0;
    EXPECT_FALSE(ftp.Size("slow.bin", size, error));
    EXPECT_FALSE(ftp.Connect(error));
}

TEST_F(CurlFtpClientTest, ServerThatNeverAnswersEndsTheConnect)
{
    // Accepts connections (the kernel completes them) but never sends the greeting.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin({"u", "p", "127.0.0.1", silent.serverPort()});
    QString error;
    EXPECT_FALSE(ftp.Connect(error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CurlFtpClientTest, ServerThatStallsInATransferEndsTheStep)
{
    // Opening a pipe without a writer blocks the server for good once the download starts.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_root.file("stall.bin")).constData(), 0600), 0);
    // The fixture ends the server with kill(), so a process blocked on the pipe does not hold up
    // the end of the test.
    StartServer();
    TCurlFtpClient ftp(ShortLimits());
    ftp.SetLogin(Login());
    QString error;
    ASSERT_TRUE(ftp.Connect(error)) << error.toStdString();
    QByteArray data;
    EXPECT_FALSE(ftp.GetToMemory("stall.bin", 1000, data, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
