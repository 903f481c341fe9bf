#pragma once

// fwdgen's command line: the width, whose sign selects the precision, the
// two vector types, the ISA letter and the extension; or a lone "0".

#include "command_line.h"

namespace tolva {

// A lone "0" lets a build invoke the tool for a configuration that has
// nothing to alias.
inline constexpr ArgumentCounts fwdgenArgumentCounts[] = {{5, anyNumber}, {1, 1, 1, "0"}};
inline constexpr CommandLineRule fwdgenCommandLine{
    "fwdgen", "Usage : %s <vector width> <vector FP type> <vector int type> <mangled ISA> <extension>\n",
    fwdgenArgumentCounts};

}  // namespace tolva
