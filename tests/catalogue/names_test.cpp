#include "names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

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
      EXPECT_GE(r.funcType, 0);
      EXPECT_LE(r.funcType, (r.flags & FLAG_NO_VECTOR_ABI) ? 8 : 6) << r.name;
    }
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
