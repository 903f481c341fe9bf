#include "args.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tolva {

std::int32_t readWidth(const char* text) {
  // strtoll already saturates at its own range; narrowing is then a clamp.
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<std::int32_t>(
      std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tolva
