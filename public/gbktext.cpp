#include "public/gbktext.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromGbk(const QByteArray &bytes)
{
    // Stateless: a cut-off character at the end becomes a replacement character.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray ToGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}
