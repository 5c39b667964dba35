#pragma once

#include <vector>

class TGS;
struct PaneDrawing;

// The peaks and troughs of the visible bars, labelled with their values.
class PeaksTroughs final
{
public:
    enum Mark : signed char { None = 0, Peak = 1, Trough = -1 };

    struct Result
    {
        // Index i stands for bar End - 1 - i (the newest bar first), values as singles.
        std::vector<float> Highs;
        std::vector<float> Lows;
        std::vector<Mark> Marks;
        // False when there is nothing to label: no series, no bars, or the largest high does not
        // exceed the smallest low.
        bool Labelled = false;
    };

    // Bars first .. end - 1 of "high" and "low" ("close" for both when either is missing). A bar
    // is a peak when its high is the largest within w bars on either side (w = max(10, n div
    // 20)); otherwise a trough when its low is the smallest there. Ties are all marked.
    static Result FindPeaksTroughs(TGS &gs, int first, int end);

    // The labels of the pane: values above peaks and below troughs, moved aside with a leader
    // line when they would leave the plot.
    static void DrawLabels(PaneDrawing &pane);
};
