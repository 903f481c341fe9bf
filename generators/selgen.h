#pragma once

// selgen's command line: the widths, the three vector types and one or more ISAs.

#include "command_line.h"

namespace tolva {

inline constexpr ArgumentCounts selgenArgumentCounts[] = {{6, anyNumber}};
inline constexpr CommandLineRule selgenCommandLine{
    "selgen",
    "Usage : %s <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <isa0> [<isa1> ...]\n"
    "\n",
    selgenArgumentCounts};

}  // namespace tolva
