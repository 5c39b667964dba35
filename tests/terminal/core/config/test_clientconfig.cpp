/*
 * Tests how the client's settings travel through "user.cfg": the defaults, hand-written input, the
 * exact text a save writes and the protected form of passwords. Tests typically load, change and
 * save one object and then load a second one, so that only what is on disk counts. A save that has
 * to leave a value out returns false with a message but still writes the rest, which is why files
 * are read even after a failed save. The global DebugRun switch decides whether "CntConfig.ini"
 * supplies server settings; it is off unless a test turns it on.
 */
#include "terminal/core/config/clientconfig.h"

#include "public/log.h"
#include "terminal/core/config/secretbox.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
const QByteArray SimplifiedChinese = hex("BCF2CCE5D6D0CEC4"); // 简体中文
const QByteArray GbkPassword = hex("C3DCC2EB") + "x9";        // 密码x9
const QByteArray GbkUser = hex("D5C5C8FD");                   // 张三

// Sets the DEBUG switch for one test.
class DebugSwitch final
{
public:
    // The old value is saved before the new one is set, and restored at the end of the scope.
    // Switches can therefore be nested, as when a test turns on what the fixture has turned off.
    explicit DebugSwitch(bool on) : m_old(DebugRun) { DebugRun = on; }
    ~DebugSwitch() { DebugRun = m_old; }

private:
    bool m_old;
};

// Settings and key file lie in a folder of the test's own. The fixture does not create the "conf"
// folder of the key, so a save that protects a password has to cope with its absence.
class ClientConfigTest : public ::testing::Test
{
protected:
    TClientConfig make() const { return TClientConfig(dir.path(), keyFile()); }
    QString keyFile() const { return dir.file(QStringLiteral("conf/password.key")); }

    // Replaces the whole file, so a test writes all its sections in one call.
    void write(const char *name, const QByteArray &text) const
    {
        QFile f(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened reads as empty, the same as one without contents.
    QByteArray read(const char *name) const
    {
        QFile f(dir.file(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Takes the first line that starts with the key, in the same letter case and whatever its
    // section. Trimming removes the "\r" left by the split. A missing key and an empty value both
    // give an empty result, so where the difference matters the raw text has to be searched.
    QByteArray valueIn(const QByteArray &text, const QByteArray &key) const
    {
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1).trimmed();
        }
        return QByteArray();
    }
    TClientConfig loaded() const
    {
        TClientConfig c = make();
        c.Load();
        return c;
    }

    vlmtest::ScratchDir dir;
    // Off for each test, whatever the process-wide switch was before.
    DebugSwitch debug{false};
};

TEST_F(ClientConfigTest, DefaultsWithoutFiles)
{
    // These values differ from the defaults, so reading the file by mistake would show in the
    // checks below.
    write("CntConfig.ini", "[SvrConfig]\r\nTrade_Port=9999\r\nVLM_Host=debug.host\r\n");
    const TClientConfig c = loaded(); // without the switch "CntConfig.ini" is not read
    EXPECT_EQ(c.VLM_Host, "127.0.0.1");
    EXPECT_EQ(c.Trade_Port, 4791);
    EXPECT_EQ(c.Tick_Port, 4792);
    EXPECT_EQ(c.Tick_Interval, 500);
    EXPECT_EQ(c.TickCenter_Host, "127.0.0.1");
    EXPECT_EQ(c.TickCenter_Port, 4792);
    EXPECT_EQ(c.SparePort, 4793);
    EXPECT_EQ(c.SYSResourceFile, "Simplified");
    EXPECT_EQ(c.ProxyIs, 0);
    EXPECT_EQ(c.ProxyPort, 1080);
    EXPECT_TRUE(c.ProxyHost.isEmpty());
    EXPECT_TRUE(c.UserList.isEmpty());
    EXPECT_TRUE(c.lastuser.isEmpty());
    EXPECT_EQ(c.LastUserType, 0);
    EXPECT_FALSE(c.savepassword);
    EXPECT_TRUE(c.userpassword.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(keyFile())) << "reading creates no key";
}

TEST_F(ClientConfigTest, DebugSwitchReadsServerSettingsButFirewallComesFromUserCfg)
{
    // Nested inside the fixture's switch and undone first, which leaves it off again.
    DebugSwitch on(true);
    write("CntConfig.ini",
          "[SvrConfig]\r\n"
          "VLM_Host=trade.debug\r\n"
          "Trade_Port=0\r\n"
          "Tick_Port=$1F40\r\n"
          "TickCenter_Host=history.debug\r\n"
          "TickCenter_Port=abc\r\n"
          "ProxyIs=2\r\n"
          "ProxyHost=proxy.debug\r\n"
          "ProxyPort=3128\r\n"
          "ProxyUser=debuguser\r\n"
          "[Client]\r\nDebug=1\r\n");
    // An empty host is written out here to show that it wins over the "proxy.debug" of the other
    // file.
    write("user.cfg", "[NetSetting]\r\nFirewallHost=\r\nFirewallUser=netuser\r\n");
    const TClientConfig c = loaded();
    EXPECT_EQ(c.VLM_Host, "trade.debug");
    EXPECT_EQ(c.Trade_Port, 4791) << "0 is replaced by the default";
    // "$" marks a hexadecimal number: 1F40 is 4096 + 3840 + 64 = 8000.
    EXPECT_EQ(c.Tick_Port, 8000);
    EXPECT_EQ(c.TickCenter_Host, "history.debug");
    EXPECT_EQ(c.TickCenter_Port, 4792) << "a non-number reads as 0, then defaulted";
    EXPECT_EQ(c.Tick_Interval, 500);
    // The firewall settings are always those of "user.cfg", an empty host included.
    EXPECT_EQ(c.ProxyIs, 0);
    EXPECT_TRUE(c.ProxyHost.isEmpty());
    EXPECT_EQ(c.ProxyPort, 1080);
    // The user also comes from "user.cfg" and not from the "debuguser" of the other file.
    EXPECT_EQ(c.ProxyUser, "netuser");
}

TEST_F(ClientConfigTest, DebugReportKey)
{
    struct Case
    {
        const char *name;
        QByteArray file; // empty: no file
        bool expected;
    };
    // Only the key in the [Client] section counts, so the same key under [SvrConfig] gives false.
    // Section and key are found in either letter case.
    const Case cases[] = {
        {"no file", {}, false},
        {"on", "[Client]\r\nDebug=1\r\n", true},
        {"off", "[Client]\r\nDebug=0\r\n", false},
        {"missing key", "[SvrConfig]\r\nDebug=1\r\n", false},
        {"section name case", "[client]\r\ndebug=1\r\n", true},
    };
    for (const Case &c : cases) {
        // Removes the file of the case before, since a case with empty contents stands for no file
        // at all.
        QFile::remove(dir.file("CntConfig.ini"));
        if (!c.file.isEmpty())
            write("CntConfig.ini", c.file);
        EXPECT_EQ(TClientConfig::ReadDebugReport(dir.path()), c.expected) << c.name;
    }
}

TEST_F(ClientConfigTest, SaveAndLoadRoundTripWithGbkValues)
{
    TClientConfig c = make();
    c.Load();
    c.SYSResourceFile = SimplifiedChinese;
    c.UserList = {"8000", GbkUser};
    c.lastuser = "8001";
    c.LastUserType = 1;
    c.LastServer = 3;
    c.LastNet = 2;
    c.savepassword = true;
    c.userpassword = GbkPassword;
    c.ProxyIs = 2;
    c.ProxyHost = "proxy.local";
    c.ProxyPort = 3128;
    c.ProxyUser = GbkUser;
    c.ProxyPassword = "fw-secret";
    QString error;
    ASSERT_TRUE(c.Save(error)) << error.toStdString();
    // Save() itself appends the last user to the remembered list, in the object as well as in the
    // file.
    EXPECT_EQ(c.UserList, (QByteArrayList{"8000", GbkUser, "8001"}));

    const QByteArray text = read("user.cfg");
    // The protected values are taken from the file and put into the expected text, so the
    // comparison covers the rest byte for byte. They are checked by their prefix here and by
    // loading them back below.
    const QByteArray userPw = valueIn(text, "userpassword");
    const QByteArray firePw = valueIn(text, "FirewallPassword");
    EXPECT_TRUE(userPw.startsWith("VLMPW1:"));
    EXPECT_TRUE(firePw.startsWith("VLMPW1:"));
    const QByteArray expected = "[userConfig]\r\n"
                                "SYSResourceFile="
        + SimplifiedChinese
        + "\r\n"
          "lastuser=8001\r\n"
          "LastUserType=1\r\n"
          "LastServer=3\r\n"
          "LastNet=2\r\n"
          "savepassword=1\r\n"
          "userpassword="
        + userPw
        + "\r\n"
          "[userlisg]\r\n"
          "8000=8000\r\n"
        + GbkUser + "=" + GbkUser
        + "\r\n"
          "8001=8001\r\n"
          "[NetSetting]\r\n"
          "FirewallTypes=2\r\n"
          "FirewallHost=proxy.local\r\n"
          "FirewallPort=3128\r\n"
          "FirewallUser="
        + GbkUser
        + "\r\n"
          "FirewallPassword="
        + firePw + "\r\n";
    // One comparison of the whole text fixes the order of sections and keys, the "\r\n" line ends
    // and the untouched GBK bytes.
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(text.contains(GbkPassword));
    EXPECT_FALSE(text.contains("fw-secret"));

    // A new object reads the file, so nothing can come from the memory of the one that saved it.
    const TClientConfig back = loaded();
    EXPECT_EQ(back.SYSResourceFile, SimplifiedChinese);
    EXPECT_EQ(back.UserList, (QByteArrayList{"8000", GbkUser, "8001"}));
    EXPECT_EQ(back.lastuser, "8001");
    EXPECT_EQ(back.LastUserType, 1);
    EXPECT_EQ(back.LastServer, 3);
    EXPECT_EQ(back.LastNet, 2);
    EXPECT_TRUE(back.savepassword);
    EXPECT_EQ(back.userpassword, GbkPassword);
    EXPECT_EQ(back.ProxyIs, 2);
    EXPECT_EQ(back.ProxyHost, "proxy.local");
    EXPECT_EQ(back.ProxyPort, 3128);
    EXPECT_EQ(back.ProxyUser, GbkUser);
    EXPECT_EQ(back.ProxyPassword, "fw-secret");

    // A second save keeps one [userlisg] and writes the empty choices as empty values.
    TClientConfig again = loaded();
    again.savepassword = false;
    again.userpassword.clear();
    ASSERT_TRUE(again.Save(error));
    const QByteArray second = read("user.cfg");
    EXPECT_EQ(second.count("[userlisg]"), 1);
    // False is written as an empty value, not as 0.
    EXPECT_EQ(valueIn(second, "savepassword"), "");
    // Searched in the raw text because valueIn() would give the same empty result if the line were
    // missing.
    EXPECT_TRUE(second.contains("\r\nuserpassword=\r\n"));
    EXPECT_EQ(loaded().UserList, (QByteArrayList{"8000", GbkUser, "8001"}));
}

TEST_F(ClientConfigTest, ValuesReadFromAHandWrittenFile)
{
    write("user.cfg",
          "[userConfig]\r\n"
          "LastServer=abc\r\n"
          "LastNet=$2\r\n"
          "savepassword=01\r\n"
          "[userlisg]\r\n"
          "b=b\r\n"
          "a[x=a[x\r\n"
          "a=a\r\n"
          "c=\r\n"
          "[NetSetting]\r\n"
          "FirewallPort=eighty\r\n");
    const TClientConfig c = loaded();
    // Text that is no number reads as 0, which is a valid choice here. The port further down reads
    // "eighty" as 0 as well, but there 0 is replaced by the default 1080.
    EXPECT_EQ(c.LastServer, 0);
    // "$2" is read as a hexadecimal number, as with the ports.
    EXPECT_EQ(c.LastNet, 2);
    EXPECT_FALSE(c.savepassword) << "only the value 1 means True";
    EXPECT_EQ(c.ProxyPort, 1080);
    // The ids are the keys: "c=" is remembered although its value is empty. "a[x" is the one left
    // out, because of its bracket.
    EXPECT_EQ(c.UserList, (QByteArrayList{"b", "a", "c"}))
        << "file order; a key that cannot be written back is dropped";
}

TEST_F(ClientConfigTest, ClearPasswordsOfAnOldFileAreSavedProtected)
{
    write("user.cfg",
          "[userConfig]\r\nsavepassword=1\r\nuserpassword=abc123\r\n"
          "[NetSetting]\r\nFirewallPassword=fwpass\r\n");
    TClientConfig c = loaded();
    EXPECT_TRUE(c.savepassword);
    // A stored value without the protected form is taken as the password itself, so files with
    // clear passwords still load.
    EXPECT_EQ(c.userpassword, "abc123");
    EXPECT_EQ(c.ProxyPassword, "fwpass");

    QString error;
    ASSERT_TRUE(c.Save(error)) << error.toStdString();
    const QByteArray text = read("user.cfg");
    // Loading alone leaves the file as it was; it is the save that replaces the clear text.
    EXPECT_FALSE(text.contains("abc123"));
    EXPECT_FALSE(text.contains("fwpass"));
    EXPECT_TRUE(SecretBox::isProtected(valueIn(text, "userpassword")));
    EXPECT_TRUE(SecretBox::isProtected(valueIn(text, "FirewallPassword")));

    const TClientConfig back = loaded();
    EXPECT_EQ(back.userpassword, "abc123");
    EXPECT_EQ(back.ProxyPassword, "fwpass");
}

TEST_F(ClientConfigTest, ProtectedValuesThatDoNotOpenReadAsEmptyAndAreLoggedWithoutContents)
{
    TClientConfig c = loaded();
    c.userpassword = "topsecret";
    c.ProxyPassword = "fwsecret";
    QString error;
    ASSERT_TRUE(c.Save(error));
    const QByteArray text = read("user.cfg");
    const QByteArray userPw = valueIn(text, "userpassword");
    const QByteArray firePw = valueIn(text, "FirewallPassword");

    // One changed character in the user password; the firewall slot gets the user password's
    // (valid) protected value, which is bound to the other key.
    QByteArray changed = userPw;
    // Changes one character near the end, inside the protected part and clear of the prefix.
    // Choosing between A and B makes sure that the new character differs from the old one.
    const qsizetype at = changed.size() - 6;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    QByteArray tampered = text;
    // The order matters: with the firewall slot filled first, this replacement would change both
    // slots, and the case of a valid value under the wrong key would be lost.
    tampered.replace(userPw, changed);
    tampered.replace(firePw, userPw);
    write("user.cfg", tampered);

    const QString logFile = dir.file("test.log");
    {
        // The redirect ends with this block, before the log is read.
        LogFileRedirect redirect(logFile);
        const TClientConfig back = loaded();
        EXPECT_TRUE(back.userpassword.isEmpty());
        EXPECT_TRUE(back.ProxyPassword.isEmpty());
    }
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    EXPECT_TRUE(log.contains("userpassword"));
    EXPECT_TRUE(log.contains("FirewallPassword"));
    EXPECT_FALSE(log.contains("topsecret"));
    // 7 skips the prefix "VLMPW1:", so this looks for the first 12 characters of the stored value
    // behind it.
    EXPECT_FALSE(log.contains(userPw.mid(7, 12))) << "the stored value is not logged either";
}

TEST_F(ClientConfigTest, LastUserIsAddedOnlyWhenNotRememberedInAnyCase)
{
    TClientConfig c = loaded();
    c.UserList = {"zhang"};
    c.lastuser = "Zhang";
    QString error;
    ASSERT_TRUE(c.Save(error));
    // "Zhang" matches the remembered "zhang", so the list keeps its single entry in the old
    // spelling.
    EXPECT_EQ(c.UserList, QByteArrayList{"zhang"});
    const QByteArray text = read("user.cfg");
    EXPECT_TRUE(text.contains("[userlisg]\r\nzhang=zhang\r\n[NetSetting]"));
    EXPECT_FALSE(text.contains("Zhang=Zhang"));
    // The last user is stored as typed, whatever spelling the list has.
    EXPECT_EQ(valueIn(text, "lastuser"), "Zhang");
}

// One value that would break the file is left out (and the save says so); the user's other
// choices are still stored.
TEST_F(ClientConfigTest, UnsafeValuesAreLeftOutAndTheRestIsStored)
{
    // Each id would be read back as something else: "=" ends the key early, brackets look like a
    // section header, a line break splits the entry, and a leading ";" makes it a comment, even
    // after blanks.
    const QByteArray bad[] = {"80=01", "[8001]", "8001]", "80\n01", "80\r01", ";8001", "  ;8001"};
    for (const QByteArray &id : bad) {
        SCOPED_TRACE(id.constData());
        // Starts each id from the defaults, with nothing kept from the one before.
        QFile::remove(dir.file("user.cfg"));
        TClientConfig c = loaded();
        c.UserList = {"8000", id};
        c.lastuser = "8000";
        c.SYSResourceFile = "English";
        c.LastServer = 3;
        QString error;
        // False reports the value left out, not a missing file: the checks below read the rest
        // back from what was written.
        EXPECT_FALSE(c.Save(error));
        EXPECT_TRUE(error.contains(QLatin1String("user id"))) << error.toStdString();
        TClientConfig back = loaded();
        EXPECT_EQ(back.UserList, QByteArrayList{"8000"});
        EXPECT_EQ(back.SYSResourceFile, "English");
        EXPECT_EQ(back.LastServer, 3);
        EXPECT_EQ(back.lastuser, "8000");

        // The same id as the one to offer next time: not offered, the rest stored.
        c = loaded();
        c.lastuser = id;
        c.LastNet = 2;
        EXPECT_FALSE(c.Save(error));
        back = loaded();
        EXPECT_EQ(back.lastuser, "");
        EXPECT_EQ(back.LastNet, 2);
        // A last user that cannot be written is not added to the list either.
        EXPECT_EQ(back.UserList, QByteArrayList{"8000"});
    }

    // A text with a line break cannot smuggle in a section of its own.
    TClientConfig c = loaded();
    // Written as it stands, this would add a second [userConfig] section with its own lastuser
    // line. The checks want the host dropped as a whole, not cut at the line break.
    c.ProxyHost = "host\r\n[userConfig]\r\nlastuser=evil";
    c.lastuser = "8000";
    QString error;
    EXPECT_FALSE(c.Save(error));
    const QByteArray text = read("user.cfg");
    EXPECT_FALSE(text.contains("evil"));
    EXPECT_EQ(valueIn(text, "FirewallHost"), "");
    EXPECT_EQ(valueIn(text, "lastuser"), "8000");
}

// A damaged file that names an id twice (letter case aside) remembers it once, so that what is
// read is what a save writes back.
TEST_F(ClientConfigTest, AnIdNamedTwiceIsRememberedOnce)
{
    write("user.cfg", "[userlisg]\r\n8001=8001\r\n8002=8002\r\n8001=8001\r\nAB=AB\r\nab=ab\r\n");
    TClientConfig c = loaded();
    // The first spelling stays, in file order: AB is kept and the later ab is dropped.
    EXPECT_EQ(c.UserList, (QByteArrayList{"8001", "8002", "AB"}));
    QString error;
    ASSERT_TRUE(c.Save(error)) << error.toStdString();
    EXPECT_EQ(loaded().UserList, c.UserList);
}

TEST_F(ClientConfigTest, UnusableKeyStoresNoPasswordButEverythingElse)
{
    const QString damaged = dir.file("damaged.key");
    {
        // The block closes the file, so the five bytes are on disk before the config uses them as
        // its key.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    TClientConfig c(dir.path(), damaged);
    c.Load();
    c.lastuser = "8001";
    c.userpassword = "topsecret";
    QString error;
    // The password cannot be protected with this key. The save reports that and leaves the value
    // empty rather than writing it in clear, while the last user is still stored.
    EXPECT_FALSE(c.Save(error));
    EXPECT_FALSE(error.isEmpty());
    const QByteArray text = read("user.cfg");
    EXPECT_FALSE(text.contains("topsecret"));
    EXPECT_EQ(valueIn(text, "userpassword"), "");
    EXPECT_EQ(valueIn(text, "lastuser"), "8001");
}

TEST_F(ClientConfigTest, UnwritableFileIsReported)
{
    // The folder does not exist, and the save is expected not to create it. Opening the file then
    // fails with ENOENT, whose system text has to end the message, after the full path.
    TClientConfig c(dir.file("missing/folder"), keyFile());
    c.Load();
    QString error;
    EXPECT_FALSE(c.Save(error));
    // With the system's reason for it.
    EXPECT_EQ(error,
              QStringLiteral("Unable to write to %1: %2")
                  .arg(dir.file("missing/folder/user.cfg"), QString::fromLocal8Bit(std::strerror(ENOENT))));
}

} // namespace
