// Indicator programs that do not compile: the chart says so in the pane's title line and in the
// log, keeps the pane's frame and axes, and the price pane keeps the indicators that do compile.

#include "tests/terminal/charts/control/chartfixture.h"

#include "public/log.h"
#include "terminal/core/config/sysresources.h"
#include "tests/support/tempdir.h"

namespace {

class CompileErrors : public ChartFixture
{
protected:
    void SetUp() override
    {
        auto gbk = [](const char *utf8) { return ToGbk(QString::fromUtf8(utf8)); };
        list.AddFromText("MA", gbk("TECHWIN:=0;\r\nMA5:MA(CLOSE,5);\r\n"));
        list.AddFromText("BADMAIN", gbk("TECHWIN:=0;\r\nX:FOO(CLOSE+1);\r\n"));
        list.AddFromText("MACD", gbk("TECHWIN:=1;\r\nD:CLOSE-OPEN;\r\n"));
        list.AddFromText("BAD", gbk("TECHWIN:=1;\r\nY:MA(CLOSE,5;\r\n"));
        gp->SetIndicators(&list);
        LoadBars(120);
    }

    TIndicators list;
};

TEST_F(CompileErrors, ThePaneTellsTheCompilersTextAndKeepsItsFrameAndAxes)
{
    vlmtest::ScratchDir dir;
    const QString logFile = dir.file("test.log");
    {
        LogFileRedirect redirect(logFile);
        for (const char *name : {"MA", "BADMAIN", "MACD", "BAD"})
            gp->AddIndicator(name, false);
        gp->RebuildPanes();
    }
    ASSERT_EQ(gp->TechWindows(), 3);
    TGS &bad = gp->PaneEngine(2); // the last pane, which also carries the date axis
    const QString title = QString::fromStdString(bad.Title());
    EXPECT_TRUE(title.startsWith(QStringLiteral("BAD: "))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("括号不配匹"))) << title.toStdString();

    // Drawn with a value range: the frame, the value axis and the date axis are there.
    gp->DrawChart();
    EXPECT_FLOAT_EQ(bad.Layout().ValueMax, 100.0f);
    EXPECT_NEAR(bad.Layout().ValueMin, 0.0f, 0.01f);
    EXPECT_TRUE(bad.Display().ShowBottom);

    // The price pane keeps MA and names the one it left out after the chart's name.
    TGS &main = gp->MainEngine();
    bool maDrawn = false;
    for (const std::string &record : main.Outputs())
        maDrawn = maDrawn || record.rfind("syline=ma5", 0) == 0;
    EXPECT_TRUE(maDrawn);
    const QString mainTitle = QString::fromStdString(main.Title());
    EXPECT_TRUE(mainTitle.contains(QStringLiteral("BADMAIN: "))) << mainTitle.toStdString();
    EXPECT_TRUE(mainTitle.contains(QStringLiteral("尚不支持"))) << mainTitle.toStdString();
    EXPECT_TRUE(QString::fromStdString(gp->PaneEngine(1).Title()).isEmpty()) << "a good pane has no note";

    const QString log = FromGbk(vlmtest::ReadFile(logFile));
    EXPECT_TRUE(log.contains(QStringLiteral("BAD does not compile")) && log.contains(QStringLiteral("括号不配匹")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("BADMAIN does not compile"))) << log.toStdString();

    // Fixed: the note goes with the next build of the panes.
    list.FindByName("BAD")->SProgram = "Y:MA(CLOSE,5);\r\n";
    list.FindByName("BADMAIN")->SProgram = "Z:CLOSE;\r\n";
    gp->RebuildPanes();
    gp->DrawChart();
    EXPECT_TRUE(bad.Title().empty());
    EXPECT_FALSE(QString::fromStdString(main.Title()).contains(QStringLiteral("BADMAIN")));
}

// In the shipped English file both notes explain the failure in English.
TEST_F(CompileErrors, TheNotesSpeakTheTablesLanguage)
{
    TSYSResources english;
    english.FileName = QStringLiteral(VLM_SOURCE_DIR "/lang/English.lng");
    english.LoadFromFile();
    gp->SetTexts(TChartTexts(english));
    for (const char *name : {"MA", "BADMAIN", "MACD", "BAD"})
        gp->AddIndicator(name, false);
    gp->RebuildPanes();
    gp->DrawChart();
    const QString bad = QString::fromStdString(gp->PaneEngine(2).Title());
    EXPECT_TRUE(bad.startsWith(QStringLiteral("BAD: Line ")) && bad.endsWith(QStringLiteral(": brackets do not match")))
        << bad.toStdString();
    const QString mainTitle = QString::fromStdString(gp->MainEngine().Title());
    EXPECT_TRUE(mainTitle.contains(QStringLiteral(": function FOO is not supported!"))) << mainTitle.toStdString();
}

} // namespace
