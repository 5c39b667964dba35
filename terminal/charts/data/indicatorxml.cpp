/*
 * Reads and writes the shared list of indicator definitions as an XML document. Reading decodes
 * the bytes to text, walks the elements with nested readers and collects definitions in a local
 * list, which replaces the caller's items only after parsing has ended. Writing builds the whole
 * document in memory before it goes to the file. Each nested reader is called on a start element
 * and must consume everything up to its end tag, or the loops above it lose their place.
 */
#include "terminal/charts/data/indicatorxml.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "public/gbktext.h"
#include "public/log.h"
#include "public/savefile.h"
#include "terminal/charts/data/indicators.h"

namespace {

// The reader compares only kList, kParas and kSeries; the root, definition, parameter and series
// elements are accepted under any name.
const QString kRoot = QStringLiteral("StyleSheets");
const QString kList = QStringLiteral("ChartIndicators");
const QString kIndicator = QStringLiteral("TIndicator");
const QString kPara = QStringLiteral("TIndPara");
const QString kSerie = QStringLiteral("TIndSerie");
const QString kParas = QStringLiteral("Parameters");
const QString kSeries = QStringLiteral("Serieses");

// Hand-edited files do not always keep the letter case of the names.
bool is(QStringView name, QStringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// ---- reading ----

QByteArray readText(QXmlStreamReader &xml)
{
    // Skipping child elements drops stray markup inside a text instead of raising a parse error,
    // and leaves the reader on the end tag, where the calling loop goes on.
    return TIndicatorXml::FromFileText(xml.readElementText(QXmlStreamReader::SkipChildElements));
}

void readPara(QXmlStreamReader &xml, TIndPara &para)
{
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (is(name, u"SName"))
            para.SName = readText(xml);
        else if (is(name, u"STitle"))
            para.STitle = readText(xml);
        else if (is(name, u"VRangeS"))
            para.VRangeS = readText(xml);
        else if (is(name, u"VRangeE"))
            para.VRangeE = readText(xml);
        else if (is(name, u"Value"))
            para.Value = readText(xml);
        else if (is(name, u"VDefault"))
            para.VDefault = readText(xml);
        else if (is(name, u"Remark"))
            para.Remark = readText(xml);
        else
            xml.skipCurrentElement();
    }
}

void readSerie(QXmlStreamReader &xml, TIndSerie &serie)
{
    // An unknown element has to be skipped whole; otherwise the next call would enter its children
    // or stop at its end tag and end the loop early.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (is(name, u"SName"))
            serie.SName = readText(xml);
        else if (is(name, u"STitle"))
            serie.STitle = readText(xml);
        else if (is(name, u"SProgram"))
            serie.SProgram = readText(xml);
        else if (is(name, u"Remark"))
            serie.Remark = readText(xml);
        else
            xml.skipCurrentElement();
    }
}

// Every child element of a list element is one item, whatever its name; the class-name text in
// front of the items is not an item.
template <typename List, typename ReadItem> void readItems(QXmlStreamReader &xml, List &list, ReadItem readItem)
{
    // Add() comes before the reading, so an item cut short by an error stays in the list; Read()
    // then throws away the whole definition.
    while (xml.readNextStartElement())
        readItem(xml, list.Add());
}

void readIndicator(QXmlStreamReader &xml, TIndicator &ind)
{
    // A repeated text element overwrites the earlier value, while a repeated Parameters or
    // Serieses element adds to the items already read.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (is(name, u"GroupName")) {
            ind.GroupName = readText(xml);
        } else if (is(name, u"SName")) {
            ind.SName = readText(xml);
        } else if (is(name, u"STitle")) {
            ind.STitle = readText(xml);
        } else if (is(name, u"MainWin")) {
            const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            if (is(value, u"True"))
                ind.MainWin = true;
            else if (is(value, u"False"))
                ind.MainWin = false;
        } else if (is(name, u"SProgram")) {
            ind.SProgram = readText(xml);
        } else if (is(name, u"Remark")) {
            ind.Remark = readText(xml);
        } else if (is(name, kParas)) {
            readItems(xml, ind.Parameters, readPara);
        } else if (is(name, kSeries)) {
            readItems(xml, ind.Serieses, readSerie);
        } else {
            xml.skipCurrentElement();
        }
    }
}

template <typename List> void dropUnnamed(List &list)
{
    // Going backwards keeps the unvisited indexes valid: with names A, empty, empty, B, deleting
    // index 2 moves only B, and index 1 is still the other empty item. Going forwards would skip
    // it.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (list.Items(i)->SName.isEmpty())
            list.Delete(i);
    }
}

// Valid UTF-8 is taken as it is; anything else is an older file holding GBK bytes.
QString decodeDocument(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the data count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion happens when the result becomes a QString, so hasError() means something only
    // after this line.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return FromGbk(bytes);
}

QString describeError(const QXmlStreamReader &xml)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

// ---- writing ----

void writeText(QXmlStreamWriter &xml, const QString &name, const QByteArray &value)
{
    // Leaving out empty values loses nothing, because a missing element leaves the field of a new
    // record empty on reading.
    if (!value.isEmpty())
        xml.writeTextElement(name, TIndicatorXml::ToFileText(value));
}

void writePara(QXmlStreamWriter &xml, const TIndPara &para)
{
    xml.writeStartElement(kPara);
    writeText(xml, QStringLiteral("SName"), para.SName);
    writeText(xml, QStringLiteral("STitle"), para.STitle);
    writeText(xml, QStringLiteral("VRangeS"), para.VRangeS);
    writeText(xml, QStringLiteral("VRangeE"), para.VRangeE);
    writeText(xml, QStringLiteral("Value"), para.Value);
    writeText(xml, QStringLiteral("VDefault"), para.VDefault);
    writeText(xml, QStringLiteral("Remark"), para.Remark);
    xml.writeEndElement();
}

void writeSerie(QXmlStreamWriter &xml, const TIndSerie &serie)
{
    xml.writeStartElement(kSerie);
    writeText(xml, QStringLiteral("SName"), serie.SName);
    writeText(xml, QStringLiteral("STitle"), serie.STitle);
    writeText(xml, QStringLiteral("SProgram"), serie.SProgram);
    writeText(xml, QStringLiteral("Remark"), serie.Remark);
    xml.writeEndElement();
}

void writeIndicator(QXmlStreamWriter &xml, const TIndicator &ind)
{
    xml.writeStartElement(kIndicator);
    writeText(xml, QStringLiteral("GroupName"), ind.GroupName);
    writeText(xml, QStringLiteral("SName"), ind.SName);
    writeText(xml, QStringLiteral("STitle"), ind.STitle);
    xml.writeTextElement(QStringLiteral("MainWin"), ind.MainWin ? QStringLiteral("True") : QStringLiteral("False"));
    writeText(xml, QStringLiteral("SProgram"), ind.SProgram);
    writeText(xml, QStringLiteral("Remark"), ind.Remark);

    xml.writeStartElement(kParas);
    // The reader passes over this text, since readItems() looks only for child elements.
    xml.writeCharacters(QStringLiteral("(TIndParas)"));
    for (const auto &para : ind.Parameters)
        writePara(xml, *para);
    xml.writeEndElement();

    xml.writeStartElement(kSeries);
    xml.writeCharacters(QStringLiteral("(TIndSeries)"));
    for (const auto &serie : ind.Serieses)
        writeSerie(xml, *serie);
    xml.writeEndElement();

    xml.writeEndElement();
}

} // namespace

QString TIndicatorXml::ToFileText(const QByteArray &gbk)
{
    QString text = FromGbk(gbk);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray TIndicatorXml::FromFileText(const QString &text)
{
    QString crlf = text;
    // Existing CR LF pairs are reduced first, or the second step would turn them into CR CR LF: a
    // CR LF b LF c becomes a LF b LF c, then a CR LF b CR LF c.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ToGbk(crlf);
}

TIndicatorXml::LoadResult TIndicatorXml::Read(const QByteArray &document, TIndicators &list)
{
    LoadResult result;
    // A QString source makes the reader ignore the declared encoding, which older files get wrong.
    QXmlStreamReader xml(decodeDocument(document));
    TIndicators loaded;

    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            // Only the first ChartIndicators element counts; a later one is skipped like any other
            // element.
            if (result.found || !is(xml.name(), kList)) {
                xml.skipCurrentElement();
                continue;
            }
            // Set before the items are read, so an empty or damaged element still replaces the
            // caller's list.
            result.found = true;
            while (xml.readNextStartElement()) {
                TIndicator ind;
                readIndicator(xml, ind);
                if (xml.hasError())
                    break; // cut short: its program or parameters may be incomplete
                loaded.Add(std::move(ind));
            }
        }
    }
    if (xml.hasError()) {
        result.ok = false;
        result.error = describeError(xml);
    }

    if (result.found) {
        for (const auto &ind : loaded) {
            dropUnnamed(ind->Parameters);
            dropUnnamed(ind->Serieses);
        }
        // Clearing frees the old definitions, so pointers to them end here. The items are moved
        // over one by one because assigning the whole list would also overwrite the caller's
        // XmlFileName.
        list.Clear();
        for (const auto &ind : loaded)
            list.Add(std::move(*ind));
    }
    return result;
}

QByteArray TIndicatorXml::Write(const TIndicators &list)
{
    QByteArray body;
    {
        QXmlStreamWriter xml(&body);
        xml.setAutoFormatting(true);
        xml.writeStartElement(kRoot);
        xml.writeStartElement(kList);
        for (const auto &ind : list)
            writeIndicator(xml, *ind);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // The declaration is written by hand: the writer spells the encoding "UTF-8". The writer
    // itself begins the root element on a new line.
    QByteArray document = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // Adds the line break only when the writer has not begun with one, so no blank line follows
    // the declaration.
    if (!body.startsWith('\n'))
        document += '\n';
    return document + body + '\n';
}

bool TIndicatorXml::LoadFile(const QString &fileName, TIndicators &list)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        Log(QStringLiteral("Chart indicators: cannot open %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    // Checked before readAll(), so a huge file is not loaded into memory; exactly 16777216 bytes
    // are still accepted.
    if (file.size() > MaxFileSize) {
        Log(QStringLiteral("Chart indicators: %1 is too large (%2 bytes), not read").arg(fileName).arg(file.size()));
        return false;
    }
    const LoadResult result = Read(file.readAll(), list);
    if (!result.ok) {
        // When no ChartIndicators was found the list still holds its old definitions, so their
        // count is not reported as read.
        Log(QStringLiteral("Chart indicators: %1 is damaged: %2; %3 definitions read")
                .arg(fileName, result.error)
                .arg(result.found ? list.Count() : 0));
    }
    return result.ok;
}

bool TIndicatorXml::SaveFile(const QString &fileName, const TIndicators &list, QString *error)
{
    // The old file is replaced only once every byte of the new one is on the disk.
    QString reason;
    if (!SaveFileContents(fileName, Write(list), &reason)) {
        Log(QStringLiteral("Chart indicators: cannot write %1: %2").arg(fileName, reason));
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
