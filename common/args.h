#pragma once

#include <cstdint>

namespace tolva {

// Reads a width argument as a base-10 integer: leading white space and a
// sign are allowed, reading stops at the first character that is not a
// digit, and text without digits gives 0. Values beyond the 32-bit range are
// clamped to it instead of wrapping.
[[nodiscard]] std::int32_t readWidth(const char* text);

}  // namespace tolva
