#include "widths.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace tolva {

std::int32_t readWidth(const char* text) {
  // strtoll already saturates at its own range; narrowing is then a clamp.
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<std::int32_t>(
      std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

SignedWidth readSignedWidth(const char* text) {
  const std::int32_t value = readWidth(text);
  if (value >= 0) return SignedWidth{Precision::dp, value, text};
  // In 64 bits, so that the magnitude of the most negative width is exact.
  return SignedWidth{Precision::sp, -static_cast<std::int64_t>(value), std::string_view(text).substr(1)};
}

bool isScalableIsa(std::string_view isa) { return isa == "sve"; }

std::string_view widthInNames(std::string_view isa, std::string_view width) {
  return isScalableIsa(isa) ? std::string_view("x") : width;
}

std::optional<int> readLaneCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 64 || (value & (value - 1)) != 0)
    return std::nullopt;
  return value;
}

}  // namespace tolva
