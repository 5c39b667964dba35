/*
 * Looks up the chart's interface texts in a text table, with built-in Chinese or English texts as
 * defaults, and translates indicator group names both ways. Texts pass through the table as GBK
 * bytes and come out as QString; Lookup hides that conversion. TChartTexts reads everything once
 * in Fill, and keeps the texts with placeholders as raw GBK so that FillTemplate can fill them at
 * each call.
 */
#include "terminal/charts/control/charttexts.h"

#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/config/textformat.h"

namespace {

// The built-in texts, in the source as UTF-8.
constexpr const char *LiveTitleText = "实时线:  %s  %s  %s";
constexpr const char *LiveShortTitleText = "实时线:  %s ";
constexpr const char *NotAnIntegerDefault = "'%s' is not a valid integer value";

// One lookup: the table's text of (ClassId, ResID), or the built-in text without a table.
class Lookup final
{
public:
    // The table may be null, and is neither owned nor kept beyond the Lookup, which lives only for
    // the length of one function here.
    explicit Lookup(TSYSResources *table) : m_table(table) {}

    QByteArray Gbk(const char *classId, const QByteArray &resId, const char *builtIn) const
    {
        // The built-in text is converted first because the table takes its default in GBK, and the
        // same bytes are the answer when there is no table.
        const QByteArray text = ToGbk(QString::fromUtf8(builtIn));
        return m_table ? m_table->GetResource(classId, resId, text) : text;
    }
    QString Text(const char *classId, const QByteArray &resId, const char *builtIn) const
    {
        return FromGbk(Gbk(classId, resId, builtIn));
    }

private:
    TSYSResources *m_table;
};

// The group menus of the chart popup: design name and popup tag.
struct GroupEntry
{
    const char *Design;
    int Tag;
};
// The design names are what StoredGroupName returns for storing, so changing one would leave
// definitions already stored under the old name unmatched. The tag only forms the table key.
constexpr GroupEntry Groups[] = {
    {"常用指标", 14},   {"趋向类指标", 15},   {"反趋向类指标", 16},
    {"能量类指标", 17}, {"压力支撑指标", 18}, {"其他指标", 19},
};

QByteArray GroupKey(int tag)
{
    // Tag 15 gives "Popup(15)".
    return "Popup(" + QByteArray::number(tag) + ')';
}

} // namespace

QString ShownGroupName(TSYSResources *table, const QByteArray &group)
{
    const Lookup look(table);
    const QString name = FromGbk(group);
    // The stored name is matched against the design names, never against translated ones, so the
    // result follows the table's language.
    for (const GroupEntry &g : Groups) {
        if (name.compare(QString::fromUtf8(g.Design), Qt::CaseInsensitive) == 0)
            return look.Text("TGP", GroupKey(g.Tag), g.Design);
    }
    return name;
}

QByteArray StoredGroupName(TSYSResources *table, const QString &shown)
{
    const Lookup look(table);
    // Both the translated and the design name are accepted. If the table shows "Popup(15)" as
    // "Trend", then "trend" and "趋向类指标" both come back as "趋向类指标" in GBK. The first matching group
    // wins.
    for (const GroupEntry &g : Groups) {
        if (shown.compare(look.Text("TGP", GroupKey(g.Tag), g.Design), Qt::CaseInsensitive) == 0
            || shown.compare(QString::fromUtf8(g.Design), Qt::CaseInsensitive) == 0)
            return ToGbk(QString::fromUtf8(g.Design));
    }
    return ToGbk(shown);
}

TBoxCaptions BoxCaptions(TSYSResources *table)
{
    const Lookup look(table);
    return {look.Text("", "InfoBoxCaption", "信息"), look.Text("", "QuestionBoxCaption", "询问")};
}

QString FillTemplate(const QByteArray &text, const char *builtIn, const QStringList &args)
{
    // Arguments go in by position, one for each placeholder of the built-in text, and the finished
    // bytes are turned from GBK to QString at the end.
    TextArgs filled;
    for (const QString &a : args)
        filled.append(TextArg(a));
    return FromGbk(TextFormat::format(text, ToGbk(QString::fromUtf8(builtIn)), filled));
}

void TChartTexts::Fill(TSYSResources *table)
{
    const Lookup look(table);
    // The index is part of the key, "PeriodName(0)" and so on, so the order of PeriodNames must
    // match the numbering in the table.
    for (size_t i = 0; i < PeriodNames.size(); ++i)
        PeriodName[i] = look.Text("TGP", "PeriodName(" + QByteArray::number(qsizetype(i)) + ')', PeriodNames[i]);
    IndicatorTab = look.Text("TGP", "IndicatorTab", "指标");
    BoardSell = look.Text("TGP", "BoardSell", "卖出:");
    BoardBuy = look.Text("TGP", "BoardBuy", "买入:");
    BoardHigh = look.Text("TGP", "BoardHigh", "最高:");
    BoardLow = look.Text("TGP", "BoardLow", "最低:");
    BoardTime = look.Text("TGP", "BoardTime", "时间:");
    BarOpen = look.Text("TGP", "BarOpen", "开盘:");
    BarHigh = look.Text("TGP", "BarHigh", "最高:");
    BarLow = look.Text("TGP", "BarLow", "最低:");
    BarClose = look.Text("TGP", "BarClose", "收盘:");
    BarDate = look.Text("TGP", "BarDate", "日期:");
    BarTime = look.Text("TGP", "BarTime", "时间:");
    CompileError = look.Text("TGP", "CompileError", "编译错误");
    UnknownError = look.Text("TGP", "UnknownError", "未知错误");
    Boxes = BoxCaptions(table);
    // Kept in GBK with its %s still in place, since NotAnIntegerText passes it to FillTemplate.
    m_notAnInteger = look.Gbk("TGP", "NotAnInteger", NotAnIntegerDefault);
    // The compiler's pieces are std::string in UTF-8, so each is converted back after the lookup.
    const auto piece = [&look](const char *resId, const std::string &builtIn) {
        return look.Text("TGS", resId, builtIn.c_str()).toStdString();
    };
    // A default-constructed TCompileTexts supplies the built-in wording, so it is not repeated
    // here.
    const TCompileTexts builtIn;
    Compile.EmptyProgram = piece("CompileEmptyProgram", builtIn.EmptyProgram);
    Compile.LineBefore = piece("CompileLineBefore", builtIn.LineBefore);
    Compile.LineAfter = piece("CompileLineAfter", builtIn.LineAfter);
    Compile.Brackets = piece("CompileBrackets", builtIn.Brackets);
    Compile.Operators = piece("CompileOperators", builtIn.Operators);
    Compile.FunctionLineBefore = piece("CompileFunctionLineBefore", builtIn.FunctionLineBefore);
    Compile.FunctionLineAfter = piece("CompileFunctionLineAfter", builtIn.FunctionLineAfter);
    Compile.NotSupported = piece("CompileNotSupported", builtIn.NotSupported);
    HistoryWaiting = look.Text("frmStockChart", "HistoryWaiting", "正在读取历史数据...");
    HistoryFailed = look.Text("frmStockChart", "HistoryFailed", "历史数据读取失败");
    LiveLineTab = look.Text("TZKChartXMng", "LiveLineTab", "实时线");
    IndicatorsNotSaved = look.Text("TZKChartXMng", "IndicatorsNotSaved", "指标参数未能保存，修改未生效。");
    m_liveTitle = look.Gbk("TZKLiveChart", "Title", LiveTitleText);
    m_liveShortTitle = look.Gbk("TZKLiveChart", "ShortTitle", LiveShortTitleText);
}

TChartTexts::TChartTexts()
{
    Fill(nullptr);
}

TChartTexts::TChartTexts(TSYSResources &table)
{
    // The table is needed only during construction; no pointer to it is kept.
    Fill(&table);
}

QString TChartTexts::LiveTitle(const QString &showSymbol, const QString &bid, const QString &time) const
{
    // "XAU", "1900.5" and "10:30" give "实时线:  XAU  1900.5  10:30" with the built-in text.
    return FillTemplate(m_liveTitle, LiveTitleText, {showSymbol, bid, time});
}

QString TChartTexts::LiveShortTitle(const QString &showSymbol) const
{
    return FillTemplate(m_liveShortTitle, LiveShortTitleText, {showSymbol});
}

QString TChartTexts::NotAnIntegerText(const QString &size) const
{
    return FillTemplate(m_notAnInteger, NotAnIntegerDefault, {size});
}
