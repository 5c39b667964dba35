/*
 * Applies the dialog's edits to a copy of the definitions and remembers which one is shown. Show
 * points m_current into that copy, and Caption and the parameter setters work through it, while
 * title, group, text and deletion go by row. Parameter values must pass CheckParamValue before
 * they are stored; titles and groups are taken as given. m_current owns nothing, so it must be
 * cleared before its definition is removed.
 */
#include "terminal/charts/dialogs/indicatorscfgmodel.h"

#include <limits>

#include "public/gbktext.h"
#include "terminal/charts/control/charttexts.h"

const TIndicator *TIndicatorsCfgModel::Show(const QByteArray &name)
{
    m_current = m_copy.FindByName(name);
    return m_current;
}

QByteArray TIndicatorsCfgModel::Caption() const
{
    if (!m_current)
        return {};
    return m_current->SName + " - " + m_current->STitle;
}

bool TIndicatorsCfgModel::IsWholeNumber(const QByteArray &text)
{
    // Eleven characters are the length of "-2147483648", the longest 32-bit number without leading
    // zeros, and anything that short fits qlonglong.
    if (text.isEmpty() || text.size() > 11)
        return false;
    int i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return false;
    // Digits are checked by hand because toLongLong would also accept surrounding white space.
    // "2147483648" passes this loop and is refused only by the range test below.
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

// Expects value already trimmed, as both setters do. A bound that is not a whole number is
// ignored: with VRangeS "1" and VRangeE empty, "0" is refused with the AtLeast text and "500" is
// taken.
bool TIndicatorsCfgModel::CheckParamValue(const TIndPara &para, const QByteArray &value, QString *refusal) const
{
    const bool hasLow = IsWholeNumber(para.VRangeS.trimmed());
    const bool hasHigh = IsWholeNumber(para.VRangeE.trimmed());
    const qlonglong low = hasLow ? para.VRangeS.trimmed().toLongLong() : 0;
    const qlonglong high = hasHigh ? para.VRangeE.trimmed().toLongLong() : 0;
    bool ok = IsWholeNumber(value);
    if (ok) {
        const qlonglong v = value.toLongLong();
        ok = (!hasLow || v >= low) && (!hasHigh || v <= high);
    }
    if (!ok && refusal) {
        const QString name = FromGbk(para.STitle.isEmpty() ? para.SName : para.STitle);
        const TParamRefusalTexts &t = m_refusalTexts;
        const QString from = QString::number(low);
        const QString to = QString::number(high);
        if (hasLow && hasHigh)
            *refusal = FillTemplate(t.Between, t.BetweenText, {name, from, to});
        else if (hasLow)
            *refusal = FillTemplate(t.AtLeast, t.AtLeastText, {name, from});
        else if (hasHigh)
            *refusal = FillTemplate(t.AtMost, t.AtMostText, {name, to});
        else
            *refusal = FillTemplate(t.Whole, t.WholeText, {name});
    }
    return ok;
}

bool TIndicatorsCfgModel::SetParamValue(const QByteArray &paramName, const QByteArray &text, QString *refusal)
{
    if (!m_current)
        return false;
    TIndPara *para = m_current->Parameters.FindByName(paramName);
    const QByteArray value = text.trimmed();
    if (!para || !CheckParamValue(*para, value, refusal))
        return false;
    para->Value = value;
    return true;
}

bool TIndicatorsCfgModel::SetParamValueAt(int index, const QByteArray &text, QString *refusal)
{
    TIndPara *para = m_current ? m_current->Parameters.Items(index) : nullptr;
    const QByteArray value = text.trimmed();
    // Without a parameter the check is not reached and *refusal stays untouched, which lets the
    // caller tell this case from a refused value.
    if (!para || !CheckParamValue(*para, value, refusal))
        return false;
    para->Value = value;
    return true;
}

void TIndicatorsCfgModel::SetTitle(int row, const QByteArray &title)
{
    if (TIndicator *ind = m_copy.Items(row))
        ind->STitle = title;
}

void TIndicatorsCfgModel::SetGroup(int row, const QByteArray &group)
{
    if (TIndicator *ind = m_copy.Items(row))
        ind->GroupName = group;
}

void TIndicatorsCfgModel::SetText(int row, const QByteArray &text)
{
    if (TIndicator *ind = m_copy.Items(row)) {
        ind->FromText(text);
        // The name is read after FromText because the new text may have changed it.
        Show(ind->SName);
    }
}

TIndicator &TIndicatorsCfgModel::Add(const QByteArray &name)
{
    return m_copy.AddFromText(name, QByteArray());
}

void TIndicatorsCfgModel::Delete(int row)
{
    // Must come before the removal, while the pointers can still be compared and m_current does
    // not yet dangle.
    if (m_copy.Items(row) == m_current)
        m_current = nullptr;
    m_copy.Delete(row);
}
