#include "tools/demo-broker/synthetichistory.h"

#include "public/numeric.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 SecondsPerDay = 86400;
constexpr int MinutesPerDay = 1440;

qint64 FloorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : (a - b + 1) / b;
}

} // namespace

SyntheticHistory::SyntheticHistory(const SymbolWalk &Walk, qint64 StartUtc, int Days, quint64 Seed)
    : m_walk(Walk)
    , m_seed(DemoRandom::Mix(Seed, DemoRandom::HashText(Walk.Symbol.constData(), Walk.Symbol.size()), 3))
    , m_endTime(FloorDiv(StartUtc, 60) * 60)
    , m_lastDay(FloorDiv(m_endTime, SecondsPerDay))
    , m_firstDay(m_lastDay - std::max(0, Days))
{
    if (!(m_walk.Point > 0))
        m_walk.Point = std::pow(10.0, -m_walk.Digits);
    m_scale = std::pow(10.0, m_walk.Digits);
    const double annual = std::max(0.0, Walk.AnnualVolatility);
    const double daySigma = annual / std::sqrt(365.0);
    m_minuteSigma = daySigma / std::sqrt(double(MinutesPerDay));
    // Exactly the live walk's first bid.
    m_endPrice = std::max(m_walk.Point, RoundTo(Walk.StartBid, m_walk.Digits));

    // Backwards from the start: the opening price of the start's day, then of each day before.
    DemoRandom walk(DemoRandom::Mix(m_seed, 0xD));
    const double partial = double(m_endTime - m_lastDay * SecondsPerDay) / SecondsPerDay;
    double price = m_endPrice * std::exp(daySigma * std::sqrt(partial) * walk.NextNormal());
    m_dayOpen.reserve(size_t(m_lastDay - m_firstDay + 1));
    m_dayOpen.push_back(price);
    for (qint64 d = m_lastDay - 1; d >= m_firstDay; --d) {
        // A little pull towards the start price keeps five years of walk in a believable range.
        const double pull = -0.002 * std::log(price / m_endPrice);
        price *= std::exp(daySigma * walk.NextNormal() + pull);
        m_dayOpen.push_back(price);
    }
}

double SyntheticHistory::Round(double Price) const
{
    // Millions of generated prices: a plain double rounding to the point grid is enough here
    // (the live prices use the terminal's RoundTo).
    return std::max(m_walk.Point, std::nearbyint(Price * m_scale) / m_scale);
}

const std::vector<PriceBar> &SyntheticHistory::DayMinutes(qint64 Day)
{
    if (Day != m_cachedDay) {
        m_cached.clear();
        MakeDay(Day, m_cached);
        m_cachedDay = Day;
    }
    return m_cached;
}

void SyntheticHistory::MakeDay(qint64 Day, std::vector<PriceBar> &Out) const
{
    if (Day < m_firstDay || Day > m_lastDay)
        return;
    const qint64 dayStart = Day * SecondsPerDay;
    const int n = Day == m_lastDay ? int((m_endTime - dayStart) / 60) : MinutesPerDay;
    if (n <= 0)
        return;
    const size_t k = size_t(m_lastDay - Day);
    const double logOpen = std::log(m_dayOpen[k]);
    const double logClose = std::log(Day == m_lastDay ? m_endPrice : m_dayOpen[k - 1]);

    DemoRandom random(DemoRandom::Mix(m_seed, quint64(Day), 0xB));
    std::vector<double> path(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        path[size_t(i)] = path[size_t(i) - 1] + m_minuteSigma * random.NextNormal();
    const double drift = path[size_t(n)];

    Out.reserve(size_t(n));
    double open = Round(std::exp(logOpen));
    for (int i = 0; i < n; ++i) {
        const double t = double(i + 1) / n;
        const double level = logOpen + path[size_t(i) + 1] - t * drift + t * (logClose - logOpen);
        // The last minute closes exactly on the next day's (or the live walk's) opening price.
        const double close =
            i < n - 1 ? Round(std::exp(level)) : (Day == m_lastDay ? m_endPrice : Round(std::exp(logClose)));
        const double wick = std::abs(random.NextNormal()) * m_minuteSigma * 0.5;
        PriceBar bar;
        bar.Time = dayStart + qint64(i) * 60;
        bar.Open = open;
        bar.Close = close;
        bar.High = std::max({open, close, Round(std::max(open, close) * std::exp(wick))});
        bar.Low = std::min({open, close, Round(std::min(open, close) * std::exp(-wick))});
        bar.Volume = 1 + random.NextInt(60);
        Out.push_back(bar);
        open = close;
    }
}
