/*
 * Builds the names of table rows from their parts. Internal stems take the suffix that ulpSuffix
 * selects, exported names a decimal tag made from ulp; a negative ulp leaves out both. exportStem
 * joins name, precision letter, width and tag, and exportedName wraps that stem in the prefix,
 * variant and isa.
 */
#include "names.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tolva {

std::span<const funcSpec> catalogueRows() {
  // Counted once, on the first call; the span stops before the null-named terminator.
  static const std::span<const funcSpec> rows = [] {
    std::size_t count = 0;
    while (funcList[count].name != nullptr) ++count;
    return std::span<const funcSpec>(funcList, count);
  }();
  return rows;
}

bool existsIn(const funcSpec& row, Precision precision) {
  return precision == Precision::sp || (row.flags & FLAG_SP_ONLY) == 0;
}

std::string internalStem(const funcSpec& row, Precision precision) {
  std::string stem = row.name;
  stem += floatMark[precision];
  if (row.ulp >= 0) stem += ulpSuffixStr[row.ulpSuffix];
  return stem;
}

std::string accuracyTag(std::int32_t ulp, int minimumDigits) {
  std::array<char, 16> digits{};
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), ulp).ptr - digits.data());
  std::string tag = "_u";
  // Pads short numbers and never truncates: with two digits as the minimum, 5 gives _u05 and 3500
  // gives _u3500.
  tag.append(static_cast<std::size_t>(std::max(0, minimumDigits - static_cast<int>(length))), '0');
  tag.append(digits.data(), length);
  return tag;
}

std::string exportTag(const funcSpec& row) { return row.ulp >= 0 ? accuracyTag(row.ulp, 2) : std::string(); }

std::string exportStem(const funcSpec& row, Precision precision, std::string_view width, std::string_view tag) {
  std::string stem = row.name;
  stem += precisionLetter[precision];
  stem += width;
  stem += tag;
  return stem;
}

std::string exportedName(std::string_view variant, const funcSpec& row, Precision precision, std::string_view width,
                         std::string_view tag, const char* isa) {
  std::string name = "Tolva_";
  name += variant;
  name += exportStem(row, precision, width, tag);
  if (isa != nullptr) {
    // A tag already separates width from isa; without one, the underscore keeps them apart.
    if (tag.empty()) name += '_';
    name += isa;
  }
  return name;
}

std::string pairTypeName(std::string_view vectorType) {
  std::string name = "Tolva_";
  name += vectorType;
  std::replace(name.begin(), name.end(), ' ', '_');
  name += "_2";
  return name;
}

}  // namespace tolva
