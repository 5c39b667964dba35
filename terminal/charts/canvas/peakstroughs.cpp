/*
 * Finds the local highs and lows among the visible bars and writes their values into the pane. The
 * search copies the bars newest first into single-precision arrays, computes the extreme around
 * each bar with a sliding window, and marks the bars that equal their own extreme. Drawing runs
 * that search afresh on each call, turns the reversed indices back into screen positions, and
 * moves a label beside its bar when it reaches the plot's edge.
 */
#include "terminal/charts/canvas/peakstroughs.h"

#include "terminal/charts/canvas/axisformat.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/panedrawing.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <deque>

namespace {

// The extreme of values over [i - w, i + w] for every i, with better(a, b) true when a beats b.
template <class Better> std::vector<float> WindowExtremes(const std::vector<float> &values, int w, Better better)
{
    // Each index enters the queue once and leaves at most once, so the cost grows with n and not
    // with n * w. The front is the extreme of the current window. For 3, 1, 2 with w = 1 and
    // "greater", the result is 3, 3, 2.
    const int n = int(values.size());
    std::vector<float> out(size_t(n), 0.0f);
    std::deque<int> window; // indices whose values decrease in the sense of better
    int right = -1;
    for (int i = 0; i < n; ++i) {
        const int hi = std::min(n - 1, i + w);
        while (right < hi) {
            ++right;
            while (!window.empty() && !better(values[size_t(window.back())], values[size_t(right)]))
                window.pop_back();
            window.push_back(right);
        }
        while (window.front() < i - w)
            window.pop_front();
        out[size_t(i)] = values[size_t(window.front())];
    }
    return out;
}

int Clamp(int x, int lo, int hi)
{
    // The lower bound is tested last and so wins when hi < lo: in a plot narrower than the text, a
    // label starts at the left limit.
    if (x > hi)
        x = hi;
    if (x < lo)
        x = lo;
    return x;
}

} // namespace

PeaksTroughs::Result PeaksTroughs::FindPeaksTroughs(TGS &gs, int first, int end)
{
    Result r;
    const Tbian *high = gs.FindSeries("high");
    const Tbian *low = gs.FindSeries("low");
    // Both are replaced together, so highs never come from one kind of series and lows from
    // another.
    if (!high || !low)
        high = low = gs.FindSeries("close");
    const int n = end - first;
    if (!high || n <= 0)
        return r;
    for (int i = 0; i < n; ++i) {
        r.Highs.push_back(ToSingle(SeriesAt(high, end - 1 - i)));
        r.Lows.push_back(ToSingle(SeriesAt(low, end - 1 - i)));
    }
    // 100 bars give w = 10, 400 bars give w = 20.
    const int w = std::max(10, n / 20);
    const std::vector<float> maxima = WindowExtremes(r.Highs, w, [](float a, float b) { return a > b; });
    const std::vector<float> minima = WindowExtremes(r.Lows, w, [](float a, float b) { return a < b; });
    r.Marks.assign(size_t(n), None);
    for (size_t i = 0; i < size_t(n); ++i) {
        // Exact comparison works because the extremes are copies of these same floats. A bar that
        // is both extremes counts as a peak only.
        if (r.Highs[i] == maxima[i])
            r.Marks[i] = Peak;
        else if (r.Lows[i] == minima[i])
            r.Marks[i] = Trough;
    }
    const float largest = *std::max_element(r.Highs.begin(), r.Highs.end());
    const float smallest = *std::min_element(r.Lows.begin(), r.Lows.end());
    r.Labelled = largest > smallest;
    return r;
}

void PeaksTroughs::DrawLabels(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    const Result r = FindPeaksTroughs(pane.Gs, g.First, g.End);
    if (!r.Labelled)
        return;
    ChartCanvas &canvas = pane.Canvas;
    const int keptSize = canvas.Font.Size;
    canvas.Font.Size = 12;
    canvas.SetBrush(0xFFFFFF);
    canvas.SetPen(0x00FFFF);
    const int lowest = g.H - g.B;
    // All peaks first, then all troughs: where labels overlap, a trough's label lies on top.
    for (size_t k = 0; k < 2 * r.Marks.size(); ++k) {
        const size_t i = k % r.Marks.size();
        const Mark wanted = k < r.Marks.size() ? Peak : Trough;
        if (r.Marks[i] != wanted)
            continue;
        const bool peak = wanted == Peak;
        const float value = peak ? r.Highs[i] : r.Lows[i];
        canvas.Font.Color = peak ? 0x0080FF : 0x008000;
        // The product's decimals; for a product not known two, or the pane's own where it shows
        // more.
        const QString text = g.PriceMark(double(value), std::max(2, FormatDecimals(g.Fmt)));
        const int tw = canvas.TextWidth(text);
        const int th = canvas.TextHeight(text);
        const int lo = g.L + 2;
        const int hi = g.PlotRight() - tw - 2;
        // Index 0 is the newest bar: with First 100 and End 150 it gets slot 49, the rightmost
        // one.
        const int bar = g.End - int(i) - g.First - 1;
        const int raw = PixelTrunc((bar + 0.5) * g.Spacing) + g.L - tw / 2;
        int x = Clamp(raw, lo, hi);
        const int row = g.Y(value);
        const int y = peak ? std::max(g.T, row - th - 2) : std::min(lowest - th - 2, row + 2);
        // A label that lands exactly on the limit counts as pushed too: with T = 20 and th = 12,
        // that is any peak at row 34 or above it on the screen.
        const bool pushed = peak ? y == g.T : y == lowest - th - 2;
        if (!pushed) {
            canvas.TextOut(x, y, text);
            continue;
        }
        // Pushed against the edge of the plot: beside the bar instead, with a line to it.
        x = Clamp(x + tw / 2 + PixelTrunc(g.Spacing * 0.5) + 2, lo, hi);
        canvas.TextOut(x, y, text);
        // raw + tw / 2 is the bar's centre before clamping, so the line starts at the bar even
        // where the label was shifted.
        canvas.Line(raw + tw / 2, row, x, y + th / 2);
    }
    canvas.Font.Size = keptSize;
}
