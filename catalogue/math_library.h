#pragma once

// The functions of C's <math.h> that rows of the table implement under the
// same name: those of C23, and sincos and exp10, which glibc's libm declares
// too. A row of such a name whose vector-ABI names carry no accuracy tag
// exports the very symbols that a vectorising compiler derives from the C
// name (_ZGVbN2v_cbrt for cbrt), so a loop of the C function can call it.

#include <string_view>

namespace tolva {

// A release of glibc.
struct GlibcRelease {
  int major;
  int minor;
};

struct MathLibraryFunction {
  std::string_view name;  // of the double-precision function; "f" follows in single precision
  // Compilers expand its calls in line, an instruction or two, and never call
  // a vector variant of it.
  bool expandedInLine;
  // For a function that older C libraries lack, the first glibc release that
  // has it (in both precisions); {0, 0} for one that every C library has.
  GlibcRelease inGlibcSince = {0, 0};
};

// clang-format off
inline constexpr MathLibraryFunction mathLibraryFunctions[] = {
  {"sin", false},    {"cos", false},       {"sincos", false},   {"tan", false},       {"asin", false},
  {"acos", false},   {"atan", false},      {"atan2", false},    {"log", false},       {"cbrt", false},
  {"exp", false},    {"pow", false},       {"sinh", false},     {"cosh", false},      {"tanh", false},
  {"asinh", false},  {"acosh", false},     {"atanh", false},    {"exp2", false},      {"exp10", false},
  {"expm1", false},  {"log10", false},     {"log2", false},     {"log1p", false},
  {"sinpi", false, {2, 41}},               {"cospi", false, {2, 41}},
  {"ldexp", false},  {"ilogb", false},     {"fma", true},       {"sqrt", true},       {"hypot", false},
  {"fabs", true},    {"copysign", true},   {"fmax", true},      {"fmin", true},       {"fdim", false},
  {"trunc", true},   {"floor", true},      {"ceil", true},      {"round", true},      {"rint", true},
  {"nextafter", false}, {"fmod", false},   {"remainder", false}, {"modf", false},     {"lgamma", false},
  {"tgamma", false}, {"erf", false},       {"erfc", false},
};
// clang-format on

// The C function of that name; null for a name that <math.h> does not have.
[[nodiscard]] const MathLibraryFunction* mathLibraryFunction(std::string_view name);

}  // namespace tolva
