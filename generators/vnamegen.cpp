// vnamegen: writes the header that renames the library's internal functions
// (xsin, xsin_u1, xsinf) to their unmasked vector-ABI symbols for one ISA,
// first in double precision, then in single precision.

#include "vnamegen.h"

#include <string>

#include "generator.h"
#include "names.h"
#include "vabi_names.h"
#include "widths.h"

namespace tolva {
namespace {

// Three macros per row: the function itself, its symbol as a string literal,
// and the finite-math name, which every accuracy variant maps onto the one
// untagged finite symbol.
void emitVectorAbiRenames(Output& out, const VectorAbiTarget& target, Precision precision) {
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

void emit(Output& out, Arguments args) {
  const char* isa = args[0];
  const PerPrecision<VectorAbiTarget> targets{{args[1], widthInNames(isa, args[2])},
                                              {args[1], widthInNames(isa, args[3])}};
  emitVectorAbiRenames(out, targets.dp, Precision::dp);
  out.print("\n");
  emitVectorAbiRenames(out, targets.sp, Precision::sp);
}

}  // namespace

const GeneratorCommand vnamegenCommand{vnamegenCommandLine, nullptr, emit};

}  // namespace tolva
