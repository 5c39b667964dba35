// The history request record and the bar area of a reply.
#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "terminal/charts/data/historyreply.h"
#include "terminal/charts/data/historyrequest.h"
#include "tests/terminal/charts/data/historybytes.h"

namespace {

using namespace historybytes;

TEST(HistoryRequest, MessageGoldenVector)
{
    THistoryRequestRec rq;
    rq.FeedSymbol = "EURUSD";
    rq.Period = 30;
    rq.Digits = 5;
    rq.TimeZone = -5;

    QByteArray expected(152, '\0');
    expected[0] = 0x64; // command 100
    const char symbol[] = "EURUSD";
    for (int i = 0; i < 6; ++i)
        expected[4 + 68 + i] = symbol[i];
    expected[4 + 80] = 0x1E; // period 30
    expected[4 + 84] = 0x05; // 5 digits
    for (int i = 0; i < 4; ++i)
        expected[4 + 88 + i] = static_cast<char>(i == 0 ? 0xFB : 0xFF); // time zone -5

    const QByteArray message = rq.RequestMessage();
    EXPECT_EQ(message.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(rq.Encode(), expected.mid(4));
}

TEST(HistoryRequest, SymbolFieldKeepsItsTerminatingZero)
{
    THistoryRequestRec rq;
    rq.FeedSymbol = "ABCDEFGHIJK"; // 11 characters: the longest that fits
    EXPECT_TRUE(rq.SymbolFits());
    QByteArray rec = rq.Encode();
    EXPECT_EQ(rec.mid(68, 12), QByteArray("ABCDEFGHIJK\0", 12));

    rq.FeedSymbol = "ABCDEFGHIJKL";
    EXPECT_FALSE(rq.SymbolFits());
    rec = rq.Encode();
    EXPECT_EQ(rec.mid(68, 12), QByteArray("ABCDEFGHIJK\0", 12)) << "never runs into the period";
    EXPECT_EQ(rec.mid(80, 4), QByteArray(4, '\0'));

    rq.FeedSymbol = QByteArray("EUR\0USD", 7);
    EXPECT_FALSE(rq.SymbolFits());
}

TEST(HistoryRequest, HeaderIsReadWithinItsFields)
{
    QByteArray header = replyHeader("xauusd", 1440);
    std::optional<THistoryRequestRec> rec = THistoryRequestRec::Decode(header.constData(), header.size());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->FeedSymbol, "xauusd");
    EXPECT_EQ(rec->Period, 1440);

    // Twelve symbol bytes without a zero: the symbol stops at the period field.
    for (int i = 0; i < 12; ++i)
        header[68 + i] = 'A';
    rec = THistoryRequestRec::Decode(header.constData(), header.size());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->FeedSymbol, QByteArray(12, 'A'));
    EXPECT_EQ(rec->Period, 1440);

    EXPECT_FALSE(THistoryRequestRec::Decode(header.constData(), 147));
    EXPECT_FALSE(THistoryRequestRec::Decode(nullptr, 148));
}

TEST(HistoryReply, MatchesSymbolWithoutCaseAndPeriodExactly)
{
    THistoryRequestRec rq;
    rq.FeedSymbol = "XAUUSD";
    rq.Period = 60;
    THistoryRequestRec header = rq;
    header.FeedSymbol = "xauUSD";
    header.Digits = 9; // not compared
    EXPECT_TRUE(THistoryReply::Matches(header, rq));
    header.Period = 240;
    EXPECT_FALSE(THistoryReply::Matches(header, rq));
    header.Period = 60;
    header.FeedSymbol = "XAGUSD";
    EXPECT_FALSE(THistoryReply::Matches(header, rq));
    header.FeedSymbol = "XAUUSD1";
    EXPECT_FALSE(THistoryReply::Matches(header, rq));
}

TEST(HistoryReply, BarFieldsAreReadInTheirWireOrder)
{
    // open 1.1010, low 1.0990, high 1.1050, close 1.1020, volume 321
    QByteArray reply = replyHeader("EURUSD", 30);
    reply += bar(1717754400, 1.1010, 1.0990, 1.1050, 1.1020, 321);
    // Check the layout of the test's own bytes against the wire rules once.
    ASSERT_EQ(reply.size(), 148 + 44);
    ASSERT_EQ(std::bit_cast<double>(qFromLittleEndian<quint64>(reply.constData() + 148 + 12)), 1.0990);

    const THistoryReply parsed = THistoryReply::ReadBars(reply.constData(), reply.size(), 0);
    ASSERT_EQ(parsed.Bars.size(), 1u);
    const TChartData &b = parsed.Bars[0];
    EXPECT_EQ(b.Time, 1717754400u);
    EXPECT_EQ(b.Open, 1.1010);
    EXPECT_EQ(b.Low, 1.0990);
    EXPECT_EQ(b.High, 1.1050);
    EXPECT_EQ(b.Close, 1.1020);
    EXPECT_EQ(b.Volume, 321);
    EXPECT_EQ(b.Bid, 0);
    EXPECT_EQ(b.Ask, 0);
}

TEST(HistoryReply, DropsOldAndZeroPricedBarsAndSorts)
{
    const quint32 oldest = 1500000000;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QByteArray reply = replyHeader("EURUSD", 30);
    reply += bar(1700000300, 1.3, 1.2, 1.4, 1.35, 0);  // kept, volume 0 is fine
    reply += bar(1700000100, 1.1, 1.0, 1.2, 1.15, 10); // kept
    reply += bar(oldest - 1, 1.1, 1.0, 1.2, 1.15, 10); // too old
    reply += bar(oldest, 1.1, 1.0, 1.2, 1.15, 10);     // exactly the oldest time: kept
    reply += bar(1700000200, 0, 1.0, 1.2, 1.15, 10);   // open 0
    reply += bar(1700000200, 1.1, 0, 1.2, 1.15, 10);   // low 0
    reply += bar(1700000200, 1.1, 1.0, 0, 1.15, 10);   // high 0
    reply += bar(1700000200, 1.1, 1.0, 1.2, 0, 10);    // close 0
    reply += bar(1700000200, 1.1, nan, 1.2, 1.15, 10); // not a number
    reply += bar(1700000200, 1.1, 1.0, 1.2, 1.15, 20); // kept
    reply += QByteArray(43, '\x01');                   // a partial bar at the end is not a bar

    const THistoryReply parsed = THistoryReply::ReadBars(reply.constData(), reply.size(), oldest);
    std::vector<quint32> times;
    for (const TChartData &b : parsed.Bars)
        times.push_back(b.Time);
    EXPECT_EQ(times, (std::vector<quint32>{oldest, 1700000100, 1700000200, 1700000300}));
    EXPECT_EQ(parsed.Dropped, 6);
    EXPECT_EQ(parsed.Ignored, 0);
}

TEST(HistoryReply, KeepsTheNewest1489BarsInTimeOrder)
{
    // Sent newest first: a reply cut before it is sorted would keep the oldest bars.
    for (const auto &[sent, kept, ignored] :
         {std::tuple{1489, 1489, 0}, std::tuple{1490, 1489, 1}, std::tuple{3000, 1489, 1511}, std::tuple{0, 0, 0}}) {
        SCOPED_TRACE(sent);
        QByteArray reply = replyHeader("EURUSD", 1);
        for (int i = sent - 1; i >= 0; --i)
            reply += bar(1700000000 + 60 * i, 1.1, 1.0, 1.2, 1.15, i);
        const THistoryReply parsed = THistoryReply::ReadBars(reply.constData(), reply.size(), 0);
        ASSERT_EQ(static_cast<int>(parsed.Bars.size()), kept);
        EXPECT_EQ(parsed.Ignored, ignored);
        if (kept > 0) {
            EXPECT_EQ(parsed.Bars.back().Volume, sent - 1) << "the newest bar is kept";
            EXPECT_EQ(parsed.Bars.front().Volume, sent - kept) << "the oldest bars are the ones left out";
            EXPECT_TRUE(std::is_sorted(parsed.Bars.begin(), parsed.Bars.end(),
                                       [](const TChartData &a, const TChartData &b) { return a.Time < b.Time; }));
        }
    }
}

TEST(HistoryReply, OldestTimeIsFiveCalendarYearsBackOnTheLocalClock)
{
    const QDateTime local(QDate(2024, 6, 15), QTime(10, 20, 30), Qt::LocalTime);
    EXPECT_EQ(THistoryReply::OldestTime(local),
              static_cast<quint32>(QDateTime(QDate(2019, 6, 15), QTime(10, 20, 30), Qt::UTC).toSecsSinceEpoch()));
    const QDateTime leap(QDate(2024, 2, 29), QTime(23, 0), Qt::LocalTime);
    EXPECT_EQ(THistoryReply::OldestTime(leap),
              static_cast<quint32>(QDateTime(QDate(2019, 2, 28), QTime(23, 0), Qt::UTC).toSecsSinceEpoch()));
}

} // namespace
