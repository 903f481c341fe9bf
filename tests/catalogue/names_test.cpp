#include "names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "shapes.h"
#include "table_row.h"

namespace tolva {
namespace {

TEST(Catalogue, HasSeventySevenRowsBeforeTheTerminator) {
  EXPECT_EQ(catalogueRows().size(), 77u);
  EXPECT_EQ(funcList[77].name, nullptr);
  EXPECT_STREQ(catalogueRows().front().name, "sin");
  EXPECT_STREQ(catalogueRows().back().name, "getPtr");
}

// The uniqueness of every generated name rests on these.
TEST(Catalogue, NamesAreUniquePerPrecision) {
  for (Precision precision : bothPrecisions) {
    std::set<std::string> macros;
    std::set<std::string> exported;
    for (const funcSpec& r : catalogueRows()) {
      EXPECT_TRUE(macros.insert(internalStem(r, precision)).second) << internalStem(r, precision);
      const std::string name = exportedName("", r, precision, "2", exportTag(r), "isa");
      EXPECT_TRUE(exported.insert(name).second) << name;
    }
  }
}

// What every row keeps to, and the generators rely on. Some fields are
// printed nowhere for some rows (the suffix index of a row without accuracy
// bound, the vector-ABI flag of an int shape), so the outputs alone would
// not show a change to them.
TEST(Catalogue, RowsKeepTheTableInvariants) {
  const std::map<std::int32_t, std::int32_t> boundOfSuffix{{1, 10}, {2, 5}, {3, 35}, {4, 15}, {5, 3500}};
  const std::set<std::int32_t> boundsOfTheDefaultVariant{-1, 10, 35};
  std::map<std::string, int> rowsNamed;
  for (const funcSpec& r : catalogueRows()) {
    SCOPED_TRACE(r.name);
    EXPECT_GE(r.ulp, -1);  // -1 alone marks a row without accuracy bound
    if (r.ulpSuffix == 0) {
      EXPECT_TRUE(boundsOfTheDefaultVariant.contains(r.ulp)) << r.ulp;
    } else {
      ASSERT_TRUE(boundOfSuffix.contains(r.ulpSuffix)) << r.ulpSuffix;
      EXPECT_EQ(r.ulp, boundOfSuffix.at(r.ulpSuffix));
    }
    EXPECT_EQ(r.flags & ~std::uint32_t{FLAG_NO_VECTOR_ABI | FLAG_SP_ONLY}, 0u);
    ASSERT_NE(shapeOf(r), nullptr) << r.funcType;
    // Every row with vector-ABI names has a shape that has them.
    if ((r.flags & FLAG_NO_VECTOR_ABI) == 0) {
      EXPECT_TRUE(shapeOf(r)->vectorAbi.has_value()) << r.funcType;
    }
    EXPECT_LE(++rowsNamed[r.name], 3);
  }
}

TEST(ExportedNames, FollowTheAccuracyTagRule) {
  const funcSpec ulpZero{"zero", 0, 0, 0, 0};
  const funcSpec ulpNineteen{"nineteen", 19, 0, 0, 0};
  struct Case {
    const funcSpec& r;
    Precision precision;
    const char* isa;
    std::string expected;
  };
  const Case cases[] = {
      {row("sin", 35), Precision::dp, nullptr, "Tolva_sind2_u35"},
      {row("sin", 35), Precision::dp, "avx2", "Tolva_sind2_u35avx2"},
      {row("sin", 10), Precision::sp, "avx2", "Tolva_sinf2_u10avx2"},
      {row("fabs", -1), Precision::dp, nullptr, "Tolva_fabsd2"},
      {row("fabs", -1), Precision::dp, "avx2", "Tolva_fabsd2_avx2"},
      {row("fabs", -1), Precision::dp, "", "Tolva_fabsd2_"},
      {row("sqrt", 5), Precision::dp, "sse2", "Tolva_sqrtd2_u05sse2"},
      {row("fastsin", 3500), Precision::sp, nullptr, "Tolva_fastsinf2_u3500"},
      {ulpZero, Precision::dp, nullptr, "Tolva_zerod2_u00"},
      {ulpNineteen, Precision::dp, nullptr, "Tolva_nineteend2_u19"},
  };
  for (const Case& c : cases) EXPECT_EQ(exportedName("", c.r, c.precision, "2", exportTag(c.r), c.isa), c.expected);
  EXPECT_EQ(exportedName("alt_", row("sin", 35), Precision::dp, "2", "_u35", "sse2"), "Tolva_alt_sind2_u35sse2");
}

TEST(PairTypeNames, AreOneIdentifier) {
  EXPECT_EQ(pairTypeName("__m128d"), "Tolva___m128d_2");
  EXPECT_EQ(pairTypeName("vector unsigned  int"), "Tolva_vector_unsigned__int_2");
  EXPECT_EQ(pairTypeName("a\tb"), "Tolva_a\tb_2");  // only spaces are made underscores
}

TEST(InternalNames, CarryTheSuffixNotTheTag) {
  const std::pair<const funcSpec*, std::string> cases[] = {
      {&row("sin", 35), "sin"},      {&row("sin", 10), "sin_u1"},    {&row("sqrt", -1), "sqrt"},
      {&row("sqrt", 5), "sqrt_u05"}, {&row("sqrt", 35), "sqrt_u35"}, {&row("fastsin", 3500), "fastsin_u3500"},
  };
  for (const auto& [r, expected] : cases) {
    EXPECT_EQ(internalStem(*r, Precision::dp), expected);
    EXPECT_EQ(internalStem(*r, Precision::sp),
              std::string(r->name) + "f" + expected.substr(std::string(r->name).size()));
  }
  // A row without accuracy bound never takes a suffix, whatever its index.
  const funcSpec untagged{"odd", -1, 3, 0, 0};
  EXPECT_EQ(internalStem(untagged, Precision::sp), "oddf");
}

}  // namespace
}  // namespace tolva
