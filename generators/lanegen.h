#pragma once

// lanegen's command line: the ISA, its letter and the width, whose sign selects the precision.

#include "command_line.h"

namespace tolva {

// Arguments after the third are ignored.
inline constexpr ArgumentCounts lanegenArgumentCounts[] = {{3, anyNumber}};
inline constexpr CommandLineRule lanegenCommandLine{
    "lanegen",
    "\nUsage : %s <isa> <Mangled ISA> <Vector width>\n\n"
    "This program generates an include file defining masked functions.\n",
    lanegenArgumentCounts};

}  // namespace tolva
