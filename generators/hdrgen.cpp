// hdrgen: writes the rename header that maps the library's internal function
// names to one build's exported names, or the part of the public header that
// declares one ISA build's functions. The number of arguments picks the mode.

#include "hdrgen.h"

#include <cstring>

#include "generator.h"

namespace tolva {
namespace {

// clang-format off
constexpr const char* usage =
    "Generate a header for renaming functions\n"
    "Usage : %s <atr prefix> <DP width> <SP width> [<isa>]\n"
    "\n"
    "Generate a part of header for library functions\n"
    "Usage : %s <atr prefix> <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <vint2 type> <Macro to enable> [<isa>]\n"
    "\n";
// clang-format on

// Three or four arguments rename; eight or more declare, the ninth being the
// ISA only when it is the last one.
bool asksForRenames(Arguments args) { return args.size() == 3 || args.size() == 4; }
bool asksForPrototypes(Arguments args) { return args.size() >= 8; }

CommandCheck check(Arguments args) {
  return asksForRenames(args) || asksForPrototypes(args) ? CommandLine::accepted : CommandLine::refused;
}

void emit(Output& out, Arguments args) {
  if (asksForRenames(args)) {
    emitRenameHeader(out, args);
  } else {
    emitPrototypeHeader(out, args);
  }
}

}  // namespace

const GeneratorCommand hdrgenCommand{"hdrgen", usage, check, emit};

const char* atrPrefix(const char* argument) { return std::strcmp(argument, "-") == 0 ? "" : argument; }

}  // namespace tolva
