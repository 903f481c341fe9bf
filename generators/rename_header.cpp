// The rename header: x macros that map the library's internal names to one
// build's exported names, with y macros for the variant build, and under
// DETERMINISTIC the x macros of the variant build alone.

#include <string>

#include "hdrgen.h"

namespace tolva {
namespace {

// One pass of x macros over the table; with y macros, each x line is followed
// by the y line that names the prefixed variant.
void emitMacroPass(Output& out, const BuildNames& build, Precision precision, const char* xVariant, bool withY) {
  for (const funcSpec& row : catalogueRows()) {
    const std::string stem = internalStem(row, precision);
    const std::string tag = exportTag(row);
    out.print("#define x%s %s\n", stem.c_str(), build.name(xVariant, row, precision, tag).c_str());
    if (withY) out.print("#define y%s %s\n", stem.c_str(), build.name(build.prefix, row, precision, tag).c_str());
  }
}

}  // namespace

void emitRenameHeader(Output& out, Arguments args) {
  const BuildNames build{atrPrefix(args[0]), {args[1], args[2]}, args.size() == 4 ? args[3] : nullptr};
  out.print("#ifndef DETERMINISTIC\n\n");
  emitMacroPass(out, build, Precision::dp, "", true);
  out.print("\n");
  emitMacroPass(out, build, Precision::sp, "", true);
  out.print("\n#else //#ifndef DETERMINISTIC\n\n");
  emitMacroPass(out, build, Precision::dp, build.prefix, false);
  out.print("\n");
  emitMacroPass(out, build, Precision::sp, build.prefix, false);
  out.print("\n#endif // #ifndef DETERMINISTIC\n");
}

}  // namespace tolva
