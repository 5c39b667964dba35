#include "terminal/core/config/textformat.h"

#include "public/gbktext.h"

TextArg::TextArg(const QString &text) : m_kind(Kind::Text)
{
    m_text = ToGbk(text);
}

namespace TextFormat {

namespace {

// Walks Text once; appends to Out when it is given. False at the first "%" sequence that is not
// allowed or that does not match the next argument, and when arguments are left over.
bool run(const QByteArray &text, const TextArgs &args, QByteArray *out)
{
    qsizetype next = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '%') {
            if (out)
                out->append(c);
            continue;
        }
        if (i + 1 >= n)
            return false; // a lone "%" at the end
        const char spec = text[++i];
        if (spec == '%') {
            if (out)
                out->append('%');
            continue;
        }
        TextArg::Kind wanted;
        if (spec == 's' || spec == 'S')
            wanted = TextArg::Kind::Text;
        else if (spec == 'd' || spec == 'D')
            wanted = TextArg::Kind::Number;
        else
            return false; // widths, indexes, other conversions: not ours to interpret
        if (next >= args.size() || args[next].kind() != wanted)
            return false;
        if (out) {
            out->append(args[next].text());
        }
        ++next;
    }
    return next == args.size();
}

} // namespace

bool tryFormat(const QByteArray &text, const TextArgs &args, QByteArray &out)
{
    QByteArray result;
    result.reserve(text.size() + 16 * args.size());
    if (!run(text, args, &result))
        return false;
    out = result;
    return true;
}

bool fits(const QByteArray &text, const TextArgs &args)
{
    return run(text, args, nullptr);
}

QByteArray format(const QByteArray &text, const QByteArray &fallback, const TextArgs &args)
{
    QByteArray out;
    if (tryFormat(text, args, out))
        return out;
    if (tryFormat(fallback, args, out))
        return out;
    return fallback;
}

} // namespace TextFormat
