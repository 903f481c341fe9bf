#pragma once

// hdrgen's two headers, one source each: the rename header
// (rename_header.cpp) and one ISA's part of the public header
// (prototype_header.cpp). hdrgen.cpp picks one by the argument count.

#include <string>
#include <string_view>

#include "command.h"
#include "command_line.h"
#include "names.h"
#include "output.h"

namespace tolva {

// Three or four arguments rename; eight or more declare, the ninth being the
// ISA only when it is the last one.
inline constexpr ArgumentCounts renameHeaderArguments{3, 4};
inline constexpr ArgumentCounts prototypeHeaderArguments{8, anyNumber};
inline constexpr ArgumentCounts hdrgenArgumentCounts[] = {renameHeaderArguments, prototypeHeaderArguments};
// clang-format off
inline constexpr CommandLineRule hdrgenCommandLine{
    "hdrgen",
    "Generate a header for renaming functions\n"
    "Usage : %s <atr prefix> <DP width> <SP width> [<isa>]\n"
    "\n"
    "Generate a part of header for library functions\n"
    "Usage : %s <atr prefix> <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <vint2 type> <Macro to enable> [<isa>]\n"
    "\n",
    hdrgenArgumentCounts};
// clang-format on

// The exported names of one build, as the command line gives them.
struct BuildNames {
  const char* prefix;  // the atr prefix of the variant build
  PerPrecision<std::string_view> width;
  const char* isa;  // null when the names carry no ISA part

  [[nodiscard]] std::string name(std::string_view variant, const funcSpec& row, Precision precision,
                                 std::string_view tag) const {
    return exportedName(variant, row, precision, width[precision], tag, isa);
  }
};

// The atr prefix argument: a lone "-" stands for the empty prefix, which a
// build system cannot pass.
[[nodiscard]] const char* atrPrefix(const char* argument);

// From <atr prefix> <DP width> <SP width> [<isa>].
void emitRenameHeader(Output& out, Arguments args);
// From <atr prefix> <DP width> <SP width> <vdouble type> <vfloat type>
// <vint type> <vint2 type> <Macro to enable> [<isa>].
void emitPrototypeHeader(Output& out, Arguments args);

}  // namespace tolva
