// The about box: the version line, the statement's placeholder and a statement that refers to
// outside resources.
#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/windows/account/frmabout.h"
#include "terminal/windows/base/offlinetextbrowser.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Checks the texts of the about box, first through its static helpers on plain strings and then in
// a filled dialog. Each row of this table pairs a version text and its four numbers with the line
// expected from them. The last test passes a distribution in GBK bytes to FillAbout, then compares
// the labels and the statement with what the helpers and the document return.
struct VersionCase
{
    const char *text;
    int major, minor, release, build;
    const char *line;
};

TEST(About, VersionLineWritesMinorAndReleaseTogether)
{
    // Minor and release are joined without a dot: minor 10 and release 0 give "1.100". The last
    // three rows have the same four zeros, so it is the text that decides between "0.00" and an
    // empty line.
    const VersionCase cases[] = {
        {"1.2.3.456", 1, 2, 3, 456, "Version: 1.23 Build 456"},
        {"1.10.0.7", 1, 10, 0, 7, "Version: 1.100 Build 7"},
        {"0.0.0.0", 0, 0, 0, 0, "Version: 0.00 Build 0"},
        {"", 0, 0, 0, 0, ""},   // no version information
        {"-1", 0, 0, 0, 0, ""}, // the reader's error value
    };
    for (const VersionCase &c : cases)
        EXPECT_EQ(TfrmAbout::VersionLine(c.text, c.major, c.minor, c.release, c.build), QLatin1String(c.line))
            << c.text;
    // In the language of the text table; a line of the wrong shape gives way to the built-in one.
    EXPECT_EQ(TfrmAbout::VersionLine("1.2.3.456", 1, 2, 3, 456, ToGbk(QStringLiteral("版本：%s 构建 %s"))),
              QStringLiteral("版本：1.23 构建 456"));
    // The built-in line needs two %s, one for the number and one for the build; "Version %d" has
    // neither.
    EXPECT_EQ(TfrmAbout::VersionLine("1.2.3.456", 1, 2, 3, 456, "Version %d"),
              QStringLiteral("Version: 1.23 Build 456"));
}

TEST(About, EveryPlaceholderSpellingIsReplaced)
{
    // Three spellings that differ in case only; the entity &copy; must come through untouched.
    const QString statement =
        QStringLiteral("<p>本软件由<CompShortName>提供。</p><p>&copy; <compshortname> <COMPSHORTNAME></p>");
    EXPECT_TRUE(TfrmAbout::StatementIsMarkup(statement));
    EXPECT_EQ(TfrmAbout::StatementText(statement, QStringLiteral("演示经纪"), true),
              QStringLiteral("<p>本软件由演示经纪提供。</p><p>&copy; 演示经纪 演示经纪</p>"));
    // In markup the name is text; in plain text it stands as it is.
    EXPECT_EQ(TfrmAbout::StatementText("<b>x</b> <CompShortName>", "A&B <i>", true), "<b>x</b> A&amp;B &lt;i&gt;");
    // The placeholder looks like a tag but does not make a statement markup. If it did, the name
    // below would come out as "A&amp;B".
    EXPECT_FALSE(TfrmAbout::StatementIsMarkup("Made by <CompShortName>."));
    EXPECT_EQ(TfrmAbout::StatementText("Made by <CompShortName>.", "A&B", false), "Made by A&B.");
}

TEST(About, FillsFromTheDistributionAndLoadsNothingTheStatementNames)
{
    TSoftDistribution dist;
    dist.SoftName = ToGbk(QStringLiteral("维尔莫拉交易终端"));
    dist.CompShortName = ToGbk(QStringLiteral("演示经纪"));
    // One picture from a web address and one from a local file, so both kinds of outside source
    // are asked for.
    dist.SoftStatement = ToGbk(QStringLiteral("<p><font color=red><CompShortName></font> 版权所有<br>"
                                              "<img src=\"http://127.0.0.1:9/logo.png\">"
                                              "<img src=\"file:///etc/hostname\"></p>"));
    TfrmAbout about;
    about.FillAbout(dist);
    about.show();
    about.grab(); // lays the statement out, which asks for its pictures

    EXPECT_EQ(about.lblSoftName->text(), QStringLiteral("维尔莫拉交易终端"));
    EXPECT_EQ(about.lblCompName->text(), QStringLiteral("演示经纪"));
    // The dialog keeps the address, not a copy, so the distribution must outlive it; dist is
    // declared first for that reason.
    EXPECT_EQ(about.Distribution(), &dist);
    int major = 0, minor = 0, release = 0, build = 0;
    // The expected line is computed from the running test program's own version. An empty version
    // would give an empty line, hence the check before the comparison.
    const QString version = GetFileVersionStr(GetAppFileName(), major, minor, release, build);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(about.lblVersion->text(), TfrmAbout::VersionLine(version, major, minor, release, build));
    EXPECT_TRUE(about.lblVersion->text().startsWith("Version: "));
    TSYSResources table;
    table.AddResource("frmAbout", "VersionLine", ToGbk(QStringLiteral("版本: %s 構建 %s")), true);
    // A second fill of the same dialog replaces the line: the table's format now wins over the
    // built-in one.
    about.FillAbout(dist, &table);
    EXPECT_TRUE(about.lblVersion->text().startsWith(QStringLiteral("版本: ")))
        << about.lblVersion->text().toStdString();

    // The plain text drops the font tag, so the replaced name and the words after it stand side by
    // side.
    const QString text = about.txtStatement->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("演示经纪 版权所有"))) << text.toStdString();
    // A lower bound, since a layout may ask for the same picture more than once.
    EXPECT_GE(about.txtStatement->RefusedResources(), 2);
    for (const char *url : {"http://127.0.0.1:9/logo.png", "file:///etc/hostname"})
        EXPECT_FALSE(about.txtStatement->document()->resource(QTextDocument::ImageResource, QUrl(url)).isValid());
    about.btnOK->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
