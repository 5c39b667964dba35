// The GBK conversion of record text: ASCII bytes as they are, Chinese text by the GBK table.
#include "public/gbktext.h"

#include <gtest/gtest.h>

TEST(GbkText, DecodesAsciiChineseMixedAndCutText)
{
    QByteArray everyAscii;
    QString everyAsciiText;
    for (int c = 0; c < 0x80; ++c) {
        everyAscii.append(char(c));
        everyAsciiText.append(QChar(c));
    }
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray(), QString()},
        {"EURUSD", QStringLiteral("EURUSD")},
        {everyAscii, everyAsciiText},
        {"\xb2\xe2\xca\xd4", QStringLiteral("测试")},           // B2E2 CAD4
        {"P1 \xbb\xc6\xbd\xf0 2", QStringLiteral("P1 黄金 2")}, // BBC6 BDF0
        {"\x81\x40", QStringLiteral("丂")},                     // the first lead byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(FromGbk(c.bytes), c.text);
        EXPECT_EQ(ToGbk(c.text), c.bytes);
    }
}
