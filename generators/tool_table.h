#pragma once

// The build rules' table of the tools as tool_table.cpp compiles it: lines of
// CMake, the rest of the capacity zero.

#include <array>
#include <cstddef>

namespace tolva {

inline constexpr std::size_t toolTableCapacity = 4096;

}  // namespace tolva

// Of external linkage, so that the object keeps it.
extern const std::array<char, tolva::toolTableCapacity> tolvaToolTable;
