/*
 * Converts indicator definitions to and from a line-based text form and looks them up by name.
 * ToText() writes key lines, INPUT lines, program and remarks; FromText() sorts trimmed lines back
 * into the same fields by the words they contain, so the two must change together. ToFormulaText()
 * gives a shorter text without group, pane and remarks. The list of definitions also remembers its
 * file name and leaves the XML work to TIndicatorXml.
 */
#include "terminal/charts/data/indicators.h"

#include <QList>

#include "public/tools.h"
#include "terminal/charts/data/asciitext.h"
#include "terminal/charts/data/indicatorxml.h"

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Lines are trimmed of blanks and control characters at both ends, as the fetch functions trim.
QByteArray TrimText(const QByteArray &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    // The bytes are compared as unsigned because GBK bytes from 0x80 up would be negative in a
    // signed char and be trimmed as blanks.
    while (from < to && static_cast<unsigned char>(s[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ')
        --to;
    return s.mid(from, to - from);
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
    // Each fetch takes its part off the front of the text, so the order of calls is the order in
    // the line: N:=INPUT(1,100,5,10); gives low 1, high 100, default 5 and value 10.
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
    // Without the closing break the first remark would join the last program line, and FromText()
    // would no longer see its leading asterisk.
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
    // The loop below appends to program, remarks and parameters, so old content has to go first;
    // series have no line in the text form and end up empty.
    Parameters.Clear();
    Serieses.Clear();
    SProgram.clear();
    Remark.clear();

    QByteArray normalized = text;
    normalized.replace("\r\n", "\n");
    normalized.replace('\r', '\n');
    for (const QByteArray &raw : normalized.split('\n')) {
        // Indentation and blank lines are lost here, so a program does not come back byte for
        // byte.
        const QByteArray line = TrimText(raw);
        if (line.isEmpty())
            continue;
        // The tests run in order and the first match wins; remarks are tested before INPUT so that
        // a remark mentioning INPUT does not become a parameter.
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
    // IndexOf() gives -1 for an unknown name and Items() turns that into nullptr.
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
    // The name is stored before reading, so it stays even when the load fails.
    if (!fileName.isEmpty())
        XmlFileName = fileName;
    if (XmlFileName.isEmpty())
        return true;
    return TIndicatorXml::LoadFile(XmlFileName, *this);
}

bool TIndicators::SaveToXml(const QString &fileName, QString *error) const
{
    const QString target = fileName.isEmpty() ? XmlFileName : fileName;
    if (target.isEmpty())
        return false;
    return TIndicatorXml::SaveFile(target, *this, error);
}
