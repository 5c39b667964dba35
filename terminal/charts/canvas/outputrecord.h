#pragma once

#include <string>
#include <vector>

// One output record of a formula run taken apart: kind "=" arguments "::" style. Arguments are
// the fields of the argument list cut at commas outside quotes; Arg(k) is 1-based and gives an
// empty text beyond the last one.
struct OutputRecord
{
    std::string Kind;
    std::vector<std::string> Args;
    std::string Style;

    static OutputRecord Parse(const std::string &record);
    const std::string &Arg(int k) const;
};
