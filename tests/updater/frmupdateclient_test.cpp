// The updater's window on the offscreen platform, with an FTP client without a server.
#include "public/gbktext.h"
#include "updater/frmupdateclient.h"

#include "public/log.h"
#include "public/programfiles.h"
#include "public/softdistribution.h"
#include "tests/support/tempdir.h"
#include "tests/updater/fakeftpclient.h"
#include "tests/updater/md5hex.h"
#include "updater/logic/updateitem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

using vlmtest::Md5Hex;

namespace {

QByteArray Gbk(const QString &text)
{
    return ToGbk(text);
}

// Polls on the test's own thread: processEvents runs the window's timers and queued signals
// between two looks, so a plain sleep here would freeze the window under test. The condition is
// tested before the deadline, so one that already holds passes even with a timeout of 0. A false
// return means the time ran out.
template <class Pred> bool WaitFor(Pred pred, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Records the window's Finished signal.
struct FinishedSpy
{
    // The window is also the context object of the connection, so the connection ends with it. The
    // count lets a test wait for the signal and see that it came once.
    explicit FinishedSpy(TfrmUpdateClient &window)
    {
        QObject::connect(&window, &TfrmUpdateClient::Finished, &window, [this](bool wasUpdated, bool wasStarted) {
            ++count;
            updated = wasUpdated;
            started = wasStarted;
        });
    }
    int count = 0;
    bool updated = false;
    bool started = false;
};

struct StartRecord
{
    int count = 0;
    QString program;
    QStringList arguments;
};

// A terminal installation with its distribution file and password, and a server in memory
// that has a newer "data.bin".
class UpdateWindowTest : public ::testing::Test
{
protected:
    // Leaves four files in m_dir: Distribution.dst, vlmupd.ini, the terminal and data.bin. The log
    // goes to a folder of its own, so it does not disturb a test that counts the files of the
    // installation.
    UpdateWindowTest() : m_log(m_logDir.file("vlmupd.log"))
    {
        TSoftDistribution dist;
        // The names are stored as GBK bytes, while the splash test compares the window's texts
        // with the Unicode originals, so it covers the decoding too.
        dist.SoftName = Gbk(QStringLiteral("维尔莫拉交易终端"));
        dist.CompanyName = Gbk(QStringLiteral("示例贸易有限公司"));
        dist.UpdateHost = "127.0.0.1";
        dist.UpdatePort = 2121;
        dist.ClientUpdateFile = "client.lst";
        dist.SaveToFile(m_dir.file("Distribution.dst"));
        Put("vlmupd.ini", "[Update]\nFtpPassword=window-test-pw\n");
        // Plain text written without execute permission. Tests that replace StartProgram do not
        // care, but a real attempt to start it is refused by the system.
        Put(ProgramFiles::Terminal, "terminal");
        Put("data.bin", "old data");
    }

    // WriteOnly truncates, so a second call resets a file to known content between the rounds of a
    // loop. A failed ASSERT_TRUE leaves this function but does not stop the caller.
    void Put(const QString &name, const QByteArray &data)
    {
        QFile f(m_dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // The marker text keeps a missing file distinguishable from an empty one in a comparison.
    QByteArray Read(const QString &name) const
    {
        QFile f(m_dir.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The lambdas capture the fixture and read its members when they are called, not here. A test
    // can therefore set m_newData, m_holdGets or m_answer after this call, as long as it does so
    // before the window uses them.
    TfrmUpdateClient::TOptions Options()
    {
        TfrmUpdateClient::TOptions o;
        o.ProgramFolder = m_dir.path();
        o.PauseMs = 0;
        o.StartTimerMs = 0;
        o.StatusTimerMs = 20;
        o.FailureHoldMs = 0; // the hold of a failure has a test of its own
        // The list entry and the served file come from the same m_newData, so the checksum matches
        // by default. Folder "up" and name "data.bin" give the remote name "up/data.bin". A test
        // that wants a mismatch changes the served file after this has run.
        o.MakeFtp = [this] {
            auto ftp = std::make_unique<vlmtest::FakeFtpClient>();
            TUpdateItem item;
            item.FileName = "data.bin";
            item.SourcePath = "up";
            item.CheckSum = Md5Hex(m_newData);
            ftp->Files["client.lst"] = item.Encode();
            ftp->Files["up/data.bin"] = m_newData;
            if (m_holdGets)
                ftp->Hold << "up/data.bin";
            // Noted before ownership passes to the caller. The pointer is good for as long as the
            // window keeps the client, so tests use it while their window is in scope.
            m_ftp = ftp.get();
            return ftp;
        };
        o.AskYesNo = [this](QWidget *, const QString &text) {
            m_questions << text;
            return m_answer(); // the test decides
        };
        o.StartProgram = [this](const QString &program, const QStringList &arguments, const QString &, QString &) {
            ++m_started.count;
            m_started.program = program;
            m_started.arguments = arguments;
            return true;
        };
        return o;
    }

    // The last line end yields an empty piece, which SkipEmptyParts drops, so the size is the
    // number of written lines. No log file gives an empty list.
    QStringList LogLines() const
    {
        QFile f(m_logDir.file("vlmupd.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    vlmtest::ScratchDir m_dir;
    // Must stay declared before m_log, which is built from a path in this folder; members are
    // initialized in order of declaration.
    vlmtest::ScratchDir m_logDir;
    LogFileRedirect m_log;
    QByteArray m_newData = "new data from the server";
    bool m_holdGets = false;
    vlmtest::FakeFtpClient *m_ftp = nullptr; // owned by the window
    std::function<bool()> m_answer = [] { return false; };
    QStringList m_questions;
    StartRecord m_started;
};

TEST_F(UpdateWindowTest, ShowsTheSplashOfTheInstallation)
{
    TfrmUpdateClient::TOptions options = Options();
    options.PauseMs = 60000; // stay in the splash for this test
    TfrmUpdateClient window(options);
    window.show();

    EXPECT_EQ(window.size(), QSize(417, 344));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("维尔莫拉交易终端"));
    EXPECT_EQ(window.findChild<QLabel *>("lblSoftName")->text(), QStringLiteral("维尔莫拉交易终端"));
    EXPECT_EQ(window.findChild<QLabel *>("lblCompany")->text(), QStringLiteral("示例贸易有限公司"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("系统正在启动. . . "));
    const auto *close = window.findChild<QToolButton *>("btnClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->cursor().shape(), Qt::PointingHandCursor);
    // The glyph belongs in the upper right: right of x = 208 and above y = 86 in a window of 417
    // by 344.
    EXPECT_GT(close->geometry().left(), 417 / 2);
    EXPECT_LT(close->geometry().top(), 344 / 4);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring in whole pixels can be off by one on each axis, hence a distance of up to 2.
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// The undisturbed run from splash to closed window: the file is replaced, the terminal is started
// once with its argument, and the user is asked nothing.
TEST_F(UpdateWindowTest, UpdatesThenStartsTheTerminalAndCloses)
{
    TfrmUpdateClient window(Options());
    FinishedSpy finished(window);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));

    EXPECT_EQ(finished.updated, true);
    EXPECT_EQ(finished.started, true);
    EXPECT_EQ(Read("data.bin"), m_newData);
    EXPECT_EQ(window.StatusText(), QStringLiteral("更新完成."));
    EXPECT_EQ(m_started.count, 1);
    EXPECT_EQ(m_started.program, m_dir.file(ProgramFiles::Terminal));
    EXPECT_EQ(m_started.arguments, QStringList{QStringLiteral("-VLMUM")});
    EXPECT_EQ(m_ftp->Login.User, "jfiniau");
    EXPECT_EQ(m_ftp->Login.Password, "window-test-pw");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(m_questions.isEmpty());
}

TEST_F(UpdateWindowTest, StatusAnimatesWhileAFileIsFetched)
{
    m_holdGets = true;
    TfrmUpdateClient window(Options());
    FinishedSpy finished(window);
    window.show();
    // The timeout of 0 makes WaitUntilHeld a mere look at the flag. A longer one would block this
    // thread, and with it the event loop that drives the window. The null check covers the time
    // before MakeFtp has run.
    ASSERT_TRUE(WaitFor([&] { return m_ftp && m_ftp->WaitUntilHeld(0); }));
    // The frames come from a timer, so a busy machine may skip some between two looks; two
    // different frames show that it runs.
    const QString base = QStringLiteral("正在更新");
    const QStringList frames{base, base + " .", base + " . .", base + " . . ."};
    QSet<QString> seen;
    ASSERT_TRUE(WaitFor([&] {
        if (frames.contains(window.StatusText()))
            seen.insert(window.StatusText());
        return seen.size() >= 2;
    }));
    m_ftp->Release();
    ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
    EXPECT_EQ(window.StatusText(), QStringLiteral("更新完成."));
}

// With "No" the test opens the gate itself and the second half follows. With "Yes" nothing calls
// Release: the abort wakes the held download, which then fails. By then 12 of the 24 bytes, "new
// data fro", have gone to the sink, so the old content and the file count show that the partial
// download left no trace.
TEST_F(UpdateWindowTest, CloseGlyphAsksAndFollowsTheAnswer)
{
    struct Case
    {
        bool interrupt;
        bool started;
        QByteArray data;
    };
    const Case cases[] = {
        {false, true, "new data from the server"}, // No: the update goes on and the terminal starts
        {true, false, "old data"},                 // Yes: aborted, nothing started, old file kept
    };
    for (const Case &c : cases) {
        // The first round ends with the new content in place; without this reset the second could
        // not show that an abort keeps the old file.
        Put("data.bin", "old data");
        m_started = {};
        // The previous round's client went with its window. Without the reset the wait below could
        // call into a destroyed object before MakeFtp sets the new one.
        m_ftp = nullptr;
        m_questions.clear();
        m_holdGets = true;
        m_answer = [&] { return c.interrupt; };
        TfrmUpdateClient window(Options());
        FinishedSpy finished(window);
        window.show();
        ASSERT_TRUE(WaitFor([&] { return m_ftp && m_ftp->WaitUntilHeld(0); }));

        window.findChild<QToolButton *>("btnClose")->click();
        // click() delivers its signal synchronously and the replaced question returns at once, so
        // the question and the abort can be checked without waiting.
        EXPECT_EQ(m_questions, QStringList{QStringLiteral("程序正在更新,是否中断操作?")});
        EXPECT_EQ(m_ftp->Aborted(), c.interrupt);
        if (!c.interrupt) {
            EXPECT_TRUE(window.isVisible());
            m_ftp->Release();
        }
        ASSERT_TRUE(WaitFor([&] { return finished.count == 1; })) << c.interrupt;
        EXPECT_EQ(finished.started, c.started);
        EXPECT_EQ(m_started.count, c.started ? 1 : 0);
        EXPECT_EQ(Read("data.bin"), c.data);
        // The four files the fixture wrote; hidden ones are counted so that a leftover under a
        // dotted name shows up as well.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file left";
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(UpdateWindowTest, UpdateThatEndsWhileTheQuestionIsOpenWaitsForTheAnswer)
{
    for (const bool interrupt : {false, true}) {
        Put("data.bin", "old data");
        m_started = {};
        m_ftp = nullptr;
        m_holdGets = true;
        TfrmUpdateClient window(Options());
        FinishedSpy finished(window);
        // Stands in for a modal box: it runs inside click() and keeps the event loop going, so the
        // window learns of the finished update before it has the answer. EXPECT is used because
        // ASSERT returns without a value, which a lambda returning bool does not allow.
        m_answer = [&] {
            // While the box is open the transfer completes and the run reports its end.
            m_ftp->Release();
            EXPECT_TRUE(WaitFor([&] { return window.StatusText() == QStringLiteral("更新完成."); }));
            // Gives a start that is already queued the chance to happen, so that the count of 0
            // means something.
            QCoreApplication::processEvents();
            EXPECT_EQ(m_started.count, 0) << "nothing starts while the user is asked";
            return interrupt;
        };
        window.show();
        ASSERT_TRUE(WaitFor([&] { return m_ftp && m_ftp->WaitUntilHeld(0); }));
        window.findChild<QToolButton *>("btnClose")->click();
        ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
        // A late "Yes" can no longer stop the update, but it still keeps the terminal from
        // starting.
        EXPECT_EQ(m_started.count, interrupt ? 0 : 1) << interrupt;
    }
}

TEST_F(UpdateWindowTest, FailedUpdateStillStartsTheTerminal)
{
    m_newData = "different from the checksum";
    TfrmUpdateClient::TOptions options = Options();
    // A copy of the original factory, taken before the option is replaced; the wrapper would
    // otherwise call itself.
    const auto makeFtp = options.MakeFtp;
    options.MakeFtp = [&] {
        auto ftp = makeFtp();
        // The list entry already carries the checksum of m_newData, so changing the served bytes
        // now makes the download complete but fail the comparison.
        m_ftp->Files["up/data.bin"] = "not what the list promises";
        return ftp;
    };
    TfrmUpdateClient window(options);
    FinishedSpy finished(window);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
    EXPECT_EQ(finished.updated, false);
    EXPECT_EQ(m_started.count, 1);
    EXPECT_NE(window.StatusText(), QStringLiteral("更新完成."));
    EXPECT_EQ(Read("data.bin"), "old data");
    ASSERT_EQ(LogLines().size(), 1);
}

// A failed update stays readable before the terminal starts: for the hold, or until a click.
TEST_F(UpdateWindowTest, AFailureStaysOnScreenUntilTheHoldEndsOrAClick)
{
    m_newData = "different from the checksum";
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "hold");
        m_started = {};
        TfrmUpdateClient::TOptions options = Options();
        // In the click round the hold is far longer than WaitFor's 10 seconds, so the test can
        // pass only if the click ends it.
        options.FailureHoldMs = click ? 60000 : 800;
        const auto makeFtp = options.MakeFtp;
        options.MakeFtp = [&] {
            auto ftp = makeFtp();
            m_ftp->Files["up/data.bin"] = "not what the list promises";
            return ftp;
        };
        TfrmUpdateClient window(options);
        FinishedSpy finished(window);
        window.show();
        ASSERT_TRUE(WaitFor([&] { return window.StatusText() == QStringLiteral("更新失败."); }));
        QElapsedTimer shown;
        shown.start();
        // A condition that is never true turns WaitFor into a 300 ms pause with the event loop
        // running, well inside the 800 ms hold.
        WaitFor([] { return false; }, 300);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(m_started.count, 0);
        EXPECT_EQ(window.StatusText(), QStringLiteral("更新失败."));
        if (click) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 100), window.mapToGlobal(QPointF(200, 100)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // sendEvent handles the press before it returns and does not take ownership, so the
            // event may live on the stack.
            QApplication::sendEvent(&window, &press);
        }
        ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
        EXPECT_EQ(m_started.count, 1);
        if (click)
            EXPECT_LT(shown.elapsed(), 5000);
        else
            EXPECT_GE(shown.elapsed(), 800 - 350);
    }
}

// A terminal that cannot be started is named in a box with the system's reason, then the
// updater ends; the installation is left as the update made it.
TEST_F(UpdateWindowTest, AProgramThatCannotStartIsNamedWithTheSystemsReason)
{
    struct Case
    {
        const char *what;
        bool present; // the terminal's file is there, but not executable
        const char *reason;
    };
    // The order matters: the first case needs the file from the constructor, the second removes
    // it. The reasons are the system's own texts for these two errors.
    for (const Case &c :
         {Case{"not executable", true, "Permission denied"}, Case{"missing", false, "No such file or directory"}}) {
        SCOPED_TRACE(c.what);
        if (!c.present)
            QFile::remove(m_dir.file(ProgramFiles::Terminal));
        QStringList boxes;
        TfrmUpdateClient::TOptions options = Options();
        // The real start function replaces the recording one, so the refusal and its reason come
        // from the operating system. Inform only collects the text, so no box waits for a user.
        options.StartProgram = &TUpdateProcess::StartDetached;
        options.Inform = [&boxes](QWidget *, const QString &text) { boxes << text; };
        TfrmUpdateClient window(options);
        FinishedSpy finished(window);
        window.show();
        ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
        EXPECT_FALSE(finished.started);
        EXPECT_FALSE(window.isVisible());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], UpdateTexts::CannotStart.arg(m_dir.file(ProgramFiles::Terminal), QLatin1String(c.reason)));
        EXPECT_EQ(Read("data.bin"), m_newData);
        EXPECT_EQ(Read(ProgramFiles::Terminal), c.present ? QByteArray("terminal") : QByteArray("<missing>"));
    }
}

TEST_F(UpdateWindowTest, MissingDistributionFileSkipsTheUpdateButStartsTheTerminal)
{
    QFile::remove(m_dir.file("Distribution.dst"));
    TfrmUpdateClient window(Options());
    FinishedSpy finished(window);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return finished.count == 1; }));
    EXPECT_EQ(m_started.count, 1);
    // Either is fine: no client was created, or one was created but not asked for anything, not
    // even to connect.
    EXPECT_TRUE(m_ftp == nullptr || m_ftp->Calls.isEmpty());
    EXPECT_EQ(Read("data.bin"), "old data");
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("Distribution.dst")));
}

} // namespace
