#pragma once

#include "tool_main.h"

namespace tolva {

// The five generators. Each executable's main() runs one of them
// (hdrgen_main.cpp, ...); the fuzz target and the tests call them in-process.
ToolMain hdrgenMain;
ToolMain selgenMain;
ToolMain vnamegenMain;
ToolMain lanegenMain;
ToolMain fwdgenMain;

}  // namespace tolva
