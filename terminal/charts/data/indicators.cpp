#include "terminal/charts/data/indicators.h"

#include <QList>

#include "terminal/charts/data/asciitext.h"
#include "terminal/charts/data/indicatorxml.h"

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Text splitting as the tool functions define it: results and remainders are trimmed of
// blanks and control characters.
QByteArray TrimText(const QByteArray &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && static_cast<unsigned char>(s[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ')
        --to;
    return s.mid(from, to - from);
}

// The text before the first delim; s keeps the text after it. Without delim: all of s, s empties.
// When the text before delim is empty, the text after it is returned and s empties.
QByteArray FetchToStr(QByteArray &s, const QByteArray &delim)
{
    const qsizetype at = s.indexOf(delim);
    if (at < 0) {
        const QByteArray all = TrimText(s);
        s.clear();
        return all;
    }
    QByteArray head = TrimText(s.left(at));
    QByteArray tail = TrimText(s.mid(at + delim.size()));
    if (head.isEmpty()) {
        s.clear();
        return tail;
    }
    s = tail;
    return head;
}

QByteArray FetchToChar(QByteArray &s, char c)
{
    const qsizetype at = s.indexOf(c);
    if (at < 0) {
        const QByteArray all = TrimText(s);
        s.clear();
        return all;
    }
    const QByteArray head = TrimText(s.left(at));
    s = TrimText(s.mid(at + 1));
    return head;
}

// s loses everything up to and including startDelim; returns the text before endDelim (empty
// when it is missing) and keeps in s the text after it.
QByteArray FetchBetween(QByteArray &s, const QByteArray &startDelim, const QByteArray &endDelim)
{
    const qsizetype start = s.indexOf(startDelim);
    if (start >= 0)
        s = s.mid(start + startDelim.size());
    const qsizetype end = s.indexOf(endDelim);
    if (end < 0) {
        s = TrimText(s);
        return QByteArray();
    }
    const QByteArray between = TrimText(s.left(end));
    s = TrimText(s.mid(end + endDelim.size()));
    return between;
}

// "KEY:=value;" followed by a line break.
QByteArray keyLine(const char *key, const QByteArray &value)
{
    return QByteArray(key) + ":=" + value + ";" + kCrLf;
}

// A multi-line text as it stands, ending with a line break so that the next part of the text
// form starts on a line of its own.
QByteArray asLines(const QByteArray &text)
{
    if (text.isEmpty() || text.endsWith('\n'))
        return text;
    return text + kCrLf;
}

// The text between ":=" and the next ";", trimmed.
QByteArray valueOf(const QByteArray &line)
{
    QByteArray rest = line;
    return FetchBetween(rest, ":=", ";");
}

// The integer value of a TECHWIN line; anything that is not a number counts as 0.
int intValueOf(const QByteArray &line)
{
    bool ok = false;
    const int value = valueOf(line).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// ---- TIndPara ----

QByteArray TIndPara::ToText() const
{
    return SName + ":=INPUT(" + VRangeS + "," + VRangeE + "," + VDefault + "," + Value + ");";
}

void TIndPara::FromText(const QByteArray &line)
{
    QByteArray rest = line;
    SName = FetchToStr(rest, ":=");
    STitle = SName;
    QByteArray values = FetchBetween(rest, "(", ")");
    VRangeS = FetchToChar(values, ',');
    VRangeE = FetchToChar(values, ',');
    VDefault = FetchToChar(values, ',');
    Value = FetchToChar(values, ',');
}

// ---- TIndParas, TIndSeries ----

TIndPara *TIndParas::FindByName(const QByteArray &name)
{
    return const_cast<TIndPara *>(std::as_const(*this).FindByName(name));
}

const TIndPara *TIndParas::FindByName(const QByteArray &name) const
{
    for (const auto &para : *this) {
        if (SameAsciiText(para->SName, name))
            return para.get();
    }
    return nullptr;
}

void TIndSeries::SetItem(int index, const TIndSerie &item)
{
    if (TIndSerie *target = Items(index))
        *target = item;
}

// ---- TIndicator ----

QByteArray TIndicator::ToText() const
{
    QByteArray text = keyLine("TECHNAME", SName) + keyLine("TECHTITLE", STitle) + keyLine("TECHGROUP", GroupName)
                      + "TECHWIN:=" + QByteArray::number(MainWin ? 0 : 1) + ";" + kCrLf;
    for (const auto &para : Parameters)
        text += para->ToText() + kCrLf;
    return text + asLines(SProgram) + asLines(Remark);
}

QByteArray TIndicator::ToFormulaText() const
{
    QByteArray text = keyLine("TECHNAME", SName) + keyLine("TECHTITLE", STitle);
    for (const auto &para : Parameters)
        text += para->ToText() + kCrLf;
    return text + SProgram;
}

void TIndicator::FromText(const QByteArray &text)
{
    Parameters.Clear();
    Serieses.Clear();
    SProgram.clear();
    Remark.clear();

    QByteArray normalized = text;
    normalized.replace("\r\n", "\n");
    normalized.replace('\r', '\n');
    for (const QByteArray &raw : normalized.split('\n')) {
        const QByteArray line = TrimText(raw);
        if (line.isEmpty())
            continue;
        if (line.contains("TECHGROUP"))
            GroupName = valueOf(line);
        else if (line.contains("TECHNAME"))
            SName = valueOf(line);
        else if (line.contains("TECHTITLE"))
            STitle = valueOf(line);
        else if (line.contains("TECHWIN"))
            MainWin = intValueOf(line) == 0;
        else if (line.startsWith('*'))
            Remark += line + kCrLf;
        else if (!line.contains("INPUT"))
            SProgram += line + kCrLf;
        else
            Parameters.Add().FromText(line);
    }
}

// ---- TIndicators ----

int TIndicators::IndexOf(const QByteArray &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameAsciiText(Items(i)->SName, name))
            return i;
    }
    return -1;
}

TIndicator *TIndicators::FindByName(const QByteArray &name)
{
    return Items(IndexOf(name));
}

const TIndicator *TIndicators::FindByName(const QByteArray &name) const
{
    return Items(IndexOf(name));
}

TIndicator &TIndicators::AddFromText(const QByteArray &name, const QByteArray &text)
{
    TIndicator &ind = Add();
    ind.SName = name;
    ind.FromText(text);
    return ind;
}

bool TIndicators::LoadFromXml(const QString &fileName)
{
    if (!fileName.isEmpty())
        XmlFileName = fileName;
    if (XmlFileName.isEmpty())
        return true;
    return TIndicatorXml::LoadFile(XmlFileName, *this);
}

bool TIndicators::SaveToXml(const QString &fileName) const
{
    const QString target = fileName.isEmpty() ? XmlFileName : fileName;
    if (target.isEmpty())
        return false;
    return TIndicatorXml::SaveFile(target, *this);
}
