#include "names.h"

#include <cstdio>

namespace tolva {

std::span<const funcSpec> catalogueRows() {
  static const std::span<const funcSpec> rows = [] {
    std::size_t count = 0;
    while (funcList[count].name != nullptr) ++count;
    return std::span<const funcSpec>(funcList, count);
  }();
  return rows;
}

const char* precisionLetter(Precision precision) { return precision == Precision::dp ? "d" : "f"; }

const char* floatMark(Precision precision) { return precision == Precision::dp ? "" : "f"; }

bool existsIn(const funcSpec& row, Precision precision) {
  return precision == Precision::sp || (row.flags & FLAG_SP_ONLY) == 0;
}

std::string internalStem(const funcSpec& row, Precision precision) {
  std::string stem = row.name;
  stem += floatMark(precision);
  if (row.ulp >= 0) stem += ulpSuffixStr[row.ulpSuffix];
  return stem;
}

std::string exportTag(const funcSpec& row) {
  if (row.ulp < 0) return {};
  char tag[sizeof "_u-2147483648"];  // room for any 32-bit bound
  std::snprintf(tag, sizeof tag, "_u%02d", row.ulp);
  return tag;
}

std::string exportStem(const funcSpec& row, Precision precision, std::string_view width, std::string_view tag) {
  std::string stem = row.name;
  stem += precisionLetter(precision);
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
    if (tag.empty()) name += '_';
    name += isa;
  }
  return name;
}

std::string pairTypeName(std::string_view vectorType) {
  std::string name = "Tolva_";
  name += vectorType;
  name += "_2";
  return name;
}

}  // namespace tolva
