#pragma once

#include <QByteArray>

#include "terminal/charts/data/indicators.h"

// Why a parameter value is refused, as templates of the text table (GBK; "%s" placeholders:
// the parameter, then its bounds). An empty template stands for the built-in Chinese text.
struct TParamRefusalTexts
{
    static constexpr const char *BetweenText = "参数 %s 的值须为 %s 到 %s 之间的整数。";
    static constexpr const char *AtLeastText = "参数 %s 的值须为不小于 %s 的整数。";
    static constexpr const char *AtMostText = "参数 %s 的值须为不大于 %s 的整数。";
    static constexpr const char *WholeText = "参数 %s 的值须为整数。";
    QByteArray Between, AtLeast, AtMost, Whole;
};

// The editing logic of the indicator configuration dialog over its own copy of the definitions:
// which definition is shown, what an edit of a parameter, title or group changes, adding and
// deleting. The dialog shows what this model holds; nothing reaches the caller's definitions
// until the dialog's OK assigns the copy back.
class TIndicatorsCfgModel final
{
public:
    explicit TIndicatorsCfgModel(const TIndicators &indicators) : m_copy(indicators) {}

    const TIndicators &Indicators() const { return m_copy; }
    // The definition shown in the details, nullptr when none.
    const TIndicator *Current() const { return m_current; }

    // Shows the definition of that name (compared without regard to case); an unknown name
    // leaves the details empty. Returns the definition shown.
    const TIndicator *Show(const QByteArray &name);
    // The details' caption: "%s - %s" of name and title; empty without a definition.
    QByteArray Caption() const;

    // A parameter value typed into the details. The value goes verbatim into the program line
    // "name:=INPUT(low,high,default,value);", whose four values the engine reads as whole
    // numbers: anything else (a word, a decimal, "12);X:=1") is refused, and so is a number
    // outside the parameter's own range (its low and high values, where they are numbers).
    // A refused value leaves the old one, and *refusal tells the user why, naming the
    // parameter. The parameter is found by name in the shown definition. True when taken.
    bool SetParamValue(const QByteArray &paramName, const QByteArray &text, QString *refusal = nullptr);
    // The same for the shown definition's parameter at index (its row in the details), which
    // does not depend on the title the row shows.
    bool SetParamValueAt(int index, const QByteArray &text, QString *refusal = nullptr);
    // Title and group of definition `row` (0-based).
    void SetTitle(int row, const QByteArray &title);
    void SetGroup(int row, const QByteArray &group);
    // Reads the full text of definition `row` back from the text editor and shows it again.
    void SetText(int row, const QByteArray &text);
    // Appends a definition of that name with an empty text.
    TIndicator &Add(const QByteArray &name);
    // Deletes definition `row`; the details empty when it was the shown one.
    void Delete(int row);

    // The texts of a refusal (the built-in ones until they are set).
    void SetRefusalTexts(const TParamRefusalTexts &texts) { m_refusalTexts = texts; }

    // Whether text is a whole number the parameter lines accept (32 bits, optional sign).
    static bool IsWholeNumber(const QByteArray &text);

private:
    bool CheckParamValue(const TIndPara &para, const QByteArray &value, QString *refusal) const;

    TIndicators m_copy;
    TIndicator *m_current = nullptr;
    TParamRefusalTexts m_refusalTexts;
};
