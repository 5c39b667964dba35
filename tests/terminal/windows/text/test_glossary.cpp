// The trading terms of the shipped language files, as a trader reads them: the glossary of
// tools/lang/README.md. English: one word for each thing everywhere the Chinese text names it,
// and none of the spellings that once stood beside it. Traditional: Taiwan's words (帳戶, 網路,
// 使用者) and no character of the simplified script.
#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

using Key = std::pair<QByteArray, QByteArray>; // class id, resource id, lower case

// A shipped file as it lies: key to text.
std::map<Key, QString> Shipped(const char *Name)
{
    TSYSResources table;
    QFile f(QStringLiteral(VLM_SOURCE_DIR "/lang/") + QLatin1String(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    table.Clear();
    table.LoadFromStream(&f);
    std::map<Key, QString> out;
    for (int i = 0; i < table.Count(); ++i)
        out[{table.Items(i)->ClassId.toLower(), table.Items(i)->ResID.toLower()}] = FromGbk(table.Items(i)->Resource);
    return out;
}

std::string Where(const Key &K)
{
    return '[' + K.first.toStdString() + "] " + K.second.toStdString();
}

class Glossary : public ::testing::Test
{
protected:
    const std::map<Key, QString> simplified = Shipped("Simplified.lng");
    const std::map<Key, QString> english = Shipped("English.lng");
    const std::map<Key, QString> traditional = Shipped("Traditional.lng");
};

// Where the Chinese text says the term, the English text says the trader's word for it.
TEST_F(Glossary, EnglishSaysEachTradingTermOneWay)
{
    struct Term
    {
        const char *Chinese;
        const char *English;
    };
    const Term terms[] = {
        {"风险率", "Margin Level"},            // equity / used margin x 100
        {"交易量", "Contracts"},               // the units an order moves; to a trader "volume" is lots
        {"合约数", "Contracts"},               //
        {"手数", "Lots"},                      //
        {"黄金分割", "Fibonacci Retracement"}, // the drawing tool of the Fibonacci ratios
        {"费波拉契", "Fibonacci"},             //
        {"止损止盈", "Stop Loss / Take Profit"},
    };
    ASSERT_FALSE(simplified.empty());
    for (const Term &t : terms) {
        const QString chinese = QString::fromUtf8(t.Chinese);
        int met = 0;
        for (const auto &[key, text] : simplified) {
            if (!text.contains(chinese))
                continue;
            ++met;
            const auto it = english.find(key);
            ASSERT_NE(it, english.end()) << Where(key);
            EXPECT_TRUE(it->second.contains(QLatin1String(t.English), Qt::CaseInsensitive))
                << Where(key) << " \"" << text.toStdString() << "\" is \"" << it->second.toStdString() << "\", not "
                << t.English;
        }
        EXPECT_GT(met, 0) << t.Chinese << " is in no text: the glossary row is stale";
    }
    // The page of the close dialog that sets S/L and T/P.
    EXPECT_EQ(english.at({"frmorderselldlgex", "tbsupdate"}), QStringLiteral("Modify"));
}

// Spellings that said the same thing another way, or said something else.
TEST_F(Glossary, EnglishHasNoStraySpelling)
{
    const struct
    {
        const char *Pattern;
        const char *Why;
    } stray[] = {
        {"Risk Rate", "Margin Level"},
        {"\\bVolume\\b(?! indicators)", "Contracts (or Lots)"},
        {"Golden section|\\bFibo\\b", "Fibonacci, spelled out, as tool bar and popup say"},
        {"Close by order", "Modify"},
    };
    for (const auto &s : stray) {
        const QRegularExpression re(QString::fromLatin1(s.Pattern));
        ASSERT_TRUE(re.isValid()) << s.Pattern;
        for (const auto &[key, text] : english)
            EXPECT_FALSE(re.match(text).hasMatch()) << Where(key) << " \"" << text.toStdString() << "\": " << s.Why;
    }
    // One spelling of the order's two limits, whatever the case or the hyphen.
    for (const char *spelling : {"Stop Loss", "Take Profit"}) {
        const QString one = QString::fromLatin1(spelling);
        const QRegularExpression any(QString(one).replace(u' ', QStringLiteral("[ -]?")),
                                     QRegularExpression::CaseInsensitiveOption);
        for (const auto &[key, text] : english) {
            for (auto m = any.globalMatch(text); m.hasNext();)
                EXPECT_EQ(m.next().captured(), one) << Where(key) << " \"" << text.toStdString() << '"';
        }
    }
}

TEST_F(Glossary, TraditionalWritesTaiwansWords)
{
    const struct
    {
        const char *Mainland;
        const char *Taiwan;
    } words[] = {
        {"賬", "帳 (帳戶, 帳號)"}, {"用戶", "使用者"},     {"網絡", "網路"},
        {"服務器", "伺服器"},      {"信息", "資訊, 訊息"}, {"型別", "類型"},
    };
    ASSERT_FALSE(traditional.empty());
    int accounts = 0;
    for (const auto &[key, text] : traditional) {
        for (const auto &w : words)
            EXPECT_FALSE(text.contains(QString::fromUtf8(w.Mainland)))
                << Where(key) << " \"" << text.toStdString() << "\": " << w.Taiwan;
        accounts += text.count(QString::fromUtf8("帳戶"));
    }
    EXPECT_GT(accounts, 5);
}

} // namespace
