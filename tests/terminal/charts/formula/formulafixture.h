#pragma once

// Shared fixture of the formula tests: ten bars with hand-picked prices, an engine that
// collects the texts it shows, and helpers to read series.

#include "terminal/charts/formula/gs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace formulatest {

// Bar:                        0      1      2      3      4      5      6      7      8      9
inline const std::array<double, 10> Date = {20240102, 20240103, 20240104, 20240105, 20240108,
                                            20240109, 20240110, 20240111, 20240112, 20240115};
inline const std::array<double, 10> Time = {930, 1000, 1030, 1100, 1130, 1300, 1330, 1400, 1430, 1500};
inline const std::array<double, 10> Open = {10, 10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.2, 10.6};
inline const std::array<double, 10> High = {11, 12, 11.5, 11, 10.6, 11.2, 11.8, 11.7, 11.3, 11.5};
inline const std::array<double, 10> Low = {9, 10, 10.2, 10, 9.8, 10.3, 10.9, 11, 10.5, 10.6};
inline const std::array<double, 10> Close = {10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.6, 10.6, 11.5};
inline const std::array<double, 10> Vol = {100, 200, 150, 300, 250, 400, 350, 200, 180, 220};
// C>O on the bars above (bar 7 closes at its open).
inline const std::vector<double> Rising = {1, 1, 0, 0, 1, 1, 1, 0, 0, 1};

// Loads the ten bars in the order the chart frame does: date, time, open, high, low, close,
// then vol.
inline void LoadTenBars(TGS &gs)
{
    gs.AddValues("date", Date.data(), 10);
    gs.AddValues("time", Time.data(), 10);
    gs.AddValues("open", Open.data(), 10);
    gs.AddValues("high", High.data(), 10);
    gs.AddValues("low", Low.data(), 10);
    gs.AddValues("close", Close.data(), 10);
    gs.AddValues("vol", Vol.data(), 10);
}

// The Count values of a series (GetSeries lookup); empty when there is no such series.
inline std::vector<double> Values(TGS &gs, const std::string &name)
{
    std::vector<double> out;
    if (Tbian *s = gs.GetSeries(name)) {
        for (int i = 0; i < s->Count(); ++i)
            out.push_back(s->Value(i));
    }
    return out;
}

// Element-wise combination of two bar arrays, for expected values written as formulas.
template <typename F> std::vector<double> Each(const std::array<double, 10> &a, const std::array<double, 10> &b, F f)
{
    std::vector<double> out;
    for (size_t i = 0; i < a.size(); ++i)
        out.push_back(f(a[i], b[i]));
    return out;
}

inline ::testing::AssertionResult SeriesNear(const std::vector<double> &actual, const std::vector<double> &expected,
                                             double tolerance = 1e-9)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        const bool same =
            (std::isnan(actual[i]) && std::isnan(expected[i])) || std::fabs(actual[i] - expected[i]) <= tolerance;
        if (!same)
            return ::testing::AssertionFailure() << "bar " << i << ": " << actual[i] << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// An engine with the ten bars whose shown texts are collected in Shown.
class TenBarEngine
{
public:
    TenBarEngine()
    {
        gs.SetMessageSink([this](const std::string &text) { Shown.push_back(text); });
        LoadTenBars(gs);
    }
    TGS gs;
    std::vector<std::string> Shown;
};

} // namespace formulatest
