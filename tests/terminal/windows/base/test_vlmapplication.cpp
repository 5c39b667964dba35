/*
 * Passes exceptions of three kinds to LogApplicationError, checking the message it returns and
 * then the line it wrote to a redirected log file.
 */
#include "public/exception.h"
#include "public/log.h"
#include "terminal/windows/base/vlmapplication.h"
#include "tests/support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What reaches the event loop is logged as "Application Error: <message>", one line each.
TEST(ApplicationError, EveryKindOfExceptionIsLoggedWithItsMessage)
{
    vlmtest::ScratchDir dir;
    const QString logFile = dir.file("vlmterm.log");
    {
        // The inner scope ends the redirection before the file is read back below.
        LogFileRedirect redirect(logFile);
        EXPECT_EQ(LogApplicationError(std::make_exception_ptr(Exception(QStringLiteral("价格无效")))),
                  QStringLiteral("价格无效"));
        EXPECT_EQ(LogApplicationError(std::make_exception_ptr(std::runtime_error("bad state"))),
                  QStringLiteral("bad state"));
        // An int carries no message, so a fixed text stands in for it.
        EXPECT_EQ(LogApplicationError(std::make_exception_ptr(42)), QStringLiteral("unknown exception"));
    }
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The split at '\n' leaves '\r' at the end of each line, which the comparisons below therefore
    // include.
    ASSERT_GE(lines.size(), 3);
    // "<date time>;Application Error: <message>\r", the message as GBK.
    EXPECT_TRUE(lines[0].endsWith(";Application Error: " + QByteArray::fromHex("bcdbb8f1ceded0a7") + "\r"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(";Application Error: bad state\r"));
    EXPECT_TRUE(lines[2].endsWith(";Application Error: unknown exception\r"));
}

} // namespace
