// The log file: file name, line format, append behaviour, failures and the formatter.
#include "public/log.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

} // namespace

TEST(Log, FileIsNamedAfterTheProgram)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // completeBaseName() drops only the last suffix, so a program called a.b.exe would log to
    // a.b.log.
    EXPECT_EQ(GetLogFileName(), program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + ".log");
    {
        LogFileRedirect redirect(QStringLiteral("/tmp/elsewhere.log"));
        EXPECT_EQ(GetLogFileName(), QStringLiteral("/tmp/elsewhere.log"));
    }
    EXPECT_TRUE(GetLogFileName().endsWith(QStringLiteral(".log")));
}

TEST(Log, FirstCallCreatesLaterCallsAppendUnchangedText)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("prog.log");
    // Log() takes no path, so the redirect has to stand before the first call. Being declared
    // after dir, it is also destroyed before it.
    LogFileRedirect redirect(path);
    Log("first; with a semicolon");
    Log(QByteArray("line\r\nbreak \xd6\xd0")); // written unchanged, GBK bytes included
    Log(QStringLiteral("中"));                 // text is written as GBK
    const QByteArray text = vlmtest::ReadFile(path);
    // The pattern is anchored only at the start: a 19-character date and time, then the semicolon
    // that sets off the message.
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;"));
    // Lines end in \r\n, so splitting at \n leaves the \r at the end of each part.
    const QList<QByteArray> parts = text.split('\n');
    // Three messages give four line breaks and so five parts, the last one empty. The assertion
    // stops the test before a missing part is indexed.
    ASSERT_EQ(parts.size(), 5); // the message with its own line break makes one more
    EXPECT_TRUE(line.match(QString::fromLatin1(parts[0])).hasMatch()) << parts[0].constData();
    EXPECT_TRUE(parts[0].endsWith(";first; with a semicolon\r"));
    EXPECT_TRUE(parts[1].endsWith(";line\r"));
    // Compared whole, since the time stamp is written once per message and not again after a line
    // break inside it.
    EXPECT_EQ(parts[2], QByteArray("break \xd6\xd0\r"));
    EXPECT_TRUE(parts[3].endsWith(QByteArray(";\xd6\xd0\r")));
    EXPECT_TRUE(parts[4].isEmpty());
}

TEST(Log, AnUnwritableFileLosesTheLineSilently)
{
    vlmtest::ScratchDir dir;
    // The parent folders do not exist, and AppendLine does not create them.
    AppendLine(dir.file("missing/folder/x.log"), "lost");
    EXPECT_FALSE(QFile::exists(dir.file("missing/folder/x.log")));
    // A folder standing where the file should be cannot be opened either.
    const QString folder = dir.file("dir.log");
    ASSERT_TRUE(QDir().mkdir(folder));
    AppendLine(folder, "lost");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Log, FormatterTable)
{
    struct Case
    {
        QByteArray got;
        const char *expected;
    };
    // Each row is formatted while the table is built, before the first comparison. In the row with
    // %5.2f, 3.14159 becomes 3.14 and is padded to five characters with a leading blank; %.3s, by
    // contrast, does not shorten its text.
    const Case cases[] = {
        {FormatLogText("%s  %s  Not enough buf  Count: %d  maxlen: %d)", {"TBills", "WriteToBuf", 3, 1024}),
         "TBills  WriteToBuf  Not enough buf  Count: 3  maxlen: 1024)"},
        {FormatLogText("%d%%", {50}), "50%"},
        {FormatLogText("%5.2f|%x|%u", {3.14159, 255, 7u}), " 3.14|ff|7"},
        {FormatLogText("%s", {QByteArray("\xd6\xd0")}), "\xd6\xd0"},
        {FormatLogText("%d", {QByteArray("text")}), "text"}, // a text ignores the number form
        {FormatLogText("%s", {42}), "42"},                   // a number in a text place
        {FormatLogText("%s and %s", {"one"}), "one and %s"}, // a missing argument: kept
        {FormatLogText("%ld %lld", {qint64(-5), Q_INT64_C(1) << 40}), "-5 1099511627776"},
        {FormatLogText("100%", {}), "100%"},
        {FormatLogText("%q", {1}), "%q"},
        {FormatLogText("%.3s", {"abcdef"}), "abcdef"},
        {FormatLogText("%s", {2.5}), "2.5"},
        {FormatLogText("%d", {true}), "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QByteArray(c.expected));
}

TEST(Log, LogFmtWritesOneLine)
{
    vlmtest::ScratchDir dir;
    LogFileRedirect redirect(dir.file("fmt.log"));
    LogFmt("%s failed: %d", QStringLiteral("TClientSocket"), 10061);
    // Only the end of the line is compared, because the time stamp before it changes with each
    // run.
    EXPECT_TRUE(vlmtest::ReadFile(dir.file("fmt.log")).endsWith(";TClientSocket failed: 10061\r\n"));
}
