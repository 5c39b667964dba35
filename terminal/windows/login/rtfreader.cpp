#include "terminal/windows/login/rtfreader.h"

#include "public/gbktext.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

// A file larger than this is no agreement text; only its beginning is read.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// The settings that belong to one group. An opening brace copies the enclosing state and a closing
// brace drops the copy, so "{\b x}y" shows x bold and y as before without any undo code.
struct GroupState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool skip = false;   // inside a destination that holds no text
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
};

// The match is exact and case-sensitive. apply() decides what a match means, since the position of
// the word in its group counts too.
bool isSkippedDestination(const QByteArray &word)
{
    static const char *const names[] = {
        "fonttbl",      "colortbl",  "stylesheet", "info",     "pict",      "object",
        "header",       "headerl",   "headerr",    "headerf",  "footer",    "footerl",
        "footerr",      "footerf",   "footnote",   "fldinst",  "listtable", "listoverridetable",
        "revtbl",       "rsidtbl",   "generator",  "xmlnstbl", "themedata", "colorschememapping",
        "latentstyles", "datastore", "filetbl",    "pgdsctbl", "bkmkstart", "bkmkend",
        "nonshppict",   "shpinst",   "mmathPr",    "private",  "userprops", "template",
        "operator",     "author",    "title",      "subject",  "keywords",  "comment",
        "doccomm",      "company",
    };
    for (const char *name : names) {
        if (word == name)
            return true;
    }
    return false;
}

class Parser final
{
public:
    // Only a reference to the data is kept, so the byte array must outlive the parser.
    explicit Parser(const QByteArray &data) : m_data(data) {}

    TRtfText run()
    {
        // The base state lies below all groups and is not popped, so state() is valid even for
        // text outside any brace.
        m_stack.push_back(GroupState());
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlWord(); break;
            case '\r':
            case '\n': break; // line ends of the file are not text
            default: textByte(c); break;
            }
        }
        // Groups still open at the end of the data mean that the file was cut off; what was read
        // so far is kept.
        if (m_depth > 0)
            m_text.Complete = false;
        flush();
        // The paragraph after the last \par counts only when it holds something.
        if (!m_current.Runs.isEmpty())
            m_text.Paragraphs.append(m_current);
        return m_text;
    }

private:
    GroupState &state() { return m_stack.back(); }

    void openGroup()
    {
        // The waiting bytes are decoded here, so a brace also separates 8-bit text: bytes before
        // and after it are not joined into one character.
        flush();
        m_pendingSkip = 0;
        ++m_depth;
        GroupState next = state();
        // Too deep a group is still pushed, only marked as skipped, so that its closing brace
        // finds its own entry. Groups inside it copy the mark and are skipped as well.
        if (m_depth > TRtfReader::MaxDepth) {
            next.skip = true;
            m_text.Complete = false;
        }
        m_stack.push_back(next);
        m_groupStart = true;
    }

    void closeGroup()
    {
        // This must come before the pop: flush() takes the format from the top of the stack, and
        // the text just read belongs to the group that ends here.
        flush();
        m_pendingSkip = 0;
        m_groupStart = false;
        if (m_depth == 0)
            return; // a stray closing brace
        --m_depth;
        m_stack.pop_back();
    }

    void controlWord()
    {
        // The flag is taken over and cleared at once, because only the first item after "{" can
        // mark the group as a destination. Line ends in between do not clear it.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        if (m_pos >= m_data.size()) {
            m_text.Complete = false;
            return;
        }
        const char c = m_data[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c, atGroupStart);
            return;
        }
        QByteArray word;
        while (m_pos < m_data.size() && isLetter(m_data[m_pos]) && word.size() < 32)
            word.append(m_data[m_pos++]);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (m_pos < m_data.size() && m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            // Ten digits at most are added up, which a qint64 holds easily; further digits are
            // consumed but ignored. A parameter of 99999999999 gives 9999999999 here and is then
            // limited to 2147483647 in the call of apply().
            if (digits < 10)
                param = param * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        hasParam = digits > 0;
        if (negative)
            param = -param;
        // Just one blank is taken: in "\b  x" the second blank is text.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos; // the delimiting blank belongs to the word
        apply(word, hasParam, int(qBound(qint64(-2147483647), param, qint64(2147483647))), atGroupStart);
    }

    void controlSymbol(char c, bool atGroupStart)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': textByte(c); break;
        case '\'': hexByte(); break;
        case '~': textChar(QChar(0x00A0)); break;
        case '_': textChar(QChar(u'-')); break;
        case '*':
            // Skips the whole group, as in "{\*\name ...}", whatever word follows. Elsewhere than
            // at the start of a group the symbol has no effect.
            if (atGroupStart)
                state().skip = true;
            break;
        case '\r':
        // A backslash before a line end works like \par. With "\r\n" the "\r" makes the paragraph
        // and run() drops the "\n", so there is only one.
        case '\n': paragraph(); break;
        default: break; // \- \| \: and anything unknown carry no text
        }
    }

    void hexByte()
    {
        // Fewer than two characters are left, so the byte is cut off. Moving to the end keeps a
        // lone digit from showing as text.
        if (m_pos + 2 > m_data.size()) {
            m_pos = m_data.size();
            m_text.Complete = false;
            return;
        }
        const int hi = hexValue(m_data[m_pos]);
        const int lo = hexValue(m_data[m_pos + 1]);
        if (hi < 0 || lo < 0)
            return; // not a byte: the characters are read as text again
        m_pos += 2;
        textByte(char((hi << 4) | lo));
    }

    void apply(const QByteArray &word, bool hasParam, int param, bool atGroupStart)
    {
        GroupState &s = state();
        // A format word without a parameter switches on, and so does any parameter but 0: \b and
        // \b1 start bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (isSkippedDestination(word)) {
            // Away from the start of a group these words are ignored and the text after them
            // stays, except for "pict", whose data would otherwise show up as text wherever the
            // word stands.
            if (atGroupStart || word == "pict")
                s.skip = true;
            return;
        }
        if (word == "par" || word == "sect" || word == "page") {
            paragraph();
        } else if (word == "line") {
            textChar(QChar(0x2028)); // a line break inside the paragraph
        } else if (word == "tab") {
            textChar(QChar(u'\t'));
        } else if (word == "b") {
            setFormat(s.bold, on);
        } else if (word == "i") {
            setFormat(s.italic, on);
        } else if (word == "ul") {
            setFormat(s.underline, on);
        } else if (word == "ulnone") {
            setFormat(s.underline, false);
        } else if (word == "plain") {
            // The waiting text was written in the old format, so it becomes a run before the flags
            // are cleared.
            flush();
            s.bold = s.italic = s.underline = false;
        } else if (word == "uc") {
            // The count is part of the group state and returns to its former value when the group
            // closes. It is limited to 8, so a damaged file cannot swallow long stretches of text.
            if (hasParam && param >= 0)
                s.unicodeSkip = qMin(param, 8);
        } else if (word == "u") {
            if (hasParam) {
                int code = param < 0 ? param + 65536 : param;
                if (code < 0 || code > 0xFFFF)
                    code = 0xFFFD;
                textChar(QChar(char16_t(code)));
                m_pendingSkip = s.unicodeSkip;
            }
        } else if (word == "emdash") {
            textChar(QChar(0x2014));
        } else if (word == "endash") {
            textChar(QChar(0x2013));
        } else if (word == "bullet") {
            textChar(QChar(0x2022));
        } else if (word == "lquote") {
            textChar(QChar(0x2018));
        } else if (word == "rquote") {
            textChar(QChar(0x2019));
        } else if (word == "ldblquote") {
            textChar(QChar(0x201C));
        } else if (word == "rdblquote") {
            textChar(QChar(0x201D));
        }
    }

    // The flag is a reference into the top group state. The flush must come before the change, or
    // the waiting text would get the new format; an unchanged flag returns early and does not
    // split the text.
    void setFormat(bool &flag, bool on)
    {
        if (flag == on)
            return;
        flush();
        flag = on;
    }

    // One byte of 8-bit text (GBK); a fallback character of \uN is dropped.
    void textByte(char c)
    {
        m_groupStart = false;
        // Fallback characters are counted before the skip mark is looked at, so the count also
        // runs down inside a skipped group.
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (state().skip)
            return;
        m_bytes.append(c);
    }

    void textChar(QChar c)
    {
        if (state().skip)
            return;
        // Bytes read earlier stand before this character, so they are decoded first to keep the
        // order.
        flushBytes();
        m_pendingText.append(c);
    }

    void paragraph()
    {
        m_pendingSkip = 0;
        if (state().skip)
            return;
        flush();
        // An empty paragraph is stored too, which keeps the blank lines of the text.
        m_text.Paragraphs.append(m_current);
        m_current = TRtfParagraph();
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Bytes are decoded together rather than one by one, because a GBK character may take two
        // of them.
        m_pendingText += FromGbk(m_bytes);
        m_bytes.clear();
    }

    // Ends the current run with the format it was written in.
    void flush()
    {
        flushBytes();
        if (m_pendingText.isEmpty())
            return;
        const GroupState &s = state();
        if (!m_current.Runs.isEmpty()) {
            TRtfRun &last = m_current.Runs.last();
            if (last.Bold == s.bold && last.Italic == s.italic && last.Underline == s.underline) {
                last.Text += m_pendingText;
                m_pendingText.clear();
                return;
            }
        }
        TRtfRun run;
        run.Text = m_pendingText;
        run.Bold = s.bold;
        run.Italic = s.italic;
        run.Underline = s.underline;
        m_current.Runs.append(run);
        m_pendingText.clear();
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    // Equals the size of m_stack less the base state; the two change together in openGroup and
    // closeGroup.
    int m_depth = 0;
    bool m_groupStart = false;
    int m_pendingSkip = 0;
    std::vector<GroupState> m_stack;
    QByteArray m_bytes;    // 8-bit text not yet decoded (a GBK character may come as two \'hh)
    QString m_pendingText; // decoded text not yet in a run
    TRtfParagraph m_current;
    TRtfText m_text;
};

TRtfText plainText(const QByteArray &data)
{
    TRtfText text;
    QString all = FromGbk(data);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = all.split(u'\n');
    for (const QString &line : lines) {
        TRtfParagraph p;
        if (!line.isEmpty())
            p.Runs.append(TRtfRun{line});
        text.Paragraphs.append(p);
    }
    // Blank lines at the end are dropped, those in between stay: "a\r\n\r\nb\r\n" gives the three
    // paragraphs "a", an empty one and "b".
    while (!text.Paragraphs.isEmpty() && text.Paragraphs.last().Runs.isEmpty())
        text.Paragraphs.removeLast();
    return text;
}

} // namespace

QString TRtfParagraph::PlainText() const
{
    QString out;
    for (const TRtfRun &run : Runs)
        out += run.Text;
    return out;
}

QString TRtfText::PlainText() const
{
    QStringList lines;
    for (const TRtfParagraph &p : Paragraphs)
        lines.append(p.PlainText());
    return lines.join(u'\n');
}

TRtfText TRtfReader::Parse(const QByteArray &data)
{
    // Blanks and line ends before the opening brace do not keep a file from being recognized as
    // rich text.
    qsizetype start = 0;
    while (start < data.size()
           && (data[start] == ' ' || data[start] == '\r' || data[start] == '\n' || data[start] == '\t'))
        ++start;
    if (!data.mid(start, 5).startsWith("{\\rtf"))
        return plainText(data);
    Parser parser(data);
    return parser.run();
}

// The whole text goes in as one edit block, so that the document is laid out once rather than
// at every insertion. Laying out one paragraph costs time that grows with the square of its
// format changes, so a paragraph shows at most MaxRunsPerParagraph of them: the rest of its text
// follows in the format of the last one. The whole text shown is capped too; a longer one ends
// with a mark that it was cut.
void TRtfReader::ToDocument(const TRtfText &text, QTextDocument &document)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    qsizetype shown = 0;
    bool cut = false;
    bool first = true;
    for (const TRtfParagraph &p : text.Paragraphs) {
        if (shown >= MaxShownChars) {
            cut = true;
            break;
        }
        // A cleared document already holds one empty block, which the first paragraph fills; a new
        // block there would leave a blank line on top.
        if (!first)
            cursor.insertBlock();
        first = false;
        // The paragraph end counts as one character, so a text of nothing but empty paragraphs
        // reaches the limit too.
        ++shown;
        for (qsizetype r = 0; r < p.Runs.size() && !cut; ++r) {
            const TRtfRun &run = p.Runs[r];
            QString runText = run.Text;
            // At the thousandth run (r = 999) the text of the later ones is added to it, and
            // setting r to the size ends the loop after this pass. Gathering may stop early once
            // MaxShownChars is reached; as shown is at least 1 by then, the text is longer than
            // the room left and counts as cut.
            if (r + 1 == MaxRunsPerParagraph) {
                for (qsizetype rest = r + 1; rest < p.Runs.size() && runText.size() < MaxShownChars; ++rest)
                    runText += p.Runs[rest].Text;
                r = p.Runs.size();
            }
            QTextCharFormat format;
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            format.setFontUnderline(run.Underline);
            // The room left is never negative: shown is below the limit when a paragraph starts,
            // and each part is no longer than the room. With 399990 counted, a run of 25
            // characters shows 10 and sets cut.
            const QString part = runText.left(MaxShownChars - shown);
            cursor.insertText(part, format);
            shown += part.size();
            cut = part.size() < runText.size();
        }
        if (cut)
            break;
    }
    if (cut) {
        cursor.insertBlock();
        // The default format is given explicitly, so that the mark does not take over bold or
        // italic from the text before it.
        cursor.insertText(QStringLiteral("[...]"), QTextCharFormat());
    }
    cursor.endEditBlock();
}

bool TRtfReader::LoadFile(const QString &fileName, QTextDocument &document)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(kMaxFileSize);
    ToDocument(Parse(data), document);
    return true;
}
