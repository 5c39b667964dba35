#include "public/gbktext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QString FromGbk(QByteArrayView bytes)
{
    // GBK keeps the bytes below 0x80 as ASCII; ids, symbols and numbers are, and a grid of
    // thousands of rows should not open a converter for each of them.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray ToGbk(QStringView text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool IsGbkText(QStringView text)
{
    // The converter puts "?" in place of a character it cannot write; reading the bytes back
    // shows whether that happened.
    return FromGbk(ToGbk(text)) == text;
}
