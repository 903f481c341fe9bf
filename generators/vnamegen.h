#pragma once

// vnamegen's command line: the ISA, its letter and the two widths.

#include "command_line.h"

namespace tolva {

// Arguments after the fourth are ignored.
inline constexpr ArgumentCounts vnamegenArgumentCounts[] = {{4, anyNumber}};
inline constexpr CommandLineRule vnamegenCommandLine{
    "vnamegen", "Usage : %s <isa> <Mangled ISA> <DP width> <SP width>\n", vnamegenArgumentCounts};

}  // namespace tolva
