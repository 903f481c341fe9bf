// vnamegen: writes the header that renames the library's internal functions
// (xsin, xsin_u1, xsinf) to their unmasked vector-ABI symbols for one ISA,
// first in double precision, then in single precision.

#include <cstdio>
#include <string>

#include "args.h"
#include "exit_status.h"
#include "generator.h"
#include "names.h"
#include "output.h"
#include "vabi_names.h"

namespace tolva {
namespace {

constexpr const char* toolName = "vnamegen";

void printUsage(std::FILE* err, const char* invokedAs) {
  std::fprintf(err, "Usage : %s <isa> <Mangled ISA> <DP width> <SP width>\n", invokedAs);
}

// Three macros per row: the function itself, its symbol as a string literal,
// and the finite-math name, which every accuracy variant maps onto the one
// untagged finite symbol.
void emitRenamePass(Output& out, const VectorAbiTarget& target, Precision precision) {
  for (const funcSpec& row : catalogueRows()) {
    if (!hasVectorAbiName(row, precision)) continue;
    const std::string stem = internalStem(row, precision);
    const std::string unmasked = vectorAbiName(VectorAbiVariant::unmasked, target, row, precision);
    const std::string finite = vectorAbiName(VectorAbiVariant::unmaskedFinite, target, row, precision);
    out.print("#define x%s %s\n", stem.c_str(), unmasked.c_str());
    out.print("#define str_x%s \"%s\"\n", stem.c_str(), unmasked.c_str());
    out.print("#define __%s_finite %s\n", stem.c_str(), finite.c_str());
  }
}

}  // namespace

int vnamegenMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  Output out(output);
  if (argc < 5) {
    printUsage(err, invokedName(argc, argv, toolName));
    return exitFailure;
  }
  const char* isa = argv[1];
  const VectorAbiTarget doubles{argv[2], vectorLengthField(isa, argv[3])};
  const VectorAbiTarget singles{argv[2], vectorLengthField(isa, argv[4])};
  emitRenamePass(out, doubles, Precision::dp);
  out.print("\n");
  emitRenamePass(out, singles, Precision::sp);
  return out.finish(toolName, err);
}

}  // namespace tolva
