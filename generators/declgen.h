#pragma once

// declgen's command line: one group of three per vector-ABI build: its ISA letter and its two widths.

#include "command_line.h"

namespace tolva {

inline constexpr ArgumentCounts declgenArgumentCounts[] = {{3, anyNumber, 3}};
inline constexpr CommandLineRule declgenCommandLine{
    "declgen",
    "Usage : %s <Mangled ISA> <DP width> <SP width> [<Mangled ISA> <DP width> <SP width> ...]\n"
    "Each group is one vector-ABI build of the library: its ISA letter (b c d e: x86-64, n: AArch64)\n"
    "and its widths, powers of two.\n",
    declgenArgumentCounts};

}  // namespace tolva
