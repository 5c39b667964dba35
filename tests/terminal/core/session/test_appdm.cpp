// The data module: creation and links, configuration, the updater's replacement, the price feed
// and the end of the program.
#include "public/programfiles.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/core/test_appdm_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using vlmtest::DebugRunGuard;
using vlmtest::ProgramFolder;

namespace {

} // namespace

TEST(AppDMCreate, WithoutAReadableDistributionNothingIsBuilt)
{
    // The rows cover the three ways the distribution can fail to load; each must end in a null
    // module and an error that names the file.
    struct Case
    {
        const char *name;
        const char *content; // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"not a distribution", "\x7f\xff\xff\xff garbage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        // An empty string still writes a file of no bytes; only nullptr leaves the file out.
        if (c.content)
            folder.writeFile("Distribution.dst", QByteArray(c.content));
        // The waiting replacement shows the order of the steps: if Create ran the updater's
        // replacement before reading the distribution, the updater would exist at the end.
        folder.writeFile(ProgramFiles::UpdaterNew, "new updater");
        QString error;
        const std::unique_ptr<TAppDM> dm = TAppDM::Create(folder.setup(), error);
        EXPECT_FALSE(dm);
        // The global pointer must not be left on a module that failed to build.
        EXPECT_EQ(AppDM, nullptr);
        EXPECT_TRUE(error.contains("Distribution.dst")) << error.toStdString();
        // Not even the updater is touched on a half-built start.
        EXPECT_FALSE(QFileInfo::exists(folder.file(ProgramFiles::Updater)));
    }
}

TEST(AppDMCreate, OwnsAndLinksEverySessionObject)
{
    // The folder is declared before the module, so it is destroyed after it. Anything the module
    // writes on its way out still finds its folder.
    ProgramFolder folder;
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    EXPECT_EQ(AppDM, dm.get());
    EXPECT_EQ(dm->Distribution().TradeHost, "a1.example");

    // Both lists have the same type, and Kind tells them apart: 0 for positions, 1 for pending
    // orders.
    EXPECT_EQ(dm->Bills().Kind(), 0);
    EXPECT_EQ(dm->PendBills().Kind(), 1);
    for (TCustBills *bills : {&dm->Bills(), &dm->PendBills()}) {
        EXPECT_EQ(bills->Products, &dm->Products());
        EXPECT_EQ(bills->SysParams, &dm->SysParams());
    }
    // The summaries and the customer's figures are made from these lists, so they must point at
    // the module's own objects; a link to another instance would compile and give stale numbers.
    EXPECT_EQ(dm->BillSumms().Products, &dm->Products());
    EXPECT_EQ(dm->BillSumms().Bills, &dm->Bills());
    EXPECT_EQ(dm->Customer().Bills, &dm->Bills());
    EXPECT_EQ(dm->Customer().PendBills, &dm->PendBills());

    TClientTrading &t = dm->Trading();
    EXPECT_EQ(t.parent(), dm.get());
    EXPECT_EQ(t.Timeout, 25000);
    EXPECT_EQ(t.Config, &dm->Config());
    EXPECT_EQ(t.CompParams, &dm->CompParams());
    EXPECT_EQ(t.Products, &dm->Products());
    EXPECT_EQ(t.Company, &dm->Company());
    // The module holds two company records of one type. The session writes what the server sends
    // into Company, so a mix-up would overwrite RootCompany.
    EXPECT_NE(t.Company, &dm->RootCompany());
    EXPECT_EQ(t.Customer, &dm->Customer());
    EXPECT_EQ(t.SysParams, &dm->SysParams());
    EXPECT_EQ(t.Resources, &dm->Resources());
    EXPECT_EQ(t.TickContainer, &dm->TickContainer());
    EXPECT_EQ(t.Bills, &dm->Bills());
    EXPECT_EQ(t.PendBills, &dm->PendBills());
    EXPECT_EQ(t.BillSumms, &dm->BillSumms());
    EXPECT_EQ(t.Historys, &dm->Historys());
    EXPECT_EQ(t.Mails, &dm->Mails());
    // Creating the module builds and links the objects but opens no connection.
    EXPECT_EQ(dm->LastTradeLine(), 0);
    EXPECT_FALSE(t.Connected());

    // The destructor clears the global, so code that tests AppDM finds null and not a dangling
    // pointer.
    dm.reset();
    EXPECT_EQ(AppDM, nullptr);
}

// Server settings in "CntConfig.ini" are kept only with the DEBUG switch; otherwise the
// distribution's server 1, line A stands.
TEST(AppDMConfig, ServersFromTheDistributionUnlessDebug)
{
    // Each value differs from its counterpart in the distribution, so a single setting taken from
    // the wrong source shows up.
    const QByteArray cntConfig = "[SvrConfig]\r\nVLM_Host=debug-host\r\nTrade_Port=9001\r\nTick_Port=9101\r\n"
                                 "TickCenter_Host=debug-history\r\nTickCenter_Port=9200\r\n";
    struct Case
    {
        bool debugRun;
        QByteArray host;
        int tradePort, tickPort;
        QByteArray dataHost;
        int dataPort;
    };
    const Case cases[] = {
        {false, "a1.example", 7001, 7101, "history-a.example", 7200},
        {true, "debug-host", 9001, 9101, "debug-history", 9200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.debugRun ? "DEBUG" : "normal start");
        // The switch has to be set before folder.create(), because the servers are settled while
        // the module is being created.
        DebugRunGuard debug(c.debugRun);
        ProgramFolder folder;
        folder.writeFile("CntConfig.ini", cntConfig);
        std::unique_ptr<TAppDM> dm = folder.create();
        ASSERT_TRUE(dm);
        const TClientConfig &cfg = dm->Config();
        EXPECT_EQ(cfg.VLM_Host, c.host);
        EXPECT_EQ(cfg.Trade_Port, c.tradePort);
        EXPECT_EQ(cfg.Tick_Port, c.tickPort);
        EXPECT_EQ(cfg.TickCenter_Host, c.dataHost);
        EXPECT_EQ(cfg.TickCenter_Port, c.dataPort);
    }
}

TEST(AppDMConfig, DebugReportComesFromCntConfigWithOrWithoutTheSwitch)
{
    // The report flag follows only the Debug entry of the [Client] section. The rows vary the
    // switch independently to show that it has no say here, unlike for the servers.
    struct Case
    {
        const char *name;
        const char *cntConfig; // nullptr: no file
        bool debugRun;
        bool debugReport;
    };
    const Case cases[] = {
        {"no file", nullptr, false, false},
        {"Debug=1 without the switch", "[Client]\r\nDebug=1\r\n", false, true},
        {"Debug=1 with the switch", "[Client]\r\nDebug=1\r\n", true, true},
        {"Debug=0", "[Client]\r\nDebug=0\r\n", true, false},
        {"other section only", "[SvrConfig]\r\nDebug=1\r\n", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DebugReport = !c.debugReport; // a stale value from an earlier run must not survive
        DebugRunGuard debug(c.debugRun);
        ProgramFolder folder;
        if (c.cntConfig)
            folder.writeFile("CntConfig.ini", c.cntConfig);
        std::unique_ptr<TAppDM> dm = folder.create();
        ASSERT_TRUE(dm);
        EXPECT_EQ(DebugReport, c.debugReport);
        // DebugReport is a global and dm is destroyed at the end of this pass, after this line, so
        // the destructor finds the flag off.
        DebugReport = false; // nothing to write back at the end
    }
}

TEST(AppDMConfig, TextTableNamedByTheConfigurationStaysInTheProgramFolder)
{
    struct Case
    {
        const char *name;
        QByteArray configured;
        QString expectedFile;
    };
    const Case cases[] = {
        {"language file", "English.lng", "English.lng"},
        {"default language", "", "Simplified"},
        {"a path is cut to its file name", "../../English.lng", "English.lng"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        // The English table is saved in every row, also for the default language, so that row
        // shows the file is loaded only when the configuration names it.
        TSYSResources english;
        english.Clear();
        english.AddResource("", "Greeting", "Hello", true);
        english.FileName = folder.file("English.lng");
        english.SaveToFile();
        // An empty name writes no user.cfg at all, so the module starts with the default language.
        if (!c.configured.isEmpty())
            folder.writeFile("user.cfg", "[userConfig]\r\nSYSResourceFile=" + c.configured + "\r\n");
        std::unique_ptr<TAppDM> dm = folder.create();
        ASSERT_TRUE(dm);
        // For "../../English.lng" the folders are dropped and the name is joined to the program
        // folder. A configured path can therefore not make the module read or later write a table
        // elsewhere.
        EXPECT_EQ(dm->Resources().FileName, folder.file(c.expectedFile));
        // The last argument comes back when the table has no such entry: "Hello" proves the file
        // was read, "built-in" that it was not.
        const QByteArray greeting = dm->Resources().GetResource("", "Greeting", "built-in");
        EXPECT_EQ(greeting, c.expectedFile == "English.lng" ? QByteArray("Hello") : QByteArray("built-in"));
    }
}

TEST(AppDMEnd, DebugReportWritesTheTextTableBack)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "Debug=1" : "no debug");
        ProgramFolder folder;
        // The configuration names a table that does not exist in the folder. If it is there at the
        // end, the module has written it.
        folder.writeFile("user.cfg", "[userConfig]\r\nSYSResourceFile=English.lng\r\n");
        if (debug)
            folder.writeFile("CntConfig.ini", "[Client]\r\nDebug=1\r\n");
        std::unique_ptr<TAppDM> dm = folder.create();
        ASSERT_TRUE(dm);
        // Asking for an unknown key gives the built-in text and also adds the entry to the table,
        // which is how the file gets its content.
        dm->Resources().GetResource("TfrmMain", "NewKey", "new text"); // collected on the way
        dm.reset();
        // Cleared only after the reset: the destructor reads the flag to decide on the write, so
        // clearing it earlier would suppress the file. Left on, it would carry over into the next
        // pass.
        DebugReport = false;
        const QString file = folder.file("English.lng");
        EXPECT_EQ(QFileInfo::exists(file), debug);
        if (debug) {
            TSYSResources back;
            back.FileName = file;
            back.LoadFromFile();
            EXPECT_EQ(back.GetResource("TfrmMain", "NewKey", "missing"), "new text");
        }
    }
}

// ---- the updater's replacement ----

class UpdateUpdaterTest : public ::testing::Test
{
protected:
    QString updater() const { return folder.file(ProgramFiles::Updater); }
    QString updaterNew() const { return folder.file(ProgramFiles::UpdaterNew); }

    // A running "vlmupd" of Folder: a copy of the sleep program under that name.
    static std::unique_ptr<QProcess> startFakeUpdater(const QString &dir)
    {
        const QString exe = dir + '/' + ProgramFiles::Updater;
        // QFile::copy does not overwrite and returns false if the target exists, and a test may
        // already have put a file there.
        QFile::remove(exe);
        // A real copy, not a link, so that the running process has its program file inside this
        // folder; that is what sets one folder's updater apart from another's.
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        auto p = std::make_unique<QProcess>();
        // Sixty seconds outlast every wait in these tests, so a process that has ended was stopped
        // and did not run out. If nothing stops it, it still ends by itself.
        p->start(exe, {QStringLiteral("60")});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    ProgramFolder folder;
};

TEST_F(UpdateUpdaterTest, WithoutTheNewFileNothingHappens)
{
    folder.writeFile(ProgramFiles::Updater, "old");
    std::unique_ptr<QProcess> running = startFakeUpdater(folder.path());
    // With nothing to install the call returns false before it stops anything; the running updater
    // must survive it.
    EXPECT_FALSE(TAppDM::UpdateUpdater(folder.path()));
    EXPECT_EQ(running->state(), QProcess::Running);
    // The process is ended and waited for here, because destroying a QProcess that still runs
    // makes Qt kill it with a warning.
    running->kill();
    running->waitForFinished(5000);
}

TEST_F(UpdateUpdaterTest, CopiesTheNewFileOverTheUpdaterAndKeepsIt)
{
    struct Case
    {
        const char *name;
        bool oldUpdater;
    };
    for (const Case &c : {Case{"replaces an updater", true}, Case{"installs a missing updater", false}}) {
        SCOPED_TRACE(c.name);
        // A folder for each row and not the fixture's: the first row leaves an updater behind,
        // which would spoil the row where it has to be missing.
        ProgramFolder f;
        // The old content is the longer one, so a copy that wrote over it without cutting the file
        // would leave its tail.
        if (c.oldUpdater)
            f.writeFile(ProgramFiles::Updater, "old updater, longer than the new one");
        f.writeFile(ProgramFiles::UpdaterNew, "new updater");
        EXPECT_TRUE(TAppDM::UpdateUpdater(f.path()));
        EXPECT_EQ(vlmtest::ReadFile(f.file(ProgramFiles::Updater)), "new updater");
        EXPECT_EQ(vlmtest::ReadFile(f.file(ProgramFiles::UpdaterNew)), "new updater");
        const QFileDevice::Permissions p = QFile::permissions(f.file(ProgramFiles::Updater));
        // The execute permission belongs to the result, since the updater is a program to be
        // started. The count of 2 below stands for the updater and its new file, whose names both
        // contain the updater's.
        EXPECT_TRUE(p & QFileDevice::ExeOwner);
        // No temporary file is left behind.
        EXPECT_EQ(QDir(f.path()).entryList(QDir::Files).filter(ProgramFiles::Updater).size(), 2);

        // The next start copies it again.
        f.writeFile(ProgramFiles::UpdaterNew, "newer updater");
        // An existing updater is no reason to skip the copy. The new file stays in place, so the
        // replacement has to work on each start.
        EXPECT_TRUE(TAppDM::UpdateUpdater(f.path()));
        EXPECT_EQ(vlmtest::ReadFile(f.file(ProgramFiles::Updater)), "newer updater");
    }
}

TEST_F(UpdateUpdaterTest, StopsOnlyThisFoldersRunningUpdater)
{
    ProgramFolder other;
    // Two processes with the same program name run from different folders. Matching by name alone
    // would stop both, and with it a second installation's update.
    std::unique_ptr<QProcess> mine = startFakeUpdater(folder.path());
    std::unique_ptr<QProcess> theirs = startFakeUpdater(other.path());
    folder.writeFile(ProgramFiles::UpdaterNew, "new updater");

    EXPECT_TRUE(TAppDM::UpdateUpdater(folder.path()));
    // The wait proves that the process was stopped and lets QProcess take note of its end.
    EXPECT_TRUE(mine->waitForFinished(5000));
    EXPECT_EQ(vlmtest::ReadFile(updater()), "new updater");
    EXPECT_EQ(theirs->state(), QProcess::Running);
    theirs->kill();
    theirs->waitForFinished(5000);
}

TEST_F(UpdateUpdaterTest, AFailedReplacementKeepsTheOldUpdaterAndLeavesNoDebris)
{
    // An updater path that cannot be replaced by a file: a folder with something in it.
    ASSERT_TRUE(QDir(folder.path()).mkpath(ProgramFiles::Updater + "/inside"));
    folder.writeFile(ProgramFiles::UpdaterNew, "new updater");
    // The new file cannot take the place of a folder that is not empty, so the replacement fails
    // at its last step, when a temporary file could be left over.
    EXPECT_FALSE(TAppDM::UpdateUpdater(folder.path()));
    EXPECT_TRUE(QFileInfo(updater()).isDir());
    // The list holds files only, so the updater's folder is not in it. Just the new file may be
    // there, which also leaves the next start able to try again.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ProgramFiles::UpdaterNew});
}

TEST_F(UpdateUpdaterTest, RunsAtCreation)
{
    folder.writeFile(ProgramFiles::UpdaterNew, "new updater");
    // Create does the replacement itself, once the distribution has been read; no separate call is
    // needed.
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    EXPECT_EQ(vlmtest::ReadFile(updater()), "new updater");
}

// ---- price feed ----

namespace {

// Builds the payload of one price message. High and Low are simply set to the ask and the bid, so
// the record is consistent.
QByteArray tick(const QByteArray &symbol, double bid, double ask)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = ask;
    t.High = ask;
    t.Low = bid;
    return t.ToBytes();
}

} // namespace

// One tick through the real feed: the product takes the new price before the position is
// recomputed from it, and the summary after the position.
TEST(AppDMFeed, TicksReachProductsThenPositionsThenSummaries)
{
    vlmtest::TestPeer feed;
    ASSERT_TRUE(feed.listen());
    feed.setPacked(true);

    ProgramFolder folder;
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    // The starting prices differ from the tick sent later, so waiting for the new bid cannot
    // succeed before the tick has arrived.
    TProductItem *product = dm->Products().Add();
    product->Symbol = "EURUSD";
    product->DSymbol = "EURUSD";
    product->Digit = 4;
    product->dUnit = 0.0001;
    product->itype = 1;
    product->Bid = 1.1000;
    product->Ask = 1.1002;
    dm->TickContainer().AddSymbol("EURUSD", "EURUSD", 0.0001, 2);
    // Opened at 1.1000 with a unit of 0.0001, which makes the expected distance easy to follow.
    // The ids and figures are set directly, with no server involved.
    TCustBillItem *position = dm->Bills().Add();
    position->BillId = "P1";
    position->Symbol = "EURUSD";
    position->itype = 1;
    position->State = 1;
    position->Amount = 100000;
    position->OpenPrice = 1.1000;
    position->dUnit = 0.0001;
    // The summary row has to exist before the tick: it is built from the position here, and the
    // feed then only updates it.
    dm->BillSumms().Refresh();
    ASSERT_EQ(dm->BillSumms().Count(), 1);

    dm->RegisterTickObservers();
    EXPECT_EQ(dm->TickContainer().ObserverCount(), 4);
    // Host and port are replaced after creation and before SetTickConnection, which connects with
    // what the configuration holds at that moment.
    dm->Config().VLM_Host = "127.0.0.1";
    dm->Config().Tick_Port = feed.port();
    dm->SetTickConnection(true);
    // A price sent before the connection stands would reach nobody, and the wait for the new bid
    // would run out.
    ASSERT_TRUE(vlmtest::TestPeer::waitUntil([&] { return feed.connectionCount() == 1; }));

    feed.sendPrice(401, tick("EURUSD", 1.2345, 1.2347));
    // Only the product is waited for. The position and the summary are checked at once after it,
    // because they are brought up to date in the same delivery.
    ASSERT_TRUE(vlmtest::TestPeer::waitUntil([&] { return dm->Products().Items(0)->Bid == 1.2345; }));
    EXPECT_EQ(dm->Bills().Items(0)->ClosePrice, 1.2345);
    // (1.2345 - 1.1000) / 0.0001 = 1345. The position is valued at the bid; the ask of 1.2347
    // would give 1347.
    EXPECT_EQ(dm->Bills().Items(0)->pips, 1345);
    EXPECT_EQ(dm->BillSumms().Items(0)->ClosePrice, 1.2345);
    // With a single position the summary's floating result has to equal the position's; had the
    // summary been computed first, it would still hold the old figure.
    EXPECT_DOUBLE_EQ(dm->BillSumms().Items(0)->MTMpl, dm->Bills().Items(0)->MTMpl);

    dm->SetTickConnection(false);
    // The container is inactive as soon as the call returns, while the peer sees the closed socket
    // only after the event loop has run, hence the wait below.
    EXPECT_FALSE(dm->TickContainer().Active());
    EXPECT_TRUE(vlmtest::TestPeer::waitUntil([&] { return feed.connectionCount() == 0; }));
}

// The data module goes while the feed and the trade connection are up and the server keeps
// sending: nothing may reach a list that is already gone.
TEST(AppDMEnd, GoesWhileTheConnectionsAreUp)
{
    vlmtest::TestPeer peer;
    ASSERT_TRUE(peer.listen());
    peer.setPacked(true);
    ProgramFolder folder;
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    dm->TickContainer().AddSymbol("EURUSD", "EURUSD", 0.0001, 2);
    dm->RegisterTickObservers();
    dm->Config().VLM_Host = "127.0.0.1";
    // One peer serves both lines on one port, so two connections are expected further down.
    dm->Config().Tick_Port = peer.port();
    dm->Config().Trade_Port = peer.port();
    dm->SetTickConnection(true);
    dm->Trading().SetActive(true);
    ASSERT_TRUE(dm->Trading().Connected());
    ASSERT_TRUE(vlmtest::TestPeer::waitUntil([&] { return peer.connectionCount() == 2; }));
    // Nothing waits between these sends and the reset, so prices can still be under way when the
    // module is destroyed.
    for (int i = 0; i < 20; ++i)
        peer.sendPrice(401, tick("EURUSD", 1.2 + i * 0.0001, 1.21 + i * 0.0001));
    dm.reset();
    // The wait runs the event loop after the module is gone. A delivery still aimed at a destroyed
    // list would come out here, and both connections must be closed.
    EXPECT_TRUE(vlmtest::TestPeer::waitUntil([&] { return peer.connectionCount() == 0; }));
}
