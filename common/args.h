#pragma once

#include <cstdint>

namespace tolva {

// Reads a width argument the way the tools always have, as a base-10 integer
// with leading white space and a sign allowed, stopping at the first
// character that is not a digit, and giving 0 for text without digits.
// Values beyond the 32-bit range are clamped to it instead of wrapping.
[[nodiscard]] std::int32_t readWidth(const char* text);

// The name the tool was invoked by, for its usage text; the fallback when the
// caller passed no zeroth argument at all.
[[nodiscard]] const char* invokedName(int argc, char** argv, const char* fallback);

}  // namespace tolva
