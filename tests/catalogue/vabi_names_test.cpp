#include "vabi_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "math_library.h"
#include "table_row.h"

namespace tolva {
namespace {

using enum VectorAbiVariant;

TEST(VectorAbiNames, ComposeEveryField) {
  const VectorAbiTarget b2{"b", "2"};
  const VectorAbiTarget b4{"b", "4"};
  const VectorAbiTarget sx{"s", "x"};
  struct Case {
    VectorAbiVariant variant;
    const VectorAbiTarget& target;
    const funcSpec& r;
    Precision precision;
    const char* expected;
  };
  // In _ZGVbM2v___sin_finite_u35 the target gives b and 2, the variant M and the finite form, and
  // the row v, sin and _u35. unmaskedFinite drops the accuracy tag even at 35 or 3500, where
  // maskedFinite keeps it. Pointer arguments follow the precision: l8 for dp, l4 for sp.
  const Case cases[] = {
      {unmasked, b2, row("sin", 35), Precision::dp, "_ZGVbN2v_sin_u35"},
      {masked, b2, row("sin", 35), Precision::dp, "_ZGVbM2v_sin_u35"},
      {unmaskedFinite, b2, row("sin", 35), Precision::dp, "_ZGVbN2v___sin_finite"},
      {maskedFinite, b2, row("sin", 35), Precision::dp, "_ZGVbM2v___sin_finite_u35"},
      {unmasked, b2, row("sin", 10), Precision::dp, "_ZGVbN2v_sin"},
      {maskedFinite, b2, row("sin", 10), Precision::dp, "_ZGVbM2v___sin_finite"},
      {unmasked, b4, row("sincos", 35), Precision::sp, "_ZGVbN4vl4l4_sincosf_u35"},
      {unmasked, b2, row("sincos", 35), Precision::dp, "_ZGVbN2vl8l8_sincos_u35"},
      {unmasked, b2, row("ldexp", -1), Precision::dp, "_ZGVbN2vv_ldexp"},
      {maskedFinite, b2, row("ilogb", -1), Precision::dp, "_ZGVbM2v___ilogb_finite"},
      {unmasked, b2, row("fma", -1), Precision::dp, "_ZGVbN2vvv_fma"},
      {unmasked, b4, row("modf", -1), Precision::sp, "_ZGVbN4vl4_modff"},
      {unmasked, b2, row("modf", -1), Precision::dp, "_ZGVbN2vl8_modf"},
      {unmasked, b4, row("fastsin", 3500), Precision::sp, "_ZGVbN4v_fastsinf_u3500"},
      {maskedFinite, b4, row("fastsin", 3500), Precision::sp, "_ZGVbM4v___fastsinf_finite_u3500"},
      {unmaskedFinite, b4, row("fastsin", 3500), Precision::sp, "_ZGVbN4v___fastsinf_finite"},
      {unmasked, sx, row("sin", 35), Precision::dp, "_ZGVsNxv_sin_u35"},
      {masked, sx, row("sin", 35), Precision::dp, "_ZGVsMxv_sin_u35"},
      {masked, b4, row("atan2", 35), Precision::sp, "_ZGVbM4vv_atan2f_u35"},
  };
  for (const Case& c : cases) EXPECT_EQ(vectorAbiName(c.variant, c.target, c.r, c.precision), c.expected);
}

// The rows are made by hand because no bound in the table lies next to the threshold: 15 and 35
// are the nearest.
TEST(VectorAbiNames, AccuracyTagStartsAtTwentyTenthsOfAnUlp) {
  const funcSpec nineteen{"f", 19, 0, 0, 0};
  const funcSpec twenty{"f", 20, 0, 0, 0};
  const VectorAbiTarget target{"b", "2"};
  EXPECT_EQ(vectorAbiName(unmasked, target, nineteen, Precision::dp), "_ZGVbN2v_f");
  EXPECT_EQ(vectorAbiName(maskedFinite, target, nineteen, Precision::dp), "_ZGVbM2v___f_finite");
  EXPECT_EQ(vectorAbiName(unmasked, target, twenty, Precision::dp), "_ZGVbN2v_f_u20");
  EXPECT_EQ(vectorAbiName(maskedFinite, target, twenty, Precision::dp), "_ZGVbM2v___f_finite_u20");
}

// The filter goes by row, not by base name: sqrt has names at bound 35 and none at 5. It also
// depends on the precision, as fastpow has names in sp alone.
TEST(VectorAbiNames, RowFilterFollowsTheFlags) {
  EXPECT_FALSE(hasVectorAbiName(row("sqrt", 5), Precision::dp));
  EXPECT_FALSE(hasVectorAbiName(row("sqrt", 5), Precision::sp));
  EXPECT_FALSE(hasVectorAbiName(row("getInt", -1), Precision::sp));
  EXPECT_FALSE(hasVectorAbiName(row("getPtr", -1), Precision::dp));
  EXPECT_FALSE(hasVectorAbiName(row("fastpow", 3500), Precision::dp));
  EXPECT_TRUE(hasVectorAbiName(row("fastpow", 3500), Precision::sp));
  EXPECT_TRUE(hasVectorAbiName(row("sqrt", 35), Precision::dp));
  EXPECT_TRUE(hasVectorAbiName(row("ldexp", -1), Precision::sp));
  const auto rowsIn = [](Precision precision) {
    return std::ranges::count_if(catalogueRows(), [&](const funcSpec& r) { return hasVectorAbiName(r, precision); });
  };
  // Of the table's 77 rows, six have no name in dp and three have none in sp, so a new row or a
  // changed flag can move these counts.
  EXPECT_EQ(rowsIn(Precision::dp), 71);
  EXPECT_EQ(rowsIn(Precision::sp), 74);
}

// Each of these names is a symbol the library defines once: a clash would be
// a duplicate definition in its build.
TEST(VectorAbiNames, DefinedSymbolsAreUniquePerPrecision) {
  const VectorAbiTarget target{"b", "2"};
  for (Precision precision : bothPrecisions) {
    // unmaskedFinite is left out because its names carry no accuracy tag: the sin rows at 10 and
    // 35 would both become _ZGVbN2v___sin_finite.
    for (VectorAbiVariant variant : {unmasked, masked, maskedFinite}) {
      std::set<std::string> names;
      for (const funcSpec& r : catalogueRows()) {
        if (!hasVectorAbiName(r, precision)) continue;
        const std::string name = vectorAbiName(variant, target, r, precision);
        EXPECT_TRUE(names.insert(name).second) << name;
      }
    }
  }
}

// The C functions whose vector-ABI names are those a compiler derives from
// the C name: a name that no row has would leave its function out of the
// declarations header without a word.
TEST(MathLibraryFunctions, AreRowsOfTheTable) {
  // One row of that name is enough, whatever its bound, and table rows that the list lacks are not
  // reported.
  for (const MathLibraryFunction& function : mathLibraryFunctions)
    EXPECT_TRUE(std::ranges::any_of(catalogueRows(), [&](const funcSpec& r) { return r.name == function.name; }))
        << function.name;
  EXPECT_EQ(mathLibraryFunction("sincospi"), nullptr);
  EXPECT_TRUE(mathLibraryFunction("fabs")->expandedInLine);
  EXPECT_FALSE(mathLibraryFunction("cbrt")->expandedInLine);
}

// The rows whose names C's <math.h> does not have. Any other row is a C
// function, and must be in the math library's list to be declared for loops
// of it: a row added without that entry would be left out without a word.
TEST(MathLibraryFunctions, ListEveryRowButTheLibrarysOwn) {
  const std::set<std::string_view> notInMathH = {
      "expfrexp", "frfrexp",             // frexp's two results, one function each
      "fastsin",  "fastcos", "fastpow",  // faster, far less accurate forms of C's
      "sincospi",                        // sinpi and cospi at once, which C does not have
      "getInt",   "getPtr",              // the library's own, of int arguments: no math
  };
  for (const funcSpec& r : catalogueRows())
    EXPECT_NE(mathLibraryFunction(r.name) != nullptr, notInMathH.contains(r.name)) << r.name;
}

}  // namespace
}  // namespace tolva
