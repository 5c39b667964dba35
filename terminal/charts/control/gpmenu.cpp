// The popup menu of the chart control, its indicator menus and the template command.

#include "terminal/charts/control/gp.h"

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "public/log.h"
#include "terminal/charts/control/chartdialogs.h"
#include "terminal/charts/control/chartmenustyle.h"
#include "terminal/charts/control/charttemplate.h"
#include "terminal/charts/control/filesavetext.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"
#include "terminal/core/config/sysresources.h"

#include <QDir>
#include <QMenu>

namespace {

// Tags 1 to 21 are the one-based positions in EntryCaptions, separators included, so a caption
// added or moved there shifts the values needed here. Indicator entries use 8000 plus their index
// in the indicator list.
enum MenuTag {
    TagRemoveIndicator = 1,
    TagRemoveDrawings = 2,
    TagIndent = 4,
    TagZoomIn = 6,
    TagZoomOut = 7,
    TagCandles = 9,
    TagBars = 10,
    TagTools = 12,
    TagCommon = 14,
    TagSaveTemplate = 21,
    TagIndicatorBase = 8000,
};

constexpr CanvasColor ToolColour = 0xC0C0C0;

// The popup entries in order, by tag; an empty caption is a separator.
constexpr const char *EntryCaptions[] = {
    "删除指标",   "删除画线",     "",         "缩进", "",         "放大",     "缩小",       "",
    "蜡烛图",     "美国线",       "",         "画线", "",         "常用指标", "趋向类指标", "反趋向类指标",
    "能量类指标", "压力支撑指标", "其他指标", "",     "保存模板",
};

// Kind is handed to StartDrawing and ends up in the stored object. Its tag, 100 plus the kind, has
// to stay below TagIndicatorBase, or the click would be taken for an indicator.
struct ToolEntry
{
    const char *Caption;
    int Kind;
};
constexpr ToolEntry ToolEntries[] = {
    {"趋势线", 2}, {"阻速线", 19}, {"江恩角度线", 20}, {"黄金分割线", 10}, {"文字", 24},
};
constexpr int ToolTagBase = 100; // tag of a tool entry: 100 + its kind

// The design caption of a group menu: definitions are sorted into the groups by it, whatever
// language the menu shows.
QString GroupName(size_t group)
{
    // Group 0 is the entry with tag 14 and group 1 the one with tag 15, in the same order in which
    // CreatePopup fills m_groupMenus.
    return QString::fromUtf8(EntryCaptions[TagCommon - 1 + group]);
}

// A null action gives 0, which no entry uses because tags start at 1.
int TagOf(const QAction *a)
{
    return a ? a->data().toInt() : 0;
}

} // namespace

// Every entry goes into m_menuItems, where TranslatePopup and MenuPopup find it again by its tag.
// Separators are listed too and have to be skipped there.
QAction *TGP::AddMenuEntry(QMenu *menu, int tag, const QString &caption)
{
    QAction *a = caption.isEmpty() ? menu->addSeparator() : menu->addAction(caption);
    a->setData(tag);
    m_menuItems.append(a);
    connect(a, &QAction::triggered, this, [this, a] { MenuItemClick(a); });
    return a;
}

// Builds the fixed entries once, counting tags along with the captions. The tool and group
// captions become submenus; the group menus stay empty until SetIndicators fills them.
void TGP::CreatePopup()
{
    auto *style = new ChartMenuStyle;
    // QWidget::setStyle does not take ownership, so the control is made the parent of the one
    // style that the popup and its submenus share.
    style->setParent(this);
    m_popup = new QMenu(this);
    m_popup->setStyle(style);
    int tag = 0;
    int group = 0;
    for (const char *caption : EntryCaptions) {
        ++tag;
        const QString text = QString::fromUtf8(caption);
        if (tag == TagTools || (tag >= TagCommon && tag < TagCommon + 6)) {
            QMenu *sub = m_popup->addMenu(text);
            sub->setStyle(style);
            sub->menuAction()->setData(tag);
            // A submenu's own action is listed as well, so that its caption can be translated like
            // the others.
            m_menuItems.append(sub->menuAction());
            if (tag == TagTools) {
                for (const ToolEntry &tool : ToolEntries)
                    AddMenuEntry(sub, ToolTagBase + tool.Kind, QString::fromUtf8(tool.Caption));
            } else {
                m_groupMenus[size_t(group++)] = sub;
            }
            continue;
        }
        QAction *a = AddMenuEntry(m_popup, tag, text);
        if (tag == TagCandles || tag == TagBars)
            a->setCheckable(true);
    }
    connect(m_popup, &QMenu::aboutToShow, this, &TGP::MenuPopup);
}

// Works once, and only after CreatePopup has made the group menus; later calls are ignored. The
// list is read again on each indicator click by the index held in the tag, so it must stay alive
// and keep its order.
void TGP::SetIndicators(TIndicators *indicators)
{
    if (m_indicators || !indicators)
        return;
    m_indicators = indicators;
    auto addEntry = [this](QMenu *menu, int index) {
        const TIndicator *ind = m_indicators->Items(index);
        // A name like W&R is shown as written, not as a key mnemonic.
        QString caption = FromGbk(ind->SName + " " + ind->STitle);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        AddMenuEntry(menu, TagIndicatorBase + index, caption);
    };
    // The common group repeats definitions named in the tab strip, except for the first tab; names
    // not in the list are skipped. The same definitions also appear in their own groups below.
    for (qsizetype i = 1; i < m_tabNames.size(); ++i) {
        const int index = m_indicators->IndexOf(m_tabNames[i]);
        if (index >= 0)
            addEntry(m_groupMenus[0], index);
    }
    // A definition of no known group joins the menu of the one before it; before any known
    // group there is none, and it goes with the other indicators.
    QMenu *previous = m_groupMenus[5];
    for (int i = 0; i < m_indicators->Count(); ++i) {
        const QString group = FromGbk(m_indicators->Items(i)->GroupName);
        for (size_t g = 1; g < m_groupMenus.size(); ++g) {
            if (group.compare(GroupName(g), Qt::CaseInsensitive) == 0) {
                previous = m_groupMenus[g];
                break;
            }
        }
        addEntry(previous, i);
    }
}

QByteArray TGP::PopupKey(int tag)
{
    return "Popup(" + QByteArray::number(tag) + ')';
}

void TGP::TranslatePopup(TSYSResources &resources)
{
    // Looking up always starts from the design caption, not the text now shown, so the language
    // can be changed repeatedly. Indicator tags have no design caption and give an empty string.
    auto designText = [](int tag) -> QString {
        if (tag >= 1 && tag <= int(std::size(EntryCaptions)))
            return QString::fromUtf8(EntryCaptions[tag - 1]);
        for (const ToolEntry &tool : ToolEntries) {
            if (tag == ToolTagBase + tool.Kind)
                return QString::fromUtf8(tool.Caption);
        }
        return {};
    };
    for (QAction *a : std::as_const(m_menuItems)) {
        const int tag = TagOf(a);
        const QString design = designText(tag);
        if (a->isSeparator() || tag >= TagIndicatorBase || design.isEmpty())
            continue;
        const QByteArray text = resources.GetResource("TGP", PopupKey(tag), ToGbk(design));
        // An empty result keeps the caption the entry already has.
        if (!text.isEmpty())
            a->setText(FromGbk(text));
    }
}

void TGP::SetTexts(const TChartTexts &texts)
{
    // A period name set from the period follows the language; any other title text stays.
    const size_t period = size_t(ZhouQi());
    // This has to be compared with the old names before m_texts is replaced, since afterwards the
    // old period name is gone. The range check covers a period that has no name.
    const bool named = period < m_texts.PeriodName.size() && m_week == ToGbk(m_texts.PeriodName[period]);
    m_texts = texts;
    if (named)
        m_week = ToGbk(m_texts.PeriodName[period]);
    for (TGS *gs : AllEngines())
        gs->SetCompileTexts(m_texts.Compile);
    DrawChart();
}

// Qt flips a checkable entry on each click, so both ticks are set again from the price pane's
// style before the menu shows. A style other than these two leaves both off.
void TGP::MenuPopup()
{
    if (!m_activeEngine)
        return;
    const TKStyple style = MainEngine().Display().KStyle;
    for (QAction *a : std::as_const(m_menuItems)) {
        if (a->isCheckable())
            a->setChecked((TagOf(a) == TagCandles && style == ksBar) || (TagOf(a) == TagBars && style == ksAmericia));
    }
}

// Zoom and bar style work without an active pane. The remaining tags are told apart by range: 124
// starts tool kind 24, and 8005 adds the definition at index 5.
void TGP::MenuItemClick(QAction *item)
{
    const int tag = TagOf(item);
    switch (tag) {
    case TagZoomIn: ZoomIn(); return;
    case TagZoomOut: ZoomOut(); return;
    case TagCandles:
    case TagBars:
        // The price pane only: the property and the other engines keep their style.
        MainEngine().Display().KStyle = tag == TagCandles ? ksBar : ksAmericia;
        DrawChart();
        return;
    default: break;
    }
    // The rest act on the pane the menu was opened over.
    if (!m_activeEngine)
        return;
    if (tag == TagRemoveIndicator) {
        ShowObjectList();
    } else if (tag == TagRemoveDrawings) {
        DeleteDrawings();
    } else if (tag == TagSaveTemplate) {
        SaveTemplate();
    } else if (tag > ToolTagBase && tag < TagIndicatorBase) {
        StartDrawing(tag - ToolTagBase, ToolColour);
    } else if (tag >= TagIndicatorBase && m_indicators) {
        if (const TIndicator *ind = m_indicators->Items(tag - TagIndicatorBase))
            AddIndicator(ind->SName, true);
    }
}

void TGP::ShowObjectList()
{
    if (!m_dialogs)
        return;
    // The dialog edits a copy, so a cancelled dialog leaves the shown indicators untouched. The
    // new list is set before the panes are rebuilt.
    QList<QByteArray> shown = m_shownIndicators;
    if (m_dialogs->ObjectList(this, m_indicators, shown)) {
        SetShownIndicators(shown);
        RebuildPanes();
    }
}

// Returns false after a failed save, having logged the reason and shown the same text, in an info
// box when no dialogs are set.
bool TGP::SaveTemplate()
{
    QString error;
    if (SaveChartTemplate(m_templateFile, m_shownIndicators, &error))
        return true;
    const QString text = FileSaveFailureText(m_templateFile, error, m_texts.UnknownError);
    Log(QStringLiteral("TGP: chart template not saved: %1").arg(text));
    if (m_dialogs)
        m_dialogs->ShowError(this, text);
    else
        ShowInfoBox(this, m_texts.Boxes.Info, text);
    return false;
}
