/*
 * Parses INI text into sections of lines, answers typed reads from them and writes the text back
 * with untouched lines as they were. Each line keeps its raw text beside the parsed key and value;
 * an edit clears the raw text, which tells ToText to rebuild that line. The typed reads and writes
 * go through the same stored byte values, and a read that finds no usable value returns the
 * caller's default. Edits change the lines in memory, and UpdateFile hands the resulting text to
 * the file.
 */
#include "public/inifile.h"

#include "public/savefile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Names compare without regard to ASCII case; GBK bytes compare as they are.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// Strips one matching pair of quotes. SetText trims before calling this, so blanks inside the
// quotes survive; a lone quote character is returned unchanged.
QByteArray unquote(const QByteArray &v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = asciiLower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// A file that cannot be opened leaves the object empty without reporting it, so reads then give
// their defaults.
TIniFile::TIniFile(const QString &FileName) : m_fileName(FileName)
{
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly))
        SetText(file.readAll());
}

// Replaces everything held so far, including edits that were not saved.
void TIniFile::SetText(const QByteArray &text)
{
    m_preamble.clear();
    m_sections.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines[n];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Splitting "a\n" gives "a" and an empty piece. Keeping that piece would add a blank line
        // at each load and save, since ToText ends every line with a break.
        if (n == lines.size() - 1 && raw.isEmpty())
            break; // the text ended with a line break
        // Only the parsing uses the trimmed copy; raw keeps the indentation for writing back.
        const QByteArray t = raw.trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.lastIndexOf(']');
            IniSection s;
            // The last bracket closes the name, so "[a]b]" is named "a]b"; without a closing
            // bracket the rest of the line is the name.
            s.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            s.header = raw;
            m_sections.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        // The first "=" divides the line, so "a=b=c" has key "a" and value "b=c". A comment or a
        // line without "=" is stored as raw text only, and lookups pass over it.
        const qsizetype eq = t.indexOf('=');
        if (!t.startsWith(';') && eq >= 0) {
            line.entry = true;
            line.key = t.left(eq).trimmed();
            line.value = unquote(t.mid(eq + 1).trimmed());
        }
        // Lines before the first section header are kept for writing back, but findSection never
        // looks at them, so their entries cannot be read.
        if (m_sections.empty())
            m_preamble.push_back(std::move(line));
        else
            m_sections.back().lines.push_back(std::move(line));
    }
}

// The first section of that name wins; reads do not go on to a later section with the same name.
const TIniFile::IniSection *TIniFile::findSection(QByteArrayView name) const
{
    for (const IniSection &s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

TIniFile::IniSection *TIniFile::findSection(QByteArrayView name)
{
    return const_cast<IniSection *>(std::as_const(*this).findSection(name));
}

const TIniFile::Line *TIniFile::findEntry(QByteArrayView section, QByteArrayView key) const
{
    const IniSection *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &l : s->lines) {
        if (l.entry && sameName(l.key, key))
            return &l;
    }
    return nullptr;
}

// Accepts an optional sign, then decimal digits or hexadecimal after "$" or "0x". The whole text
// must be a number, and value is left untouched when the result is false.
bool TIniFile::ParseInteger(QByteArrayView text, qint64 &value)
{
    QByteArrayView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t = t.sliced(1);
    }
    int base = 10;
    if (t.startsWith('$')) {
        base = 16;
        t = t.sliced(1);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t = t.sliced(2);
    }
    if (t.isEmpty())
        return false;
    // Hexadecimal fills all 64 bits ($FFFFFFFFFFFFFFFF is -1), as 64-bit hex literals do; its
    // bits are gathered unsigned, so that $8000000000000000 and its negation stay defined.
    if (base == 16) {
        quint64 bits = 0;
        for (char c : t) {
            const int d = hexDigit(c);
            // A bit set in the top four would be shifted out by the next digit. Leading zeros do
            // not count, so only a 17th significant digit is refused.
            if (d < 0 || (bits >> 60) != 0)
                return false;
            bits = (bits << 4) | quint64(d);
        }
        value = qint64(negative ? 0 - bits : bits);
        return true;
    }
    // Accumulated as a negative number so that the smallest 64-bit value fits.
    qint64 acc = 0;
    const qint64 min = std::numeric_limits<qint64>::min();
    for (char c : t) {
        const int d = c >= '0' && c <= '9' ? c - '0' : -1;
        // Tests whether acc * 10 - d would pass the minimum, before computing it. Division rounds
        // toward zero, which makes the limit exact: with acc at -922337203685477580, the digit 8
        // reaches the minimum and is accepted, while 9 is refused.
        if (d < 0 || acc < (min + d) / 10)
            return false;
        acc = acc * 10 - d;
    }
    if (negative) {
        value = acc;
    } else {
        // 9223372036854775808 without a minus sign ends up here; its positive value does not fit
        // in 64 bits, and negating acc would overflow.
        if (acc == min)
            return false;
        value = -acc;
    }
    return true;
}

QByteArray TIniFile::ReadString(QByteArrayView Section, QByteArrayView Ident, const QByteArray &Default) const
{
    const Line *l = findEntry(Section, Ident);
    return l ? l->value : Default;
}

int TIniFile::ReadInteger(QByteArrayView Section, QByteArrayView Ident, int Default) const
{
    const Line *l = findEntry(Section, Ident);
    qint64 v = 0;
    if (!l || !ParseInteger(l->value, v))
        return Default;
    // Hexadecimal is a bit pattern ($FFFFFFFF is -1); decimal must fit.
    const QByteArrayView t = QByteArrayView(l->value).trimmed();
    const bool hex = t.contains('$') || t.contains('x') || t.contains('X');
    // $FFFFFFFF parses as 4294967295 and becomes -1 here, while the same number in decimal fails
    // the range check below and gives Default.
    if (hex && v >= 0 && v <= 0xFFFFFFFFll)
        return int(qint32(quint32(v)));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Default;
    return int(v);
}

qint64 TIniFile::ReadInt64(QByteArrayView Section, QByteArrayView Ident, qint64 Default) const
{
    const Line *l = findEntry(Section, Ident);
    qint64 v = 0;
    if (!l || !ParseInteger(l->value, v))
        return Default;
    return v;
}

// Any nonzero integer is true. Words such as "true" do not parse as integers and give Default.
bool TIniFile::ReadBool(QByteArrayView Section, QByteArrayView Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(QByteArrayView Section, QByteArrayView Ident, double Default) const
{
    const Line *l = findEntry(Section, Ident);
    if (!l)
        return Default;
    bool ok = false;
    // The conversion ignores the system locale and expects a decimal point, so "1,5" gives
    // Default.
    const double v = l->value.trimmed().toDouble(&ok);
    return ok ? v : Default;
}

void TIniFile::WriteString(QByteArrayView Section, QByteArrayView Ident, const QByteArray &Value)
{
    TIniFile::IniSection *s = findSection(Section);
    if (!s) {
        TIniFile::IniSection fresh;
        // The header stays empty, which makes ToText build it from the name.
        fresh.name = Section.toByteArray();
        m_sections.push_back(std::move(fresh));
        s = &m_sections.back();
    }
    // The first entry of the key takes the value. Further entries of the same key (a hand-edited
    // or damaged file) go: left in place they would keep their old value, a password in the
    // clear among them, beside the new one.
    bool written = false;
    // Sections repeating the name are visited too. With k=1 and k=2 in [A] and K=3 in a later [a],
    // writing 9 to k leaves only k=9 in the first section.
    for (IniSection &other : m_sections) {
        if (&other != s && !sameName(other.name, Section))
            continue;
        auto &lines = other.lines;
        for (auto it = lines.begin(); it != lines.end();) {
            // Keeps lines that are not this key, and the first match in s, which takes the value;
            // every other match falls through to the erase.
            if (!it->entry || !sameName(it->key, Ident) || (&other == s && !written)) {
                if (it->entry && sameName(it->key, Ident)) {
                    it->value = Value;
                    // Without this ToText would write the old line again. The rebuilt line keeps
                    // the key's existing spelling but loses the original spacing and quotes.
                    it->raw.clear();
                    written = true;
                }
                ++it;
                continue;
            }
            it = lines.erase(it);
        }
    }
    // Still false when the key was missing or stood only in a later section of the same name,
    // where the loop has just removed it.
    if (written)
        return;
    Line line;
    line.entry = true;
    line.key = Ident.toByteArray();
    line.value = Value;
    // After the last entry, so that blank lines and comments before the next section stay there.
    auto lastEntry = std::find_if(s->lines.rbegin(), s->lines.rend(), [](const Line &l) { return l.entry; });
    // base() of the reverse iterator points just past the entry found; in a section without
    // entries it is the beginning, so the line goes first.
    s->lines.insert(lastEntry.base(), std::move(line));
}

void TIniFile::WriteInteger(QByteArrayView Section, QByteArrayView Ident, qint64 Value)
{
    WriteString(Section, Ident, QByteArray::number(Value));
}

void TIniFile::WriteBool(QByteArrayView Section, QByteArrayView Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::WriteFloat(QByteArrayView Section, QByteArrayView Ident, double Value)
{
    // Fifteen significant digits keep 0.1 as "0.1"; seventeen would write 0.10000000000000001.
    WriteString(Section, Ident, QByteArray::number(Value, 'g', 15));
}

// Lists names in file order; a repeated name appears once, in its first spelling.
QByteArrayList TIniFile::ReadSections() const
{
    QByteArrayList names;
    for (const IniSection &s : m_sections) {
        bool seen = false;
        for (const QByteArray &n : names)
            seen = seen || sameName(n, s.name);
        if (!seen)
            names.append(s.name);
    }
    return names;
}

QByteArrayList TIniFile::ReadSection(QByteArrayView Section) const
{
    QByteArrayList keys;
    if (const TIniFile::IniSection *s = findSection(Section)) {
        for (const Line &l : s->lines) {
            if (l.entry)
                keys.append(l.key);
        }
    }
    return keys;
}

QByteArrayList TIniFile::ReadSectionValues(QByteArrayView Section) const
{
    QByteArrayList lines;
    if (const TIniFile::IniSection *s = findSection(Section)) {
        for (const Line &l : s->lines) {
            if (l.entry)
                lines.append(l.key + '=' + l.value);
        }
    }
    return lines;
}

bool TIniFile::SectionExists(QByteArrayView Section) const
{
    return findSection(Section) != nullptr;
}

bool TIniFile::ValueExists(QByteArrayView Section, QByteArrayView Ident) const
{
    return findEntry(Section, Ident) != nullptr;
}

// Removes every section of that name together with its comments and blank lines.
void TIniFile::EraseSection(QByteArrayView Section)
{
    m_sections.erase(std::remove_if(m_sections.begin(), m_sections.end(),
                                    [&](const TIniFile::IniSection &s) { return sameName(s.name, Section); }),
                     m_sections.end());
}

void TIniFile::DeleteKey(QByteArrayView Section, QByteArrayView Ident)
{
    if (TIniFile::IniSection *s = findSection(Section)) {
        s->lines.erase(std::remove_if(s->lines.begin(), s->lines.end(),
                                      [&](const Line &l) { return l.entry && sameName(l.key, Ident); }),
                       s->lines.end());
    }
}

// Every line ends in CR LF, whatever the line breaks of the text that was read.
QByteArray TIniFile::ToText() const
{
    QByteArray out;
    auto put = [&out](const Line &l) {
        // A parsed entry contains at least "=", so an empty raw marks an entry that was added or
        // changed; blank lines are not entries and stay blank.
        out += (l.entry && l.raw.isEmpty()) ? l.key + '=' + l.value : l.raw;
        out += "\r\n";
    };
    for (const Line &l : m_preamble)
        put(l);
    for (const IniSection &s : m_sections) {
        out += s.header.isEmpty() ? '[' + s.name + ']' : s.header;
        out += "\r\n";
        for (const Line &l : s.lines)
            put(l);
    }
    return out;
}

bool TIniFile::UpdateFile(QString *Error) const
{
    return SaveFileContents(m_fileName, ToText(), Error);
}
