// The indicator definitions the installation ships ("Chart.ind" beside the program): every
// definition compiles and runs on a long history, the chart's menus and tab names find them,
// and the common oscillators give the values of their textbook definitions.

#include "public/gbktext.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// VLM_SOURCE_DIR has to be a string literal, as the compiler joins it with the path.
QString ShippedFile()
{
    return QStringLiteral(VLM_SOURCE_DIR "/data/Chart.ind");
}

// A long history with every kind of bar: a seeded random walk with gaps up and down, bars whose
// close equals their open, and a flat stretch where the high equals the low.
struct History
{
    // Parallel arrays with one entry per bar, all of the same length; Size() and LoadInto() go by
    // the length of close.
    std::vector<double> date, time, open, high, low, close, vol;

    explicit History(int n)
    {
        // A fixed seed gives the same bars on every run, so a failure at a given bar can be
        // repeated.
        uint64_t seed = 0x2545F4914F6CDD1Dull;
        auto next = [&seed] {
            // Unsigned overflow wraps, which makes this a linear congruential generator modulo
            // 2^64. The top 53 bits divided by 2^53 then give a double from 0 up to but not
            // including 1.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return double(seed >> 11) / double(1ull << 53);
        };
        double last = 100;
        for (int i = 0; i < n; ++i) {
            // The open lies at most 0.4 from the previous close, which makes the gaps, and the
            // close at most 1.0 from the open. A bar takes five draws whichever branches it
            // passes, so changing a special case leaves the random numbers of the later bars as
            // they are.
            const double o = last + (next() - 0.5) * 0.8;
            double c = o + (next() - 0.5) * 2.0;
            if (i % 17 == 0)
                c = o;
            // Measured from the larger and the smaller of open and close, so that low <= open,
            // close <= high holds for each bar.
            double h = std::max(o, c) + next();
            double l = std::min(o, c) - next();
            // Bars 200 to 203 have a range of zero. A formula that divides by high - low without a
            // guard would give a value that is not finite here.
            if (i >= 200 && i < 204) // flat bars: no range at all
                h = l = c = o;
            // 24 hourly bars make a day, and the times run from 0 to 2300. Adding to the number
            // gives real dates only within January: 600 bars end at 20240126, and bar 719 would be
            // the last to fit.
            date.push_back(20240102 + i / 24);
            time.push_back((i % 24) * 100);
            open.push_back(o);
            high.push_back(h);
            low.push_back(l);
            close.push_back(c);
            vol.push_back(100 + std::floor(next() * 900));
            last = c;
        }
    }

    int Size() const { return int(close.size()); }

    // Both callers load the bars before they compile and run.
    void LoadInto(TGS &gs) const
    {
        gs.AddValues("date", date.data(), Size());
        gs.AddValues("time", time.data(), Size());
        gs.AddValues("open", open.data(), Size());
        gs.AddValues("high", high.data(), Size());
        gs.AddValues("low", low.data(), Size());
        gs.AddValues("close", close.data(), Size());
        gs.AddValues("vol", vol.data(), Size());
    }
};

// The list is loaded for each test, which then compiles one definition with Compile(), fetches its
// results with Series() and holds them against values computed here by ExpectNear(). The engine
// lives as long as the test, so the series stay readable after the run.
class ShippedIndicators : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(list.LoadFromXml(ShippedFile())); }

    // Compiles a definition as a chart pane does and runs it over the history.
    void Compile(const char *name)
    {
        // A failed ASSERT in here does not stop the calling test. It goes on to Series(), which
        // the size check in ExpectNear() then catches if there is no output.
        const TIndicator *ind = list.FindByName(name);
        ASSERT_NE(ind, nullptr) << name;
        history.LoadInto(gs);
        gs.SetMessageSink([this](const std::string &text) { shown.push_back(text); });
        // The definitions are held in GBK, while the engine takes UTF-8.
        ASSERT_TRUE(gs.Compile(FromGbk(ind->ToFormulaText()).toStdString())) << name << ": " << gs.ErrorText();
        // A complete run returns the size of the code; anything else counts as a run that stopped
        // early.
        ASSERT_EQ(gs.Run(), int(gs.Code().size())) << name << ": " << gs.ErrorText();
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(shown.empty()) << name << ": " << shown.front();
    }

    // An unknown name gives an empty vector, which ExpectNear() reports as a difference in size.
    std::vector<double> Series(const char *name)
    {
        std::vector<double> out;
        if (Tbian *s = gs.GetSeries(name)) {
            for (int i = 0; i < s->Count(); ++i)
                out.push_back(s->Value(i));
        }
        return out;
    }

    // Compares the bars from `from` on, relative to the size of the expected value.
    static void ExpectNear(const std::vector<double> &actual, const std::vector<double> &expected, int from,
                           const char *what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        // The tolerance is 1e-7 for expected values up to 1 in size and grows with them beyond:
        // 250 allows 2.5e-5.
        for (size_t b = size_t(from); b < expected.size(); ++b)
            ASSERT_NEAR(actual[b], expected[b], 1e-7 * std::max(1.0, std::fabs(expected[b]))) << what << " bar " << b;
    }

    TIndicators list;
    // 600 bars leave 200 to compare once the smoothings have settled.
    History history{600};
    TGS gs;
    std::vector<std::string> shown;
};

// --- plain textbook definitions ------------------------------------------------------------------

std::vector<double> Ema(const std::vector<double> &x, int n)
{
    std::vector<double> r(x.size());
    // Needs at least one value. The average starts at the first of them, and afterwards each new
    // value weighs 2 / (n + 1): for n = 12 that is 2/13 new and 11/13 old.
    r[0] = x[0];
    for (size_t b = 1; b < x.size(); ++b)
        r[b] = (2 * x[b] + (n - 1) * r[b - 1]) / (n + 1);
    return r;
}

// Wilder's smoothing: y = (x + (n - 1) y') / n, started at `start`.
std::vector<double> Smooth(const std::vector<double> &x, int n, double start)
{
    std::vector<double> r(x.size());
    double y = start;
    // The start already counts in the first bar: x = 80, n = 3 and a start of 50 give (80 + 2 *
    // 50) / 3 = 60.
    for (size_t b = 0; b < x.size(); ++b)
        r[b] = y = (x[b] + (n - 1) * y) / n;
    return r;
}

// Bars whose values still carry the start of a smoothing: well past them every recursive
// average has forgotten how it began.
constexpr int SettledFrom = 400;

} // namespace

TEST_F(ShippedIndicators, EveryDefinitionCompilesAndRunsWithFiniteOutputs)
{
    // Without a lower bound, a file that loads as an empty list would pass the loop below
    // unchecked.
    ASSERT_GE(list.Count(), 13);
    for (int i = 0; i < list.Count(); ++i) {
        const TIndicator *ind = list.Items(i);
        SCOPED_TRACE(ind->SName.toStdString());
        // A new engine for each definition, so that no series or constant of the one before can
        // hide a missing one.
        TGS engine;
        history.LoadInto(engine);
        std::vector<std::string> messages;
        engine.SetMessageSink([&messages](const std::string &text) { messages.push_back(text); });
        ASSERT_TRUE(engine.Compile(FromGbk(ind->ToFormulaText()).toStdString())) << engine.ErrorText();
        ASSERT_EQ(engine.Run(), int(engine.Code().size())) << engine.ErrorText();
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(engine.Outputs().empty());
        for (const auto &p : ind->Parameters) {
            // Every parameter sits inside its own range and reaches the program as a constant.
            const int value = p->Value.toInt(), low = p->VRangeS.toInt(), high = p->VRangeE.toInt();
            EXPECT_TRUE(low <= value && value <= high) << p->SName.toStdString();
            EXPECT_EQ(p->Value, p->VDefault);
            // The constant is asked for in lower case: SHORT is found as "short".
            EXPECT_EQ(engine.ConstValue(p->SName.toLower().toStdString()), p->Value.toStdString());
        }
        for (const std::string &record : engine.Outputs()) {
            // Without a "=" find() gives npos, and the whole record is taken as the kind.
            const std::string kind = record.substr(0, record.find('='));
            if (kind != "syline")
                continue;
            // 7 is the length of "syline=". In "syline=dif::..." the "::" is at 10, so 3
            // characters from position 7 give "dif".
            const std::string name = record.substr(7, record.find("::") - 7);
            Tbian *s = engine.GetSeries(name);
            ASSERT_NE(s, nullptr) << name;
            ASSERT_EQ(s->Count(), history.Size()) << name;
            for (int b = 0; b < s->Count(); ++b)
                ASSERT_TRUE(std::isfinite(s->Value(b))) << name << " bar " << b;
        }
    }
}

TEST_F(ShippedIndicators, MacdFollowsItsExponentialAverages)
{
    Compile("MACD");
    const std::vector<double> &c = history.close;
    // The slower average keeps 25/27 of its past at each bar. After 400 bars its start weighs
    // about 4e-14, far below the tolerance, so it does not matter how the engine begins.
    const std::vector<double> fast = Ema(c, 12), slow = Ema(c, 26);
    std::vector<double> dif(c.size()), macd(c.size());
    for (size_t b = 0; b < c.size(); ++b)
        dif[b] = fast[b] - slow[b];
    const std::vector<double> dea = Ema(dif, 9);
    for (size_t b = 0; b < c.size(); ++b)
        macd[b] = (dif[b] - dea[b]) * 2;
    ExpectNear(Series("dif"), dif, SettledFrom, "DIF");
    ExpectNear(Series("dea"), dea, SettledFrom, "DEA");
    ExpectNear(Series("macd"), macd, SettledFrom, "MACD");
}

TEST_F(ShippedIndicators, KdjIsTheSmoothedPlaceOfTheCloseInTheNineBarRange)
{
    Compile("KDJ");
    const History &h = history;
    std::vector<double> rsv(h.close.size());
    for (size_t b = 0; b < rsv.size(); ++b) {
        // The window is shorter at the start: bar 3 looks at bars 0 to 3, and bar 8 is the first
        // with all nine.
        const size_t first = b >= 8 ? b - 8 : 0;
        double hi = h.high[first], lo = h.low[first];
        for (size_t k = first; k <= b; ++k) {
            hi = std::max(hi, h.high[k]);
            lo = std::min(lo, h.low[k]);
        }
        // A window without any range would divide by zero, so it counts as 0.
        rsv[b] = hi > lo ? (h.close[b] - lo) / (hi - lo) * 100 : 0.0;
    }
    const std::vector<double> k = Smooth(rsv, 3, 50);
    const std::vector<double> d = Smooth(k, 3, 50);
    std::vector<double> j(k.size());
    for (size_t b = 0; b < j.size(); ++b)
        j[b] = 3 * k[b] - 2 * d[b];
    ExpectNear(Series("k"), k, SettledFrom, "K");
    ExpectNear(Series("d"), d, SettledFrom, "D");
    ExpectNear(Series("j"), j, SettledFrom, "J");
}

TEST_F(ShippedIndicators, RsiIsTheShareOfTheRisesInWildersAverages)
{
    Compile("RSI");
    const std::vector<double> &c = history.close;
    // Series name and number of bars. With 24 bars the start keeps 23/24 of its weight per bar,
    // which is still only about 4e-8 by bar 400.
    for (const auto &[name, n] : {std::pair{"rsi1", 6}, std::pair{"rsi2", 12}, std::pair{"rsi3", 24}}) {
        std::vector<double> up(c.size()), down(c.size());
        // Bar 0 has no bar before it, so its rise and fall stay at the 0 the vectors are created
        // with.
        for (size_t b = 1; b < c.size(); ++b) {
            up[b] = std::max(c[b] - c[b - 1], 0.0);
            down[b] = std::max(c[b - 1] - c[b], 0.0);
        }
        const std::vector<double> gain = Smooth(up, n, 0), loss = Smooth(down, n, 0);
        std::vector<double> rsi(c.size());
        // A gain of 3 and a loss of 1 give 75. Without any movement both are 0, and the result is
        // set to 0 rather than divided.
        for (size_t b = 0; b < rsi.size(); ++b)
            rsi[b] = gain[b] + loss[b] > 0 ? gain[b] / (gain[b] + loss[b]) * 100 : 0.0;
        ExpectNear(Series(name), rsi, SettledFrom, name);
    }
}

TEST_F(ShippedIndicators, BollBandsAreTwoSampleDeviationsOfTwentyClosesAroundTheirMean)
{
    Compile("BOLL");
    const std::vector<double> &c = history.close;
    std::vector<double> mid(c.size()), upper(c.size()), lower(c.size());
    // Bar 19 is the first with twenty closes. The bars before it stay 0 in the expected values and
    // are not compared.
    for (size_t b = 19; b < c.size(); ++b) {
        double sum = 0;
        for (size_t k = b - 19; k <= b; ++k)
            sum += c[k];
        const double mean = sum / 20;
        double squares = 0;
        for (size_t k = b - 19; k <= b; ++k)
            squares += (c[k] - mean) * (c[k] - mean);
        // The divisor is 19, one less than the number of closes, as for a sample. Dividing by 20
        // would make the bands about 2.5 % narrower.
        const double sd = std::sqrt(squares / 19);
        mid[b] = mean;
        upper[b] = mean + 2 * sd;
        lower[b] = mean - 2 * sd;
    }
    // No smoothing to settle: every bar with a whole window is checked.
    ExpectNear(Series("boll"), mid, 19, "BOLL");
    ExpectNear(Series("ub"), upper, 20, "UB");
    ExpectNear(Series("lb"), lower, 20, "LB");
    EXPECT_EQ(gs.DrawK(), 1) << "the band is drawn over the bars";
}

TEST(ShippedIndicatorMenus, TabNamesAndAllSixIndicatorMenusFindDefinitions)
{
    TIndicators list;
    ASSERT_TRUE(list.LoadFromXml(ShippedFile()));
    TGP chart;
    chart.SetIndicators(&list);
    // The first tab name is not looked up; the check starts with the second.
    for (qsizetype i = 1; i < chart.TabNames().size(); ++i)
        EXPECT_GE(list.IndexOf(chart.TabNames()[i]), 0) << chart.TabNames()[i].toStdString();
    for (int menu = 0; menu < 6; ++menu)
        EXPECT_FALSE(chart.GroupMenu(menu)->actions().isEmpty()) << chart.GroupMenu(menu)->title().toStdString();
    // Names are shown as written: the "&" of W&R is no key mnemonic.
    bool wrShown = false;
    // Qt derives iconText() from the text by removing mnemonic markers. A single "&" would be lost
    // and give "WR", so the match needs the "&" to be doubled in the action's text.
    for (QAction *a : chart.GroupMenu(0)->actions())
        wrShown = wrShown || a->iconText() == QStringLiteral("W&R 威廉指标");
    EXPECT_TRUE(wrShown);
    // Every definition sits in a menu of its own group, not in the one before it.
    for (int i = 0; i < list.Count(); ++i) {
        const QString group = FromGbk(list.Items(i)->GroupName);
        bool known = false;
        // Menu 0 is not counted as a group here. The group name is stored in GBK and is converted
        // before it is compared with the menu titles.
        for (int menu = 1; menu < 6; ++menu)
            known = known || chart.GroupMenu(menu)->title() == group;
        EXPECT_TRUE(known) << list.Items(i)->SName.toStdString();
    }
}
