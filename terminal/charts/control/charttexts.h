#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

#include "terminal/charts/formula/charttypes.h"
#include "terminal/charts/formula/compiletexts.h"

class TSYSResources;

// A template of the text table filled with texts: "%s" placeholders in order. A template that
// does not fit the arguments gives way to the built-in one (UTF-8).
QString FillTemplate(const QByteArray &text, const char *builtIn, const QStringList &args);

// The captions of the chart package's message boxes: the shared entries the terminal's other
// boxes are captioned with ("InfoBoxCaption", "QuestionBoxCaption"), so a box over a chart
// speaks the language of its text. Without a table the built-in Chinese captions.
struct TBoxCaptions
{
    QString Info;
    QString Question;
};
TBoxCaptions BoxCaptions(TSYSResources *table);

// Indicator groups. A definition keeps its group by the design name of the chart popup's group
// menu ("趋向类指标"), whatever the language; the settings show it as the popup does (the popup
// entry's text, "TGP" "Popup(<tag>)") and take a shown name back to its design name. A group of
// no known name is shown and kept as it stands.
QString ShownGroupName(TSYSResources *table, const QByteArray &group);
QByteArray StoredGroupName(TSYSResources *table, const QString &shown);

// The interface texts of the chart package that are not captions of a form: the period names of
// the title line, the labels of the price board, the notes over a chart, the live line's title
// and the chart's messages. They are looked up once, when a chart tab is made, in the text table
// the main window hands to the chart manager, each in the section of the class that shows it
// with the built-in Chinese text as its default. Looking them all up at once also records the
// keys of states a run through the windows never reaches (a failed history, the board).
// Without a table the built-in texts stand.
class TChartTexts final
{
public:
    TChartTexts();
    explicit TChartTexts(TSYSResources &table);

    // Chart control ("TGP").
    std::array<QString, PeriodNames.size()> PeriodName; // by TWeekStyle
    QString IndicatorTab;                               // first entry of the tab strip
    QString BoardSell, BoardBuy, BoardHigh, BoardLow, BoardTime;
    QString BarOpen, BarHigh, BarLow, BarClose, BarDate, BarTime;
    QString CompileError; // an indicator that does not compile and says nothing why
    QString UnknownError; // a failed save (template, definitions) whose system reason says nothing
    TBoxCaptions Boxes;

    // Formula engine ("TGS"): the pieces of the compiler's messages, which the title line shows
    // after an indicator that does not compile.
    TCompileTexts Compile;

    // Chart frame ("frmStockChart").
    QString HistoryWaiting, HistoryFailed;

    // Chart manager ("TZKChartXMng").
    QString LiveLineTab;        // after the display name in the caption of a live line's tab
    QString IndicatorsNotSaved; // first line of the message when "Chart.ind" cannot be written

    // Live line ("TZKLiveChart"): its title with and without a price.
    QString LiveTitle(const QString &showSymbol, const QString &bid, const QString &time) const;
    QString LiveShortTitle(const QString &showSymbol) const;
    // The size message with its argument.
    QString NotAnIntegerText(const QString &size) const;

private:
    void Fill(TSYSResources *table);

    QByteArray m_liveTitle;
    QByteArray m_liveShortTitle;
    QByteArray m_notAnInteger;
};
