#include "widths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tolva {
namespace {

TEST(Widths, ReadAsNumbersTheWayStrtolReadsThem) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"2", 2},
      {"-4", -4},
      {" +8", 8},
      {"8x", 8},
      {"two", 0},
      {"", 0},
      {"08", 8},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(readWidth(text), value) << text;
}

// The sign selects the precision; a negative width keeps its magnitude
// whole and names vectors by its text after the first character.
TEST(Widths, SignSelectsThePrecision) {
  struct Case {
    const char* text;
    Precision precision;
    std::int64_t magnitude;
    std::string lengthText;
  };
  const Case cases[] = {
      {"2", Precision::dp, 2, "2"},
      {"0", Precision::dp, 0, "0"},
      {"two", Precision::dp, 0, "two"},
      {"+8", Precision::dp, 8, "+8"},
      {"-4", Precision::sp, 4, "4"},
      {"-4x", Precision::sp, 4, "4x"},
      {" -4", Precision::sp, 4, "-4"},  // only the first character goes, whatever it is
      {"-99999999999", Precision::sp, 2147483648, "99999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SignedWidth width = readSignedWidth(c.text);
    EXPECT_EQ(width.precision, c.precision);
    EXPECT_EQ(width.magnitude, c.magnitude);
    EXPECT_EQ(width.lengthText, c.lengthText);
  }
}

// The builds' widths that compilers derive clones of: whole texts of digits
// that make a power of two a vector can have.
TEST(Widths, LaneCountsArePowersOfTwoUpTo64InPlainDigits) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1},
      {"2", 2},
      {"64", 64},
      {"08", 8},
      {"0", std::nullopt},
      {"3", std::nullopt},
      {"128", std::nullopt},
      {"-2", std::nullopt},
      {"+2", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"2x", std::nullopt},
      {"", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, lanes] : cases) EXPECT_EQ(readLaneCount(text), lanes) << text;
}

TEST(Widths, OnlyTheExactNameSveHasNoFixedLength) {
  EXPECT_EQ(widthInNames("sve", "2"), "x");
  EXPECT_EQ(widthInNames("sve", ""), "x");
  for (const char* isa : {"SVE", "Sve", "sve2", "sv", " sve", "sve ", "", "sse2"}) {
    EXPECT_FALSE(isScalableIsa(isa)) << isa;
    EXPECT_EQ(widthInNames(isa, "08"), "08") << isa;
  }
}

}  // namespace
}  // namespace tolva
