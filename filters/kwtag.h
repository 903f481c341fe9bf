#pragma once

#include "command_line.h"
#include "tool_main.h"

namespace tolva {

// kwtag's command line: the input file, the keyword file and the suffix.
inline constexpr ArgumentCounts kwtagArgumentCounts[] = {{3, 3}};
inline constexpr CommandLineRule kwtagCommandLine{"kwtag",
                                                  "%s <input file> <keywords file> <suffix>\n"
                                                  "Add the suffix to keywords\n",
                                                  kwtagArgumentCounts};

// kwtag's run; kwtag_main.cpp makes it the process, the tests and the fuzz
// target call it in-process.
ToolMain kwtagMain;

}  // namespace tolva
