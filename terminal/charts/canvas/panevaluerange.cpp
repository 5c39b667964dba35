/*
 * Works out the lowest and highest value a pane has to show for bars first to end - 1. It collects
 * the series named by the parsed output records, plus open, close, high and low where DrawK asks
 * for them, scans them together, and then adjusts the limits for sticks, intraday prices, values
 * near zero and flat data. Each adjustment works on the result of the one before, so their order
 * matters.
 */
#include "terminal/charts/canvas/panevaluerange.h"

#include "terminal/charts/canvas/outputrecord.h"
#include "terminal/charts/canvas/panedrawing.h"
#include "terminal/charts/canvas/pixelmath.h"
#include "terminal/charts/formula/gs.h"

#include <cmath>

namespace {

// The argument positions whose series a record of this kind draws.
std::vector<int> MeasuredArguments(const std::string &kind)
{
    if (kind == "ployline" || kind == "drawicon" || kind == "drawtext")
        return {2};
    if (kind == "drawkline")
        return {1, 2, 3, 4};
    if (kind == "stickline")
        return {1, 2};
    return {1};
}

} // namespace

PaneValueRange::Result PaneValueRange::Compute(TGS &gs, int first, int end)
{
    const PaneDisplay &d = gs.Display();
    Result result;
    std::vector<const Tbian *> measured;
    bool stickRange = false;

    const std::vector<std::string> &outputs = gs.Outputs();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputRecord record = OutputRecord::Parse(outputs[i]);
        for (int k : MeasuredArguments(record.Kind)) {
            const std::string &name = record.Arg(k);
            if (Tbian *s = gs.GetSeries(name)) {
                measured.push_back(s);
            } else if (record.Kind == "drawicon" || record.Kind == "drawtext") {
                // Only these two kinds report an unknown name; other kinds skip it without a
                // message. The entries reach the caller even when Found stays false.
                result.Missing.push_back({int(i), "变量名: " + name + " 没有定义!"});
            }
        }
        if (record.Style.find("stick,") != std::string::npos || record.Kind == "volstick")
            stickRange = true;
    }
    if (!d.Intraday && (gs.DrawK() == 1 || (gs.DrawK() == -1 && d.MainPane))) {
        for (const char *name : {"open", "close", "high", "low"}) {
            if (const Tbian *s = gs.FindSeries(name))
                measured.push_back(s);
        }
    }
    if (measured.empty())
        return result;
    result.Found = true;

    double max = -10000000000.0;
    double min = 10000000000.0;
    const bool intradayPrices = d.Intraday && d.MainPane;
    // Seeding both limits with the previous close keeps it in the range: with 10 and prices from
    // 10.2 to 10.5, the scan ends at 10 to 10.5.
    if (intradayPrices && d.FsAll && gs.PrevClose() != NoPrevClose)
        max = min = gs.PrevClose();
    for (const Tbian *s : measured) {
        for (int b = first; b < end; ++b) {
            const double v = SeriesAt(s, b);
            if (v == NoPrevClose)
                continue;
            if (v > max)
                max = v;
            if (v < min)
                min = v;
        }
    }
    // Values of 500 to 900 become 0 to 900 here, and the near-zero step below then lowers the 0 to
    // -0.001.
    if (stickRange && min > 0)
        min = 0;
    if (intradayPrices) {
        min *= 0.995;
        max *= 1.005;
    }
    if (TruncToInt(max * 10000) == 0)
        max = 0;
    if (TruncToInt(min * 10000) == 0)
        min = -0.001;
    // A flat range would leave the scale undefined: open it by 1 % of the value each way.
    if (max == min) {
        // For example, a flat 50 becomes 49.5 to 50.5.
        const double widen = std::fabs(max) * 0.01;
        const double step = widen > 0 && std::isfinite(widen) ? widen : 1.0;
        max += step;
        min -= step;
    }
    result.Min = min;
    result.Max = max;
    return result;
}
