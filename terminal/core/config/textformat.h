#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <concepts>

// Texts of the text table, of a language file or of the distribution file come from outside the
// program and are never handed to a printf-style function. This formatter is the one way such a
// text is filled in: it knows "%s" (a text), "%d" (a whole number) and "%%" (a percent sign) and
// nothing else; any other use of "%" or a placeholder that does not match its argument makes the
// text unusable, and the caller's own built-in text is used instead.
//
// Texts are 8-bit GBK bytes. No GBK trail byte equals '%', so the byte-wise scan never splits a
// character.

// One argument: a text for "%s" or a whole number for "%d".
class TextArg final
{
public:
    enum class Kind { Text, Number };

    TextArg(const QByteArray &text) : m_kind(Kind::Text), m_text(text) {}
    // ASCII or GBK bytes as they stand.
    TextArg(const char *text) : m_kind(Kind::Text), m_text(text) {}
    // Text from a widget or the program itself: encoded to GBK.
    TextArg(const QString &text);
    // Any whole number (not bool or char), printed in decimal.
    template <std::integral N>
    requires(!std::same_as<N, bool> && !std::same_as<N, char>) TextArg(N number)
        : m_kind(Kind::Number)
        , m_text(QByteArray::number(number))
    {
    }

    Kind kind() const { return m_kind; }
    // The bytes that replace the placeholder.
    const QByteArray &text() const { return m_text; }

private:
    Kind m_kind;
    QByteArray m_text;
};

using TextArgs = QList<TextArg>;

namespace TextFormat {

// Fills the placeholders of Text with Args in order into Out. False (Out untouched) when Text
// holds a "%" sequence other than "%s", "%d" and "%%" (upper-case letters count the same), or
// when the placeholders do not match Args in number and kind.
bool tryFormat(const QByteArray &text, const TextArgs &args, QByteArray &out);

// Text filled with Args; when it does not fit, Fallback filled with Args; when that does not fit
// either, Fallback as it stands. Fallback is the program's own text for the same message.
QByteArray format(const QByteArray &text, const QByteArray &fallback, const TextArgs &args);

// True when Text fits Args (the check of tryFormat without building the result).
bool fits(const QByteArray &text, const TextArgs &args);

} // namespace TextFormat
