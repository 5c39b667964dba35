#pragma once

#include <string>
#include <vector>

class TGS;

// The value range of one pane drawing: the smallest and largest value of everything the pane
// draws over the visible bars First .. End - 1.
class PaneValueRange final
{
public:
    // A drawing function whose price argument names no series: the record's index in the
    // engine's outputs and the message for the user.
    struct MissingSeries
    {
        int Record = 0;
        std::string Message;
    };

    struct Result
    {
        bool Found = false; // false: no series to measure, the pane shows no values
        double Min = 0;
        double Max = 0;
        std::vector<MissingSeries> Missing;
    };

    static Result Compute(TGS &gs, int first, int end);
};
