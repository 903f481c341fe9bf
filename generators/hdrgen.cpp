// hdrgen: writes the rename header that maps the library's internal function
// names to one build's exported names, or the part of the public header that
// declares one ISA build's functions. The number of arguments picks the mode.

#include "hdrgen.h"

#include <cstring>

#include "generator.h"

namespace tolva {
namespace {

void emit(Output& out, Arguments args) {
  if (renameHeaderArguments.takes(args.size())) {
    emitRenameHeader(out, args);
  } else {
    emitPrototypeHeader(out, args);
  }
}

}  // namespace

const GeneratorCommand hdrgenCommand{hdrgenCommandLine, nullptr, emit};

const char* atrPrefix(const char* argument) { return std::strcmp(argument, "-") == 0 ? "" : argument; }

}  // namespace tolva
