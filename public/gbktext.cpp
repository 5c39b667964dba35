#include "public/gbktext.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromGbk(QByteArrayView bytes)
{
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
