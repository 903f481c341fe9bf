#pragma once

#include "tool_main.h"

namespace tolva {

// kwtag's run; kwtag_main.cpp makes it the process, the tests and the fuzz
// target call it in-process.
ToolMain kwtagMain;

}  // namespace tolva
