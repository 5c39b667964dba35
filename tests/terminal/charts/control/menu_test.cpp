/*
 * Exercises the chart's pop-up menu and the template file that stores the shown indicators. The
 * menu tests place the pointer with HitTest, trigger actions directly and then read the control's
 * state, because several entries act only when a pane lies under the pointer. Menu positions,
 * action tags and translation keys are tied together, so moving an entry breaks several tests at
 * once. Other tests render a menu item to pixels, read and write template files byte for byte, and
 * force a write to fail.
 */
#include "chartfixture.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/charts/control/chartdialogs.h"
#include "terminal/charts/control/chartmenustyle.h"
#include "terminal/charts/control/charttemplate.h"
#include "terminal/charts/control/charttexts.h"
#include "terminal/core/config/sysresources.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <csignal>
#include <sys/resource.h>

namespace {

QString Utf(const char *s)
{
    return QString::fromUtf8(s);
}

// Indicator names and template files hold GBK bytes while the literals here are UTF-8, so expected
// bytes have to be converted first.
QByteArray Gbk(const char *s)
{
    return ToGbk(QString::fromUtf8(s));
}

// A file that cannot be opened yields a marker instead of an empty array, because an empty file is
// a valid result of saving an empty template.
QByteArray ReadAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &fileName, const QByteArray &data)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Compares the whole caption. An indicator without a title still has the space after its name, so
// callers look for "MACD " and get null for "MACD".
QAction *Entry(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

using Popup = ChartFixture;

TEST_F(Popup, EntriesInOrderWithTheirPositionsAsTags)
{
    const QList<QAction *> entries = gp->Popup()->actions();
    ASSERT_EQ(entries.size(), 21);
    const char *captions[] = {"删除指标", "删除画线", "",           "缩进",         "",           "放大",
                              "缩小",     "",         "蜡烛图",     "美国线",       "",           "画线",
                              "",         "常用指标", "趋向类指标", "反趋向类指标", "能量类指标", "压力支撑指标",
                              "其他指标", "",         "保存模板"};
    for (int i = 0; i < 21; ++i) {
        // Separators are numbered too, so a tag is the row counted from 1: the zoom-in entry at
        // index 5 has tag 6.
        EXPECT_EQ(entries[i]->data().toInt(), i + 1) << i;
        EXPECT_EQ(entries[i]->isSeparator(), captions[i][0] == 0) << i;
        if (!entries[i]->isSeparator()) {
            EXPECT_EQ(entries[i]->text(), Utf(captions[i])) << i;
        }
    }
    QMenu *tools = entries[11]->menu();
    ASSERT_NE(tools, nullptr);
    QStringList toolCaptions;
    for (QAction *a : tools->actions())
        toolCaptions << a->text();
    EXPECT_EQ(toolCaptions,
              (QStringList{Utf("趋势线"), Utf("阻速线"), Utf("江恩角度线"), Utf("黄金分割线"), Utf("文字")}));
    // The six group menus sit in consecutive rows from index 13, in the same order as the group
    // numbers that GroupMenu takes.
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(gp->GroupMenu(g), entries[13 + g]->menu()) << g;
}

TEST_F(Popup, IndicatorMenusByGroup)
{
    TIndicators defs;
    // An unknown group name follows the definition before it: ODD lands in group 1 after KDJ. ZZ
    // has no definition before it and goes to the last group, 5.
    defs.AddFromText("ZZ", "TECHGROUP:=nowhere;\r\nTECHTITLE:=first;\r\nX:C;\r\n");
    // The Chinese group and title given here are UTF-8 and would not match the GBK names, which is
    // why they are overwritten below.
    defs.AddFromText("KDJ", "TECHGROUP:=趋向类指标;\r\nTECHTITLE:=随机指标;\r\nX:C;\r\n");
    defs.AddFromText("ODD", "TECHGROUP:=somewhere;\r\nTECHTITLE:=after;\r\nX:C;\r\n");
    defs.AddFromText("MACD", "TECHGROUP:=能量类指标;\r\nTECHTITLE:=t;\r\nX:C;\r\n");
    defs.AddFromText("ABC", "TECHGROUP:=能量类指标;\r\nTECHTITLE:=;\r\nX:C;\r\n");
    // Texts of the definitions are GBK.
    defs.Items(1)->GroupName = Gbk("趋向类指标");
    defs.Items(3)->GroupName = Gbk("能量类指标");
    defs.Items(4)->GroupName = Gbk("能量类指标");
    defs.Items(1)->STitle = Gbk("随机指标");
    gp->SetIndicators(&defs);

    // Renders each action as "caption=tag". The tag is 8000 plus the index of the definition, so
    // MACD, at index 3, has 8003 in each menu that lists it.
    auto menu = [&](int g) {
        QStringList out;
        for (QAction *a : gp->GroupMenu(g)->actions())
            out << QStringLiteral("%1=%2").arg(a->text()).arg(a->data().toInt());
        return out;
    };
    // Common indicators in the order of the tab strip.
    EXPECT_EQ(menu(0), (QStringList{Utf("KDJ 随机指标=8001"), Utf("MACD t=8003")}));
    EXPECT_EQ(menu(1), (QStringList{Utf("KDJ 随机指标=8001"), Utf("ODD after=8002")}));
    EXPECT_EQ(menu(3), (QStringList{Utf("MACD t=8003"), Utf("ABC =8004")}));
    EXPECT_EQ(menu(5), (QStringList{Utf("ZZ first=8000")}));
    EXPECT_TRUE(menu(2).isEmpty());

    TIndicators other;
    gp->SetIndicators(&other); // attached once
    EXPECT_EQ(gp->Indicators(), &defs);
}

TEST_F(Popup, TranslatedEntriesKeepTheirActionsAndTheGroupsKeepTheirDefinitions)
{
    TSYSResources table;
    // The number in the key is the entry's tag, so 15 names index 14. Drawing tools use 100 plus
    // their tool kind: 120 is the Gann entry, whose kind is 20, and 102 is the trend line.
    table.AddResource("TGP", "Popup(15)", "Trend", true);
    table.AddResource("TGP", "Popup(10)", "Bars", true);
    table.AddResource("TGP", "Popup(120)", "Gann fan", true);
    gp->TranslatePopup(table);
    const QList<QAction *> entries = gp->Popup()->actions();
    EXPECT_EQ(entries[14]->text(), Utf("Trend"));
    EXPECT_EQ(entries[9]->text(), Utf("Bars"));
    EXPECT_EQ(entries[11]->menu()->actions()[2]->text(), Utf("Gann fan"));
    // What the table lacks it records with the built-in text, and shows that.
    EXPECT_EQ(entries[0]->text(), Utf("删除指标"));
    // The "?" default would come back if TranslatePopup had not stored the built-in text under
    // this key.
    EXPECT_EQ(FromGbk(table.GetResource("TGP", "Popup(1)", "?")), Utf("删除指标"));
    EXPECT_EQ(FromGbk(table.GetResource("TGP", "Popup(102)", "?")), Utf("趋势线"));

    // Definitions still find their group by its built-in name.
    TIndicators defs;
    defs.AddFromText("KDJ", "TECHGROUP:=x;\r\nTECHTITLE:=k;\r\nX:C;\r\n");
    // This is the built-in name of a menu that now reads "Trend". Matching against the visible
    // caption would no longer find the group.
    defs.Items(0)->GroupName = Gbk("趋向类指标");
    gp->SetIndicators(&defs);
    ASSERT_EQ(gp->GroupMenu(1)->actions().size(), 1);
    EXPECT_EQ(gp->GroupMenu(1)->actions()[0]->data().toInt(), 8000);

    // The entries act as before.
    entries[9]->trigger();
    EXPECT_EQ(gp->MainEngine().Display().KStyle, ksAmericia);
}

TEST_F(Popup, EngineBoundEntriesNeedAPaneUnderThePointer)
{
    auto defs = Definitions();
    gp->SetIndicators(defs.get());
    QAction *macd = Entry(gp->GroupMenu(5), Utf("MACD "));
    ASSERT_NE(macd, nullptr);
    QAction *removeDrawings = gp->Popup()->actions()[1];
    QAction *americanBars = gp->Popup()->actions()[9];
    // One drawing to delete, so that the remove entry has a visible effect once it is allowed to
    // act.
    gp->MainEngine().XXLines().push_back(XXLine{});

    gp->HitTest(700, 100); // right axis strip
    ASSERT_EQ(gp->ActiveEngine(), nullptr);
    // Without an active engine, adding an indicator and removing drawings do nothing, while zoom
    // and bar style still work.
    macd->trigger();
    removeDrawings->trigger();
    gp->Popup()->actions()[5]->trigger(); // zoom in acts always
    americanBars->trigger();
    EXPECT_TRUE(gp->ShownIndicators().isEmpty());
    EXPECT_EQ(gp->MainEngine().XXLines().size(), 1u);
    EXPECT_EQ(gp->Scale(), 10);
    EXPECT_EQ(gp->MainEngine().Display().KStyle, ksAmericia);
    EXPECT_EQ(gp->KStyle(), ksBar); // the property and the other engines keep theirs
    EXPECT_EQ(gp->PaneEngine(1).Display().KStyle, ksBar);

    gp->HitTest(100, 250);
    gp->MenuPopup();
    // The American-bars mark is set although the KStyle property is still ksBar, so the marks do
    // not come from that property.
    EXPECT_TRUE(americanBars->isChecked());
    EXPECT_FALSE(gp->Popup()->actions()[8]->isChecked());
    macd->trigger();
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{"MACD"}));
    EXPECT_EQ(gp->TechWindows(), 2);
    removeDrawings->trigger();
    EXPECT_TRUE(gp->MainEngine().XXLines().empty());
    gp->Popup()->actions()[11]->menu()->actions()[2]->trigger(); // Gann angles
    EXPECT_TRUE(gp->Drawing());
    EXPECT_EQ(gp->ToolKind(), 20);
}

TEST_F(Popup, TheTabStripAddsItsNamesTheTitleCellToo)
{
    auto defs = Definitions();
    gp->SetIndicators(defs.get());
    gp->SetShowLeft(false);
    gp->SetShowTab(true);
    gp->HitTest(3, 400);
    ASSERT_EQ(gp->WeiStyle(), TWeiStyle::wsTab);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 400), gp->mapToGlobal(QPointF(3, 400)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the results can be checked without
    // running the event loop.
    QApplication::sendEvent(gp, &press);
    // The title cell behaves like the other cells and adds its own caption as a name. The name is
    // kept in the list, but with no definition behind it no pane is opened.
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{Gbk("指标")}));
    EXPECT_EQ(gp->TechWindows(), 1); // no definition has that name

    const std::vector<int> &w = gp->TabWidths();
    // Cell 0 is the title, so the first six widths add up to the left edge of the MACD cell; the
    // extra 2 pixels put the press inside it.
    const int macdX = w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + 2; // 指标 BOLL DMI KDJ W&R BIAS, then MACD
    QMouseEvent onMacd(QEvent::MouseButtonPress, QPointF(macdX, 400), gp->mapToGlobal(QPointF(macdX, 400)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(gp, &onMacd);
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{Gbk("指标"), "MACD"}));
    EXPECT_EQ(gp->TechWindows(), 2);
}

TEST_F(Popup, AtFourPanesTheAddEntriesAreOffAndSayWhy)
{
    auto defs = Definitions({"MACD", "KDJ", "RSI", "DMI"});
    gp->SetIndicators(defs.get());
    gp->HitTest(100, 250);
    gp->MenuPopup();
    QAction *dmi = Entry(gp->GroupMenu(5), Utf("DMI "));
    QAction *ma = Entry(gp->GroupMenu(1), Utf("MA "));
    ASSERT_NE(dmi, nullptr);
    ASSERT_NE(ma, nullptr);
    // Taken from the text table, so the test compares with the configured message and does not
    // repeat its wording.
    const QString why = TChartTexts().PanesFull;
    ASSERT_FALSE(why.isEmpty());
    EXPECT_TRUE(dmi->isEnabled());
    EXPECT_NE(dmi->toolTip(), why);
    for (const char *name : {"MACD ", "KDJ ", "RSI "}) {
        // Each add changes the panes, so the pointer is placed on one again before the next entry
        // is triggered.
        gp->HitTest(100, 250);
        Entry(gp->GroupMenu(5), Utf(name))->trigger();
    }
    ASSERT_EQ(gp->TechWindows(), TGP::PanesReachableByAdding);
    EXPECT_FALSE(gp->CanAddIndicator());

    gp->HitTest(100, 250);
    // The same QAction pointers are checked after each MenuPopup call, so the entries have to be
    // updated in place; rebuilding the menus would leave these pointers dangling.
    gp->MenuPopup();
    for (QAction *entry : {dmi, ma}) {
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
        EXPECT_EQ(entry->toolTip(), why);
    }
    // Qt menus do not show the tool tips of their actions by default. Without this flag the reason
    // would be set but never seen.
    EXPECT_TRUE(gp->GroupMenu(5)->toolTipsVisible());
    EXPECT_TRUE(gp->Popup()->actions()[5]->isEnabled()); // the other entries stay as they were

    // One pane fewer and the entries work again.
    gp->SetShownIndicators({"MACD", "KDJ"});
    gp->RebuildPanes();
    gp->HitTest(100, 250);
    gp->MenuPopup();
    EXPECT_TRUE(dmi->isEnabled());
    EXPECT_NE(dmi->toolTip(), why);
    dmi->trigger();
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{"MACD", "KDJ", "DMI"}));
}

TEST(ChartMenuStyle, ADisabledEntryReadsAsOne)
{
    ChartMenuStyle style;
    // Draws one menu item on white and returns the grey value of its darkest pixel, from 0 for
    // black to 255 for white. Looking for the darkest pixel makes the check independent of where
    // the font places its strokes.
    auto darkest = [&style](bool enabled) {
        QImage image(160, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionMenuItem item;
        item.rect = image.rect();
        item.text = QStringLiteral("MACD MMMM");
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        item.font = QFont();
        style.drawControl(QStyle::CE_MenuItem, &item, &painter, nullptr);
        // The painter has to finish before the image is read.
        painter.end();
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 20; x < image.width(); ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    EXPECT_LT(darkest(true), 0x30);  // black text
    EXPECT_GE(darkest(false), 0x60); // grey text
}

// --- template -----------------------------------------------------------------------------------

TEST(ChartTemplate, WrittenAsCrLfLinesAndReadBack)
{
    vlmtest::ScratchDir dir;
    const QString file = dir.file("chartind.dat");
    // A missing file gives the default list with only MA, so a reader gets a usable chart without
    // checking for the file first.
    EXPECT_EQ(ReadChartTemplate(file), (QList<QByteArray>{"MA"})); // missing

    ASSERT_TRUE(SaveChartTemplate(file, {"MA", "MACD"}));
    EXPECT_EQ(ReadAll(file), "MA\r\nMACD\r\n");
    EXPECT_EQ(ReadChartTemplate(file), (QList<QByteArray>{"MA", "MACD"}));

    // Saving no names succeeds and leaves an empty file, but reading that gives MA again. An empty
    // list therefore does not survive a round trip.
    ASSERT_TRUE(SaveChartTemplate(file, {}));
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(ReadChartTemplate(file), (QList<QByteArray>{"MA"}));

    const QList<QByteArray> chinese = {Gbk("均线"), Gbk("指标")};
    ASSERT_TRUE(SaveChartTemplate(file, chinese));
    EXPECT_EQ(ReadAll(file), Gbk("均线\r\n指标\r\n"));
    EXPECT_EQ(ReadChartTemplate(file), chinese);

    // The reader takes LF as well as CRLF and does not need a line end after the last name. A
    // blank line in the middle is kept as an empty name, while the final line end adds none.
    const struct
    {
        QByteArray Bytes;
        QList<QByteArray> Names;
    } files[] = {
        {"KDJ\nRSI\n", {"KDJ", "RSI"}},
        {"KDJ\r\nRSI", {"KDJ", "RSI"}},
        {"KDJ\r\n\r\nRSI\r\n", {"KDJ", "", "RSI"}},
    };
    for (const auto &f : files) {
        WriteAll(file, f.Bytes);
        EXPECT_EQ(ReadChartTemplate(file), f.Names) << f.Bytes.constData();
    }
}

// Stands in for the real dialogs so that no window opens: both input dialogs answer false, and
// error texts are collected for the test to inspect.
class RecordingDialogs final : public ChartDialogs
{
public:
    bool AddText(QWidget *, AddTextInput &) override { return false; }
    bool ObjectList(QWidget *, TIndicators *, QList<QByteArray> &) override { return false; }
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }
    QStringList Errors;
};

TEST_F(Popup, SaveTemplateFromTheMenuAndAFailedWrite)
{
    vlmtest::ScratchDir dir;
    const QString file = dir.file("chartind.dat");
    RecordingDialogs dialogs;
    gp->SetDialogs(&dialogs);
    gp->SetTemplateFileName(file);
    // Names are given in lower case here and come out in upper case, both in the file and in the
    // shown list.
    gp->AddIndicator("ma", false);
    gp->AddIndicator("macd", false);
    QAction *save = gp->Popup()->actions()[20];
    gp->HitTest(700, 100); // no pane: nothing is saved
    save->trigger();
    EXPECT_FALSE(QFile::exists(file));
    gp->HitTest(100, 100);
    save->trigger();
    EXPECT_EQ(ReadAll(file), "MA\r\nMACD\r\n");

    // A file size limit makes the write fail, also for a privileged user.
    gp->AddIndicator("kdj", false);
    struct rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old value can be set again afterwards. The new
    // template needs 15 bytes (4 + 6 + 5), well over 4.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a variable and checked later, because the limit covers the whole
    // process and would also hit files written by the test framework.
    const bool saved = gp->SaveTemplate();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    // The earlier ten bytes are still there: a failed save must not truncate or partly overwrite
    // the previous template.
    EXPECT_EQ(ReadAll(file), "MA\r\nMACD\r\n");
    ASSERT_EQ(dialogs.Errors.size(), 1);
    EXPECT_TRUE(dialogs.Errors[0].contains("chartind.dat"));
    // The message has to carry the cause given by the system, not the "unknown error" fallback.
    EXPECT_FALSE(dialogs.Errors[0].contains(QStringLiteral("未知错误")))
        << "the system's reason: " << dialogs.Errors[0].toStdString();
    EXPECT_EQ(gp->ShownIndicators(), (QList<QByteArray>{"MA", "MACD", "KDJ"}));
}

} // namespace
