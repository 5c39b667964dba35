// Texts the main window builds from a template of the text table: the status line and the bar
// hint take the table's template, and one that does not fit its arguments gives way to the
// built-in text.
#include "public/gbktext.h"
#include "terminal/windows/main/frmexplorer.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowTemplates, StatusLineAndBarHintFollowTheTableOrFallBack)
{
    const QByteArray english = "Account <B>%s</B> Balance <B>%s</B> Equity <B>%s</B> P/L <B>%s</B> Free <B>%s</B> "
                               "Margin <B>%s</B> Risk <B>%s</B>";
    const QString builtIn = TfrmExplorer::StatusLineText("U1", 10000, 11495.8, 1495.8, 9495.8, 2000, 574.79, 70);
    EXPECT_TRUE(builtIn.startsWith(QString::fromUtf8("账户 <B>U1</B>&nbsp;")));
    EXPECT_EQ(TfrmExplorer::StatusLineText("U1", 10000, 11495.8, 1495.8, 9495.8, 2000, 574.79, 70, english),
              QStringLiteral("Account <B>U1</B> Balance <B>10,000.00</B> Equity <B>11,495.80</B> P/L <B>1,495.80</B> "
                             "Free <B>9,495.80</B> Margin <B>2,000.00</B> Risk <B>574.79%</B>"));
    // Too few places, a foreign directive: the built-in line, still red below the limit.
    for (const QByteArray &bad : {QByteArray("Account %s"), QByteArray("Account %x %s %s %s %s %s %s")})
        EXPECT_EQ(TfrmExplorer::StatusLineText("U1", 10000, 11495.8, 1495.8, 9495.8, 2000, 574.79, 70, bad), builtIn)
            << bad.constData();
    EXPECT_TRUE(TfrmExplorer::StatusLineText("U1", 1, 1, 0, 1, 1, 50, 70, english).startsWith("<font color"));

    const QByteArray hint = "O:<b>%s</B> H:<b>%s</B> L:<b>%s</B> C:<b>%s</B> T:<b>%s</B>";
    const double time = 45000.5; // 2023-03-15 12:00
    EXPECT_EQ(TfrmExplorer::KLineHintText(2, 1.5, 2, 1, 1.75, time, hint).toStdString(),
              "O:<b>1.50</B> H:<b>2.00</B> L:<b>1.00</B> C:<b>1.75</B> T:<b>2023.03.15 12:00</B>");
    EXPECT_TRUE(TfrmExplorer::KLineHintText(2, 1.5, 2, 1, 1.75, time, "O:%s")
                    .startsWith(QString::fromUtf8("开:<b>1.50</B>&nbsp;")));
}

} // namespace
