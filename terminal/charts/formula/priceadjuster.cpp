/*
 * Rewrites price series in place so that bars on both sides of a dividend, bonus or rights event
 * become comparable. Each event is turned into a shift and a scale, its date is looked up as a bar
 * index, and one side of that bar is recalculated in every distinct series. Events compound, since
 * each pass reads what earlier passes wrote.
 */
#include "terminal/charts/formula/priceadjuster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PriceAdjuster {

namespace {

constexpr int LastEvent = 40;

// Single precision of a stored price; values beyond the float range stay at its ends.
float ToSingle(double v)
{
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    // Converting a double outside the float range is undefined, so the clamp must come first;
    // infinities become the largest finite float.
    return static_cast<float>(std::clamp(v, -maxSingle, maxSingle));
}

struct EventFactors
{
    float Shift = 0;
    float Scale = 1;
};

EventFactors FactorsOf(const ExRightItem &e)
{
    EventFactors f;
    // With Cash 5, Bonus 10 and no rights, Shift is -0.5 and Scale 2: qsBefore turns 21 into
    // 10.25, and qsBack turns 10.25 into 21.
    f.Shift = (e.RightsPrice * e.Rights - e.Cash) / 10.0f;
    f.Scale = 1.0f + e.Bonus / 10.0f + e.Rights / 10.0f;
    return f;
}

} // namespace

bool Apply(TQuanStyle mode, const std::vector<ExRightItem> &exRights, const Tbian &dates,
           const std::array<Tbian *, 4> &prices, int barCount)
{
    std::vector<Tbian *> distinct;
    for (Tbian *s : prices) {
        if (s && std::find(distinct.begin(), distinct.end(), s) == distinct.end())
            distinct.push_back(s);
    }
    // An empty list gives -1, so neither loop runs and the result is false.
    const int last = std::min(LastEvent, static_cast<int>(exRights.size()) - 1);
    barCount = std::clamp(barCount, 0, Tbian::Capacity);
    bool applied = false;

    auto barOf = [&](const ExRightItem &e) { return dates.IndexOf(static_cast<double>(e.Date)); };

    if (mode == qsBefore) {
        for (int i = last; i >= 0; --i) {
            const ExRightItem &e = exRights[static_cast<size_t>(i)];
            if (e.Flag != 1)
                continue;
            const int j = barOf(e);
            const EventFactors f = FactorsOf(e);
            // Bar 0 has no earlier bars to change, and a zero scale would divide by zero.
            if (j <= 0 || f.Scale == 0.0f)
                continue;
            for (Tbian *s : distinct) {
                double *v = s->Span(j);
                for (int b = 0; b < j; ++b)
                    v[b] = (ToSingle(v[b]) + f.Shift) / f.Scale;
            }
            applied = true;
        }
    } else if (mode == qsBack) {
        for (int i = 0; i <= last; ++i) {
            const ExRightItem &e = exRights[static_cast<size_t>(i)];
            if (e.Flag == 0)
                break;
            const int j = barOf(e);
            if (j <= 0)
                continue;
            const EventFactors f = FactorsOf(e);
            for (Tbian *s : distinct) {
                double *v = s->Span(barCount);
                for (int b = j; b < barCount; ++b)
                    v[b] = ToSingle(v[b]) * f.Scale - f.Shift;
            }
            applied = true;
        }
    }
    return applied;
}

} // namespace PriceAdjuster
