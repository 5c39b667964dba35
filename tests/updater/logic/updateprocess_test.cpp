// The update procedure against an FTP client without a server.
#include "public/gbktext.h"
#include "updater/logic/updateprocess.h"

#include "public/log.h"
#include "public/programfiles.h"
#include "tests/support/tempdir.h"
#include "tests/updater/fakeftpclient.h"
#include "tests/updater/installsnapshot.h"
#include "tests/updater/md5hex.h"
#include "updater/logic/updateitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using vlmtest::Md5Hex;

namespace {

// Checks the list format, the update run and the status texts without a network. Record() builds
// list bytes by hand, ServeList() stores them in the fake client, and an Installation ties a
// program folder, client, view and item list to one TUpdateProcess. A run picks a list by the
// programs present, fetches and decodes it, then takes the entries in order, skipping files whose
// MD5 matches and stopping at the first failure. The tests judge it by the folder, the client's
// recorded calls, the view's events and the redirected log.
const QByteArray kAdminList = "admin.lst";
const QByteArray kClientList = "client.lst";
const QByteArray kManageList = "manage.lst";

// The encoding of one update-list record, written out field by field in name order:
// CheckSum, DesPath, FileName, FileSize, NeedRestart, SourcePath, Version.
QByteArray Int(qint32 v)
{
    // Writes the low byte first: 300 becomes 2C 01 00 00. The unsigned copy makes the shifts bring
    // in zeros for negative values too.
    const auto u = quint32(v);
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8)
        out += char((u >> shift) & 0xFF);
    return out;
}
QByteArray Str(const QByteArray &s)
{
    // The length counts bytes, not characters, and there is no terminator: "1.0" becomes 03 00 00
    // 00 31 2E 30, and an empty string is four zero bytes.
    return Int(qint32(s.size())) + s;
}

// Holds the fields the tests vary, in the order source path, target path, name, checksum. That is
// not the order in the encoded record, so the initialisers must follow this one.
struct Entry
{
    QByteArray sourcePath;
    QByteArray desPath;
    QByteArray fileName;
    QByteArray checkSum;
};

QByteArray Record(const Entry &e)
{
    // Built without TUpdateItem::Encode(), so decoding is tested against independent bytes. The
    // file size is written as 0 even for files with content, and the runs still update them.
    return Str(e.checkSum) + Str(e.desPath) + Str(e.fileName) + Int(0) + Int(0) + Str(e.sourcePath) + Str("1.0");
}

// Puts texts and timer switches into one list, so that their order relative to each other can be
// checked.
class RecordingView final : public TUpdateView
{
public:
    void ShowStatus(const QString &text) override { Events << text; }
    void SetStatusTimer(bool on) override { Events << (on ? QStringLiteral("timer on") : QStringLiteral("timer off")); }
    QStringList Events;
};

TUpdateSource Source()
{
    // Each list has its own name, so a request shows which one was chosen. The password is a
    // recognisable text that the log checks can search for.
    TUpdateSource s;
    s.Host = "127.0.0.1";
    s.Port = 2121;
    s.AdminUpdateFile = kAdminList;
    s.ClientUpdateFile = kClientList;
    s.ManageUpdateFile = kManageList;
    s.Password = "secret-pass";
    return s;
}

// A program folder with an FTP server in memory and the procedure that updates it.
struct Installation
{
    vlmtest::ScratchDir dir;
    vlmtest::FakeFtpClient ftp;
    RecordingView view;
    TUpdateItems items;
    // Members are initialised in the order they are declared, so this one has to stay below dir,
    // items, ftp and view, which its initialiser uses.
    TUpdateProcess process{dir.path(), Source(), items, ftp, view};

    void Put(const QString &relative, const QByteArray &data)
    {
        // Creates the parent folders first, since opening a file for writing does not. The data is
        // flushed when f goes out of scope.
        const QString path = dir.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QByteArray Read(const QString &relative) const
    {
        QFile f(dir.file(relative));
        // The marker tells a missing file from an empty one, which would read as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A terminal installation with the list on the server.
    void ServeList(const QList<Entry> &entries)
    {
        // The terminal's presence is what makes the process ask for the client list. It also means
        // that FolderEntries() contains this file after ServeList().
        Put(ProgramFiles::Terminal, "terminal");
        QByteArray list;
        for (const Entry &e : entries)
            list += Record(e);
        ftp.Files[kClientList] = list;
    }

    // Everything in the program folder, to see that no stray temporary file stays behind.
    QStringList FolderEntries() const
    {
        // Looks at the top folder only and includes hidden names, as a temporary file may begin
        // with a dot. The result is sorted by name, so the expected lists must be in that order
        // too.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// Sends the log into a scratch file for each test.
class UpdateProcessTest : public ::testing::Test
{
protected:
    // m_log takes its path from m_logDir, so the folder has to be declared before it. On the way
    // out the redirect is destroyed first, while the folder object still exists.
    UpdateProcessTest() : m_log(m_logDir.file("vlmupd.log")) {}

    QStringList LogLines() const
    {
        QFile f(m_logDir.file("vlmupd.log"));
        // No log file counts as no lines, which is what the tests for silent runs rely on.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The log is GBK text with CRLF line ends; SkipEmptyParts drops the empty piece after the
        // last one, so the size of the list is the number of messages.
        return FromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // A table test runs its cases within one fixture object and so one log; clearing it lets each
    // case count its own lines.
    void ClearLog() { QFile::remove(m_logDir.file("vlmupd.log")); }

    vlmtest::ScratchDir m_logDir;
    LogFileRedirect m_log;
};

TEST(UpdateItem, EncodesItsFieldsInNameOrder)
{
    TUpdateItem item;
    item.CheckSum = "abc";
    item.FileName = "a";
    item.FileSize = 5;
    item.NeedRestart = 1;
    item.SourcePath = "up";
    item.Version = "1.0";
    // DesPath is left unset and still takes up its four length bytes. The fields add up to 7 + 4 +
    // 5 + 4 + 4 + 6 + 7 = 37 bytes.
    const QByteArray golden = QByteArray::fromHex("03000000616263" // CheckSum "abc"
                                                  "00000000"       // DesPath ""
                                                  "0100000061"     // FileName "a"
                                                  "05000000"       // FileSize 5
                                                  "01000000"       // NeedRestart 1
                                                  "020000007570"   // SourcePath "up"
                                                  "03000000312e30" // Version "1.0"
    );
    EXPECT_EQ(item.Encode(), golden);

    TUpdateItem back;
    qsizetype used = 0;
    // Bytes after the record are no error. used comes back as 37 of the 45 bytes passed in, which
    // is where a next record would begin.
    ASSERT_TRUE(back.Decode(golden + "trailing", &used));
    EXPECT_EQ(used, golden.size());
    EXPECT_EQ(back.CheckSum, "abc");
    EXPECT_EQ(back.FileSize, 5);
    EXPECT_EQ(back.NeedRestart, 1);
    EXPECT_EQ(back.SourcePath, "up");
    EXPECT_EQ(back.Version, "1.0");
}

TEST_F(UpdateProcessTest, ListCutInsideItsThirdRecordKeepsTheFirstTwo)
{
    Installation inst;
    inst.Put(ProgramFiles::Terminal, "terminal");
    // The full record has 40 bytes. Without its last three, the length of Version still says 3 but
    // none of its characters follow, so the cut can be found only by checking the length against
    // the bytes left.
    const QByteArray third = Record({"up", "", "c.txt", "cc"});
    inst.ftp.Files[kClientList] =
        Record({"up", "", "a.txt", "aa"}) + Record({"up", "sub", "b.txt", "bb"}) + third.left(third.size() - 3);
    // A damaged tail does not fail the fetch: the complete records are kept and the cut is
    // reported in one log line.
    ASSERT_TRUE(inst.process.FetchUpdateList());
    ASSERT_EQ(inst.items.Count(), 2);
    EXPECT_EQ(inst.items.Items(0)->FileName, "a.txt");
    EXPECT_EQ(inst.items.Items(1)->DesPath, "sub");
    EXPECT_EQ(inst.items.Items(1)->CheckSum, "bb");
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("client.lst"))) << log[0].toStdString();
}

TEST_F(UpdateProcessTest, ListAndProgramFollowTheProgramsPresent)
{
    struct Case
    {
        QStringList present;
        QByteArray list;
        QString program;
    };
    // The admin program decides both choices when present. Without it the terminal comes first for
    // the list, but the manager comes first for the program to start. With none of them, the
    // manage list and the terminal are the fallbacks.
    const Case cases[] = {
        {{ProgramFiles::Admin}, kAdminList, ProgramFiles::Admin},
        {{ProgramFiles::Admin, ProgramFiles::Manager, ProgramFiles::Terminal}, kAdminList, ProgramFiles::Admin},
        {{ProgramFiles::Terminal}, kClientList, ProgramFiles::Terminal},
        {{ProgramFiles::Manager}, kManageList, ProgramFiles::Manager},
        // The two choices differ: the terminal's list, the management program started.
        {{ProgramFiles::Manager, ProgramFiles::Terminal}, kClientList, ProgramFiles::Manager},
        {{}, kManageList, ProgramFiles::Terminal},
        // Names that only look like the programs do not count.
        {{ProgramFiles::Admin + QStringLiteral(".exe"), QStringLiteral("VLMTERM")},
         kManageList,
         ProgramFiles::Terminal},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps the programs of earlier cases from influencing the
        // choice.
        Installation inst;
        for (const QString &name : c.present)
            inst.Put(name, "program");
        const std::string label = c.present.join(',').toStdString();
        EXPECT_EQ(inst.process.ChooseUpdateList(), c.list) << label;

        QString program, folder;
        QStringList arguments;
        QString why;
        // The starter is passed in, so this lambda records the program, arguments and working
        // folder without starting a process. Returning true reports a successful start.
        EXPECT_TRUE(inst.process.RestartProgram(
            [&](const QString &p, const QStringList &a, const QString &w, QString &) {
                program = p;
                arguments = a;
                folder = w;
                return true;
            },
            why));
        // The path is given even if no such program exists, as in the case with an empty folder.
        EXPECT_EQ(program, inst.dir.path() + QLatin1Char('/') + c.program) << label;
        EXPECT_EQ(arguments, QStringList{QStringLiteral("-VLMUM")}) << label;
        EXPECT_EQ(folder, inst.dir.path()) << label;
    }
}

TEST_F(UpdateProcessTest, WholeRunUpdatesEveryOutdatedFile)
{
    Installation inst;
    const QByteArray current = "current content";
    const QByteArray fresh = "the new version of the file";
    inst.Put("same.dat", current);
    inst.Put("skin/old.png", "old picture");
    inst.ServeList({
        {"\\up", "", "same.dat", Md5Hex(current).toUpper()}, // up to date, checksum in upper case
        {"\\up\\skin", "skin\\", "old.png", Md5Hex(fresh)},
        {"up", "lang/new", "en.lng", Md5Hex("english")}, // new file in a new folder
    });
    // same.dat is left off the server on purpose: asking for its size would find no file and fail
    // the run.
    inst.ftp.Files["up/skin/old.png"] = fresh;
    inst.ftp.Files["up/en.lng"] = "english";

    EXPECT_TRUE(inst.process.RunUpdate());
    EXPECT_EQ(inst.Read("same.dat"), current);
    EXPECT_EQ(inst.Read("skin/old.png"), fresh);
    EXPECT_EQ(inst.Read("lang/new/en.lng"), "english");
    // The up-to-date file is not even asked for.
    EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("SIZE up/same.dat")));
    EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("GET up/same.dat")));
    EXPECT_EQ(inst.ftp.Login.User, "jfiniau");
    EXPECT_EQ(inst.ftp.Login.Password, "secret-pass");
    EXPECT_EQ(inst.ftp.Login.Host, "127.0.0.1");
    EXPECT_EQ(inst.ftp.Login.Port, 2121);
    const QStringList &events = inst.view.Events;
    // Guards the size() - 2 index below. The shortest good run has four events: the checking text,
    // timer on, timer off and the closing text.
    ASSERT_GE(events.size(), 4);
    EXPECT_EQ(events.first(), UpdateTexts::Checking);
    EXPECT_TRUE(events.contains(QStringLiteral("timer on")));
    EXPECT_EQ(events[events.size() - 2], QStringLiteral("timer off")); // before the closing text
    EXPECT_EQ(events.last(), UpdateTexts::Done);
    // Each file put in place is named once; the up-to-date one is not.
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("replaced ") + inst.dir.file("skin/old.png"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("installed ") + inst.dir.file("lang/new/en.lng")))
        << log[1].toStdString();
    // FolderEntries() does not look into subfolders, so this checks separately that no temporary
    // file stays next to the replaced picture.
    EXPECT_EQ(QDir(inst.dir.file("skin")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
}

TEST_F(UpdateProcessTest, ReplacedFilesKeepTheirPermissionsAndNewProgramsCanRun)
{
    Installation inst;
    const QByteArray fresh = "new build";
    inst.Put("tool.sh", "old build");
    // Read, write and execute for the owner alone differs from what a newly created file normally
    // gets, so finding these bits afterwards shows they were taken over from the old file.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(inst.dir.file("tool.sh"), ownerOnly));
    const QByteArray manager = ProgramFiles::Manager.toLatin1();
    inst.ServeList({
        {"up", "", "tool.sh", Md5Hex(fresh)},
        {"up", "", manager, Md5Hex(fresh)},
        {"up", "", "readme.txt", Md5Hex(fresh)},
    });
    for (const QByteArray &name : {QByteArray("tool.sh"), manager, QByteArray("readme.txt")})
        inst.ftp.Files["up/" + name] = fresh;

    ASSERT_TRUE(inst.process.RunUpdate());
    // QFileInfo also reports separate flags for the current user. The mask keeps the nine owner,
    // group and other bits; without it the comparison would fail on those extra flags.
    const QFileDevice::Permissions ownerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(inst.dir.file("tool.sh")).permissions() & ownerBits, ownerOnly);
    EXPECT_EQ(inst.Read("tool.sh"), fresh);
    // The manager had no old copy to take permissions from, so a known program name has to be
    // enough to make the new file executable. readme.txt is also new and must not become so.
    EXPECT_TRUE(QFileInfo(inst.dir.file(ProgramFiles::Manager)).isExecutable());
    EXPECT_FALSE(QFileInfo(inst.dir.file("readme.txt")).isExecutable());
}

TEST_F(UpdateProcessTest, ChecksumMismatchKeepsTheOldFileAndStops)
{
    Installation inst;
    inst.Put("a.dll", "old a");
    inst.Put("b.dll", "old b");
    // The first checksum belongs to other bytes than the server sends. The second entry is fine
    // and would be installed if the run went on after the mismatch.
    inst.ServeList({
        {"up", "", "a.dll", Md5Hex("what the list promises")},
        {"up", "", "b.dll", Md5Hex("new b")},
    });
    inst.ftp.Files["up/a.dll"] = "what the server sends instead";
    inst.ftp.Files["up/b.dll"] = "new b";

    EXPECT_FALSE(inst.process.RunUpdate());
    EXPECT_EQ(inst.Read("a.dll"), "old a");
    EXPECT_EQ(inst.Read("b.dll"), "old b");
    EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("SIZE up/b.dll")));
    // The rejected download must not stay behind under a temporary name either.
    EXPECT_EQ(inst.FolderEntries(), (QStringList{"a.dll", "b.dll", ProgramFiles::Terminal}));
    EXPECT_EQ(inst.view.Events.constLast(), UpdateTexts::Failed);
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1);
    // Entries are numbered from 1 in the log.
    EXPECT_TRUE(log[0].contains(QStringLiteral("entry 1 \"a.dll\""))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("MD5"))) << log[0].toStdString();
}

TEST_F(UpdateProcessTest, FailureAtTheThirdEntryLeavesTheRestUntouched)
{
    Installation inst;
    QList<Entry> entries;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".bin";
        // Every file is outdated and has a new copy on the server, so the failure set for f3.bin
        // is the sole reason for files staying old.
        inst.Put(QString::fromLatin1(name), "old " + name);
        entries << Entry{"up", "", name, Md5Hex("new " + name)};
        inst.ftp.Files["up/" + name] = "new " + name;
    }
    inst.ftp.FailGet << "up/f3.bin";
    inst.ServeList(entries);

    EXPECT_FALSE(inst.process.RunUpdate());
    // Files already replaced are not rolled back when a later entry fails; a next run would find
    // them up to date by their checksum.
    EXPECT_EQ(inst.Read("f1.bin"), "new f1.bin");
    EXPECT_EQ(inst.Read("f2.bin"), "new f2.bin");
    EXPECT_EQ(inst.Read("f3.bin"), "old f3.bin"); // no partial file under the real name
    EXPECT_EQ(inst.Read("f4.bin"), "old f4.bin");
    EXPECT_EQ(inst.Read("f5.bin"), "old f5.bin");
    for (const QString &call : inst.ftp.Calls)
        EXPECT_FALSE(call.contains(QStringLiteral("f4")) || call.contains(QStringLiteral("f5"))) << call.toStdString();
    // Five data files and the terminal; a seventh name would be a leftover of the broken download.
    EXPECT_EQ(inst.FolderEntries().size(), 6);
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 3); // two replacements, then the failure
    EXPECT_TRUE(log[0].contains(QStringLiteral("replaced ") + inst.dir.file("f1.bin"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("replaced ") + inst.dir.file("f2.bin"))) << log[1].toStdString();
    EXPECT_TRUE(log[2].contains(QStringLiteral("entry 3 \"f3.bin\""))) << log[2].toStdString();
    EXPECT_TRUE(log[2].contains(QStringLiteral("connection reset"))) << log[2].toStdString();
}

TEST_F(UpdateProcessTest, AbortInTheMiddleOfADownloadLeavesNoPartialFile)
{
    Installation inst;
    const QByteArray big(4096, 'x');
    inst.Put("big.bin", "old");
    inst.ServeList({{"up", "", "big.bin", Md5Hex(big)}, {"up", "", "next.bin", Md5Hex("n")}});
    inst.ftp.Files["up/big.bin"] = big;
    inst.ftp.Files["up/next.bin"] = "n";
    inst.ftp.Hold << "up/big.bin";

    // Starts as true so that the false below must come from RunUpdate(). The plain bool is fine
    // between the threads because it is read only after join().
    bool result = true;
    std::thread run([&] { result = inst.process.RunUpdate(); });
    // Aborting before the download has begun would test something else, so the test first waits
    // until the client is held inside big.bin.
    ASSERT_TRUE(inst.ftp.WaitUntilHeld());
    inst.ftp.Abort();
    run.join();

    EXPECT_FALSE(result);
    EXPECT_EQ(inst.Read("big.bin"), "old");
    EXPECT_FALSE(QFile::exists(inst.dir.file("next.bin")));
    EXPECT_EQ(inst.FolderEntries(), (QStringList{"big.bin", ProgramFiles::Terminal}));
}

// Only a size the server states as 0 removes an outdated file; the removal is logged by name.
TEST_F(UpdateProcessTest, AnEmptyServerCopyRemovesTheOutdatedFile)
{
    Installation inst;
    const QByteArray kept = "kept";
    inst.Put("outdated.cfg", "outdated");
    inst.Put("current.cfg", kept);
    inst.ServeList({
        {"up", "", "outdated.cfg", Md5Hex("anything")}, // outdated, empty on the server: removed
        {"up", "", "current.cfg", Md5Hex(kept)},        // up to date: not asked for
        {"up", "", "empty.cfg", Md5Hex("y")},           // empty on the server, not here: nothing to do
    });
    // An empty array under a name is a file of 0 bytes; a name that is not in Files is a missing
    // file. Only the first may lead to a removal.
    inst.ftp.Files["up/outdated.cfg"] = QByteArray();
    inst.ftp.Files["up/empty.cfg"] = QByteArray();

    EXPECT_TRUE(inst.process.RunUpdate());
    EXPECT_FALSE(QFile::exists(inst.dir.file("outdated.cfg")));
    EXPECT_EQ(inst.Read("current.cfg"), kept);
    EXPECT_FALSE(QFile::exists(inst.dir.file("empty.cfg")));
    EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("SIZE up/current.cfg")));
    const QStringList log = LogLines();
    // empty.cfg gives no line, since there was no installed copy to remove.
    ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("deleted the outdated ") + inst.dir.file("outdated.cfg")))
        << log[0].toStdString();
}

// A size the server does not state is no size of 0: the installed file stays byte for byte,
// the entry fails with the server's answer in the log and the update stops there.
TEST_F(UpdateProcessTest, ASizeTheServerDoesNotStateKeepsTheFileAndStops)
{
    const QByteArray terminal = ProgramFiles::Terminal.toLatin1();
    // The list carries names as GBK bytes, while the local file is created from the decoded text,
    // so this case covers the conversion as well.
    const QByteArray chinese = ToGbk(QStringLiteral("中文文件名.txt"));
    struct Case
    {
        const char *what;
        QByteArray name; // the outdated file of the entry
        std::function<void(vlmtest::FakeFtpClient &, const QByteArray &remote)> arrange;
        const char *answer; // in the log line
    };
    const Case cases[] = {
        {"SIZE refused for the terminal", terminal,
         [](vlmtest::FakeFtpClient &f, const QByteArray &r) { f.SizeRefused << r; }, "550"},
        {"terminal missing on the server", terminal,
         [](vlmtest::FakeFtpClient &f, const QByteArray &r) { f.Files.remove(r); }, "550"},
        {"length unknown", terminal, [](vlmtest::FakeFtpClient &f, const QByteArray &r) { f.SizeUnknown << r; }, "502"},
        {"a Chinese name the server cannot find", chinese,
         [](vlmtest::FakeFtpClient &f, const QByteArray &r) { f.Files.remove(r); }, "550"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        Installation inst;
        inst.ServeList({{"up", "", "first.txt", Md5Hex("first")},
                        {"up", "", c.name, Md5Hex("the new build")},
                        {"up", "", "after.txt", Md5Hex("after")}});
        inst.Put(FromGbk(c.name), "the installed build");
        inst.ftp.Files["up/first.txt"] = "first";
        inst.ftp.Files["up/" + c.name] = "the new build";
        inst.ftp.Files["up/after.txt"] = "after";
        // Has to come after the server files are set up: some cases remove an entry from Files,
        // and a later assignment would put it back.
        c.arrange(inst.ftp, "up/" + c.name);
        inst.Put("first.txt", "first"); // up to date, so the installation is whole before the run
        // Taken after the last Put(), so any difference afterwards comes from the run.
        const QMap<QString, QByteArray> before = vlmtest::InstallSnapshot(inst.dir.path());

        EXPECT_FALSE(inst.process.RunUpdate());
        // Comparing whole maps finds changed bytes, lost files and additional ones, in subfolders
        // too.
        EXPECT_EQ(vlmtest::InstallSnapshot(inst.dir.path()), before);
        EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("GET up/") + FromGbk(c.name)));
        EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("SIZE up/after.txt")));
        EXPECT_EQ(inst.view.Events.constLast(), UpdateTexts::Failed);
        const QStringList log = LogLines();
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        // first.txt is up to date and passes silently, yet it counts, so the failing entry is
        // number 2.
        EXPECT_TRUE(log[0].contains(QStringLiteral("entry 2 \"") + FromGbk(c.name))) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(QLatin1String(c.answer))) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(QStringLiteral("kept"))) << log[0].toStdString();
    }
}

// The same file listed twice: fetched once, the second entry finds it up to date.
TEST_F(UpdateProcessTest, AFileListedTwiceIsFetchedOnce)
{
    Installation inst;
    inst.Put("twice.dat", "old");
    // Both spellings lead to up/twice.dat, and the checksum case does not matter. The local file
    // must be compared when its entry is reached: a check of all entries up front would find both
    // outdated and fetch twice.
    inst.ServeList({{"up", "", "twice.dat", Md5Hex("new")}, {"up\\", "", "twice.dat", Md5Hex("new").toUpper()}});
    inst.ftp.Files["up/twice.dat"] = "new";
    EXPECT_TRUE(inst.process.RunUpdate());
    EXPECT_EQ(inst.Read("twice.dat"), "new");
    EXPECT_EQ(inst.ftp.Calls.count(QStringLiteral("GET up/twice.dat")), 1);
    EXPECT_EQ(inst.FolderEntries(), (QStringList{"twice.dat", ProgramFiles::Terminal}));
}

TEST_F(UpdateProcessTest, RefusedNamesTouchNothingAndStop)
{
    // The folder lives outside the loop, so its file has to survive all the cases and is checked
    // once at the end.
    vlmtest::ScratchDir outside;
    {
        QFile victim(outside.file("victim.txt"));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("precious");
    }
    // The target is approached through a parent folder, an absolute path in the file name,
    // backslash parents and a drive letter.
    const QList<Entry> attacks = {
        {"up", ("../" + QFileInfo(outside.path()).fileName()).toLatin1(), "victim.txt", Md5Hex("evil")},
        {"up", "", outside.file("victim.txt").toLatin1(), Md5Hex("evil")},
        {"up", "..\\..", "victim.txt", Md5Hex("evil")},
        {"up", "C:\\", "victim.txt", Md5Hex("evil")},
    };
    for (const Entry &attack : attacks) {
        Installation inst;
        inst.ServeList({attack, {"up", "", "after.txt", Md5Hex("after")}});
        // The server does offer the file, so a missing GET means that the name itself was refused
        // and not that the download failed.
        inst.ftp.Files["up/victim.txt"] = "evil";
        inst.ftp.Files["up/after.txt"] = "after";
        const std::string label = (attack.desPath + " " + attack.fileName).toStdString();
        EXPECT_FALSE(inst.process.RunUpdate()) << label;
        EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("GET up/victim.txt"))) << label;
        EXPECT_FALSE(QFile::exists(inst.dir.file("after.txt"))) << label;
        EXPECT_EQ(inst.FolderEntries(), QStringList{ProgramFiles::Terminal}) << label;
    }
    QFile check(outside.file("victim.txt"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "precious");
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"victim.txt"});
}

TEST_F(UpdateProcessTest, StepsBeforeTheFirstFile)
{
    struct Case
    {
        const char *what;
        std::function<void(vlmtest::FakeFtpClient &)> arrange;
        bool ok;
        const char *logged; // nullptr: no log line
    };
    // An empty or missing list means there is nothing to update and ends as a silent success. A
    // refused login, an unanswered size, a broken download or an oversized list fails the run with
    // one log line.
    const Case cases[] = {
        {"empty list", [](vlmtest::FakeFtpClient &f) { f.Files[kClientList] = QByteArray(); }, true, nullptr},
        {"no list", [](vlmtest::FakeFtpClient &f) { f.Files.remove(kClientList); }, true, nullptr},
        {"login refused", [](vlmtest::FakeFtpClient &f) { f.LoginWorks = false; }, false, "530"},
        {"size unanswered", [](vlmtest::FakeFtpClient &f) { f.FailSize << kClientList; }, false, "client.lst"},
        {"list download breaks", [](vlmtest::FakeFtpClient &f) { f.FailGet << kClientList; }, false, "client.lst"},
        {"list larger than the cap",
         [](vlmtest::FakeFtpClient &f) { f.SizeOverride[kClientList] = TUpdateProcess::MaxListBytes + 1; }, false,
         "more than"},
    };
    for (const Case &c : cases) {
        ClearLog();
        Installation inst;
        inst.Put("victim.txt", "old");
        inst.ServeList({{"up", "", "victim.txt", Md5Hex("new")}});
        inst.ftp.Files["up/victim.txt"] = "new";
        // Runs last because the cases replace, remove or override what ServeList() has just
        // stored.
        c.arrange(inst.ftp);

        EXPECT_EQ(inst.process.RunUpdate(), c.ok) << c.what;
        EXPECT_EQ(inst.Read("victim.txt"), "old") << c.what;
        EXPECT_FALSE(inst.ftp.Calls.contains(QStringLiteral("GET up/victim.txt"))) << c.what;
        EXPECT_EQ(inst.view.Events.constLast(), c.ok ? UpdateTexts::Done : UpdateTexts::Failed) << c.what;
        const QStringList log = LogLines();
        if (c.logged) {
            ASSERT_EQ(log.size(), 1) << c.what;
            EXPECT_TRUE(log[0].contains(QLatin1String(c.logged))) << c.what << ": " << log[0].toStdString();
            EXPECT_FALSE(log[0].contains(QStringLiteral("secret-pass"))) << c.what;
        } else {
            EXPECT_TRUE(log.isEmpty()) << c.what;
        }
    }
}

// A list whose size the server does not state is fetched all the same, within its cap: an
// unknown size is not an empty list.
TEST_F(UpdateProcessTest, AListWhoseSizeIsNotStatedIsFetchedAllTheSame)
{
    Installation inst;
    inst.Put("victim.txt", "old");
    inst.ServeList({{"up", "", "victim.txt", Md5Hex("new")}});
    inst.ftp.Files["up/victim.txt"] = "new";
    inst.ftp.SizeUnknown << kClientList;
    EXPECT_TRUE(inst.process.RunUpdate());
    EXPECT_EQ(inst.Read("victim.txt"), "new");
    const QStringList log = LogLines();
    // The first line records the unanswered size with the server's 502, the second the replaced
    // file. The note about the size does not fail the run.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains(QStringLiteral("502"))) << log[0].toStdString();
}

TEST_F(UpdateProcessTest, WithoutAPasswordNothingIsAsked)
{
    Installation inst;
    inst.ServeList({});
    TUpdateSource source = Source();
    source.Password.clear();
    // A second process on the same folder and client, because the one in Installation was built
    // with a password.
    TUpdateProcess process(inst.dir.path(), source, inst.items, inst.ftp, inst.view);
    EXPECT_FALSE(process.RunUpdate());
    EXPECT_TRUE(inst.ftp.Calls.isEmpty());
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("password")));
}

TEST(UpdateTexts, StatusAnimation)
{
    const QString u = QStringLiteral("正在更新");
    // The text itself is the state of the animation: zero to three dots, then back to none. Any
    // other text, even one ending in dots, starts the cycle again at the plain form.
    const std::pair<QString, QString> frames[] = {
        {u, u + " ."},
        {u + " .", u + " . ."},
        {u + " . .", u + " . . ."},
        {u + " . . .", u},
        {QStringLiteral("检查系统更新"), u},
        {QStringLiteral("系统正在启动. . . "), u},
        {QString(), u},
    };
    for (const auto &[from, to] : frames)
        EXPECT_EQ(UpdateTexts::NextStatusFrame(from), to) << from.toStdString();
}

} // namespace
