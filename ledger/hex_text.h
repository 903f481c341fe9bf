#pragma once

// Lowercase hexadecimal, as the map file's keys, marks and temporary names
// write numbers.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tolva::ledger {

inline constexpr char hexDigits[] = "0123456789abcdef";

// The value in sixteen digits, leading zeros kept.
inline std::string sixteenDigits(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

}  // namespace tolva::ledger
