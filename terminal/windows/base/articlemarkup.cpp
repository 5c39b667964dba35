#include "terminal/windows/base/articlemarkup.h"

#include "public/textbreaks.h"

#include <QList>
#include <QRegularExpression>

namespace {

enum class TTag {
    Other,
    P,
    Br,
    B,
    I,
    U,
    Strong,
    Em,
    Ul,
    Ol,
    Li,
    Table,
    Tr,
    Td,
    Th,
    Font,
    Script,
    Style,
    Title,
    Img,
    Link
};

struct TTagName
{
    const char16_t *name;
    TTag tag;
};

const TTagName kTags[] = {
    {u"p", TTag::P},         {u"br", TTag::Br},         {u"b", TTag::B},         {u"i", TTag::I},
    {u"u", TTag::U},         {u"strong", TTag::Strong}, {u"em", TTag::Em},       {u"ul", TTag::Ul},
    {u"ol", TTag::Ol},       {u"li", TTag::Li},         {u"table", TTag::Table}, {u"tr", TTag::Tr},
    {u"td", TTag::Td},       {u"th", TTag::Th},         {u"font", TTag::Font},   {u"script", TTag::Script},
    {u"style", TTag::Style}, {u"title", TTag::Title},   {u"img", TTag::Img},     {u"link", TTag::Link}};

TTag TagOf(QStringView Name)
{
    for (const TTagName &t : kTags)
        if (Name.compare(QStringView(t.name), Qt::CaseInsensitive) == 0)
            return t.tag;
    return TTag::Other;
}

QString NameOf(TTag Tag)
{
    for (const TTagName &t : kTags)
        if (t.tag == Tag)
            return QString::fromUtf16(t.name);
    return {};
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiAlnum(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Length of an entity reference ("&amp;", "&#38;", "&#x26;") at the start of Text, 0 for none.
qsizetype EntityLength(QStringView Text)
{
    const qsizetype limit = qMin<qsizetype>(Text.size(), 12);
    for (qsizetype k = 1; k < limit; ++k) {
        const QChar c = Text[k];
        if (c == u';')
            return k > 1 ? k + 1 : 0;
        if (!IsAsciiAlnum(c) && !(k == 1 && c == u'#'))
            return 0;
    }
    return 0;
}

// The colour, size and face of a font tag whose values are plain (a name or #RGB, a size 1 to 7,
// family names), as attributes to write; everything else goes.
QString FontAttributes(QStringView Attributes)
{
    static const QRegularExpression attribute(
        QStringLiteral("\\b(color|size|face)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression color(QStringLiteral("^#?[A-Za-z0-9]{1,20}$"));
    static const QRegularExpression size(QStringLiteral("^[+-]?[1-7]$"));
    static const QRegularExpression face(QStringLiteral("^[\\w ,\\-]{1,64}$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString kept;
    for (QRegularExpressionMatchIterator it = attribute.globalMatch(Attributes.toString()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        QString value = m.captured(2);
        if (value.isEmpty())
            value = m.captured(3);
        if (value.isEmpty())
            value = m.captured(4);
        const QRegularExpression &rule = name == QLatin1String("color") ? color
            : name == QLatin1String("size")                             ? size
                                                                        : face;
        if (rule.match(value).hasMatch())
            kept += u' ' + name + QLatin1String("=\"") + value + u'"';
    }
    return kept;
}

class TReducer
{
public:
    TReducer(QStringView Text, bool KeepFont) : m_text(Text), m_keepFont(KeepFont) { m_out.reserve(Text.size() + 64); }

    TArticleMarkup Run()
    {
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            if (c == u'<')
                i = Tag(i);
            else if (c == u'&') {
                const qsizetype n = EntityLength(m_text.mid(i));
                Visible(n > 0 ? QChar(u'x') : c); // an entity is one character on the screen
                if (n > 0)
                    m_out += m_text.mid(i, n);
                else
                    m_out += QLatin1String("&amp;");
                i += n > 0 ? n : 1;
            } else {
                const bool control = c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
                Visible(control ? QChar(u' ') : c);
                if (c == u'>')
                    m_out += QLatin1String("&gt;");
                else if (control)
                    m_out += u' ';
                else
                    m_out += c;
                ++i;
            }
        }
        CloseDownTo(0);
        return {m_out, m_dropped, false};
    }

private:
    // Counts a character of text about to be written; a run without a break opportunity gets
    // one first when it has grown to MaxUnbrokenRun, and a run without a space goes on in a new
    // paragraph after MaxRunInOneBlock. An empty division ends the paragraph and keeps the
    // open inline elements (bold stays bold).
    void Visible(QChar C)
    {
        switch (m_runs.Before(C)) {
        case TRunBreak::Opportunity: m_out += QChar(ZeroWidthSpace); break;
        case TRunBreak::NewBlock:
            // A view lays out a table whole, so a table holding such a run ends here; the rest of
            // its cells follows as text.
            if (const qsizetype table = Innermost(TTag::Table); table >= 0)
                CloseDownTo(table);
            m_out += QLatin1String("<div></div>");
            break;
        case TRunBreak::None: break;
        }
    }

    // Paragraphs, list items and cells end a run; bold, italic and the like do not.
    void EndsRun(TTag Tag)
    {
        switch (Tag) {
        case TTag::P:
        case TTag::Ul:
        case TTag::Ol:
        case TTag::Li:
        case TTag::Table:
        case TTag::Tr:
        case TTag::Td:
        case TTag::Th: m_runs.Reset(); break;
        default: break;
        }
    }

    // The tag at Open ("<..."); returns where the text goes on.
    qsizetype Tag(qsizetype Open)
    {
        const QStringView rest = m_text.mid(Open);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = m_text.indexOf(u"-->", Open + 4);
            return end < 0 ? m_text.size() : end + 3;
        }
        qsizetype j = Open + 1;
        const bool closing = j < m_text.size() && m_text[j] == u'/';
        if (closing)
            ++j;
        const bool declaration = !closing && j < m_text.size() && (m_text[j] == u'!' || m_text[j] == u'?');
        if (!declaration && (j >= m_text.size() || !IsAsciiLetter(m_text[j]))) {
            Visible(u'<');
            m_out += QLatin1String("&lt;"); // a lone "<" is text
            return Open + 1;
        }
        // Once no ">" follows, none follows any later "<" either: the search is done once.
        const qsizetype gt = m_noCloseFrom >= 0 && Open >= m_noCloseFrom ? -1 : m_text.indexOf(u'>', j);
        if (gt < 0) {
            m_noCloseFrom = Open;
            Visible(u'<');
            m_out += QLatin1String("&lt;");
            return Open + 1;
        }
        if (declaration) // <!DOCTYPE ...>, <?xml ...?>
            return gt + 1;
        qsizetype nameEnd = j;
        while (nameEnd < gt && IsAsciiAlnum(m_text[nameEnd]))
            ++nameEnd;
        const TTag tag = TagOf(m_text.mid(j, nameEnd - j));
        const QStringView attributes = m_text.mid(nameEnd, gt - nameEnd);
        if (attributes.contains(u"url(", Qt::CaseInsensitive))
            ++m_dropped;
        if (closing) {
            Close(tag);
            return gt + 1;
        }
        switch (tag) {
        case TTag::Script:
        case TTag::Style:
        case TTag::Title: {
            if (tag == TTag::Style)
                ++m_dropped;
            // The element's content is no text for the reader: up to its end tag, or the end.
            const QString endTag = QLatin1String("</") + NameOf(tag);
            const qsizetype end = m_text.indexOf(endTag, gt + 1, Qt::CaseInsensitive);
            if (end < 0)
                return m_text.size();
            const qsizetype endGt = m_text.indexOf(u'>', end);
            return endGt < 0 ? m_text.size() : endGt + 1;
        }
        case TTag::Img:
        case TTag::Link: ++m_dropped; return gt + 1;
        case TTag::Other: return gt + 1;
        case TTag::Font:
            if (m_keepFont)
                Open_(tag, attributes);
            return gt + 1;
        default: Open_(tag); return gt + 1;
        }
    }

    qsizetype Innermost(TTag Tag) const
    {
        for (qsizetype k = m_open.size() - 1; k >= 0; --k)
            if (m_open[k] == Tag)
                return k;
        return -1;
    }

    void Open_(TTag Tag, QStringView Attributes = {})
    {
        if (Tag == TTag::Br) {
            m_out += QLatin1String("<br>");
            m_runs.Reset();
            return;
        }
        // End tags that articles leave out: a new row ends the row, a new cell the cell, a new
        // item the item, a new paragraph the paragraph.
        const qsizetype table = Innermost(TTag::Table);
        if (Tag == TTag::Tr && table >= 0) {
            const qsizetype row = Innermost(TTag::Tr);
            if (row > table)
                CloseDownTo(row);
        } else if ((Tag == TTag::Td || Tag == TTag::Th) && table >= 0) {
            const qsizetype cell = qMax(Innermost(TTag::Td), Innermost(TTag::Th));
            if (cell > table)
                CloseDownTo(cell);
        } else if (Tag == TTag::Li) {
            const qsizetype list = qMax(Innermost(TTag::Ul), Innermost(TTag::Ol));
            const qsizetype item = Innermost(TTag::Li);
            if (item > list)
                CloseDownTo(item);
        } else if (Tag == TTag::P && !m_open.isEmpty() && m_open.last() == TTag::P) {
            CloseDownTo(m_open.size() - 1);
        }

        bool fits = m_open.size() < MaxArticleNesting;
        if (Tag == TTag::Table)
            fits = fits && Innermost(TTag::Table) < 0; // a table inside a table is no simple table
        else if (Tag == TTag::Tr)
            fits = fits && Innermost(TTag::Table) >= 0 && !m_open.isEmpty() && m_open.last() == TTag::Table;
        else if (Tag == TTag::Td || Tag == TTag::Th)
            fits = fits && !m_open.isEmpty() && m_open.last() == TTag::Tr;
        if (!fits)
            return; // taken out; its content stays as text
        if (Tag == TTag::Table)
            m_out += QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
        else if (Tag == TTag::Font)
            m_out += QLatin1String("<font") + FontAttributes(Attributes) + u'>';
        else
            m_out += u'<' + NameOf(Tag) + u'>';
        m_open.append(Tag);
        EndsRun(Tag); // only a tag that is written breaks the text
    }

    void Close(TTag Tag)
    {
        if (Tag == TTag::Other || Tag == TTag::Br)
            return;
        const qsizetype at = Innermost(Tag);
        if (at >= 0) {
            CloseDownTo(at);
            EndsRun(Tag);
        }
    }

    // Closes the open elements from the innermost down to (and including) the one at Depth.
    void CloseDownTo(qsizetype Depth)
    {
        while (m_open.size() > Depth) {
            m_out += QLatin1String("</") + NameOf(m_open.takeLast()) + u'>';
        }
    }

    QStringView m_text;
    bool m_keepFont;
    QString m_out;
    QList<TTag> m_open;
    int m_dropped = 0;
    qsizetype m_noCloseFrom = -1;
    TRunBreaker m_runs;
};

} // namespace

TArticleMarkup ReduceArticleMarkup(QStringView Html, bool KeepFontSettings)
{
    QStringView text = Html;
    const bool cut = text.size() > MaxArticleChars;
    if (cut) {
        text = text.left(MaxArticleChars);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    TArticleMarkup article = TReducer(text, KeepFontSettings).Run();
    article.Cut = cut;
    return article;
}
