#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

// A small reader of rich text files (the agreement text "confirm.rtf"), since Qt reads no RTF.
// It understands what such a text needs:
//   - groups "{...}" that keep their character formatting to themselves;
//   - paragraphs (\par), line breaks (\line), tabs (\tab), \plain;
//   - bold (\b, \b0), italic (\i, \i0), underline (\ul, \ul0, \ulnone);
//   - 8-bit text and "\'hh" bytes, decoded as GBK (the code page of the terminal's texts);
//   - "\uN" characters (negative N counts from 65536) and the \ucN fallback characters after
//     them, which are skipped;
//   - escaped "\\", "\{", "\}", "\~" (no-break space), and the typographic symbols;
//   - destinations that hold no text for the reader (font and colour tables, style sheet,
//     document information, pictures, objects, headers and footers, field instructions, and
//     every group marked "\*"), which are skipped.
// Everything else is ignored. A damaged file (missing closing braces, a cut-off control word,
// too deep a nesting) gives what could be read; a file that is not rich text at all is shown as
// plain GBK text.
struct TRtfRun
{
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const TRtfRun &) const = default;
};

struct TRtfParagraph
{
    QList<TRtfRun> Runs;
    QString PlainText() const;
};

struct TRtfText
{
    QList<TRtfParagraph> Paragraphs;
    // False when the file ended before its last group closed, or nested too deep.
    bool Complete = true;

    // The paragraphs joined by "\n".
    QString PlainText() const;
};

class TRtfReader final
{
public:
    // Groups nested deeper than this are skipped (and the text counts as damaged).
    static constexpr int MaxDepth = 200;

    static TRtfText Parse(const QByteArray &data);
    // At most this many characters are shown (paragraph ends counted), and at most this many
    // format changes in one paragraph (the rest of it keeps the format of the last).
    static constexpr qsizetype MaxShownChars = 400000;
    static constexpr int MaxRunsPerParagraph = 1000;

    // Replaces the document's contents by the text, in one edit block; a text beyond
    // MaxShownChars is cut and ends with a paragraph "[...]".
    static void ToDocument(const TRtfText &text, QTextDocument &document);
    // Reads the file into the document; False (document untouched) when it cannot be read.
    static bool LoadFile(const QString &fileName, QTextDocument &document);
};
