#pragma once

// The width arguments of the generators, read in one place: as numbers
// (the dispatcher table and the aliases print them), as text (the other
// generators copy them into names), with a sign that selects the precision
// (the tools that write one precision per run), as the "x" of the scalable
// ISA, and as the lane counts of the builds whose forms compilers call.

#include <cstdint>
#include <optional>
#include <string_view>

#include "precision.h"

namespace tolva {

// Reads a width argument as a base-10 integer: leading white space and a
// sign are allowed, reading stops at the first character that is not a
// digit, and text without digits gives 0. Values beyond the 32-bit range are
// clamped to it instead of wrapping.
[[nodiscard]] std::int32_t readWidth(const char* text);

// A width whose sign selects the precision: negative for single, anything
// else for double.
struct SignedWidth {
  Precision precision;
  // The magnitude of the number read, exact for the most negative one.
  std::int64_t magnitude;
  // The text as a vector length: without its first character when the
  // number is negative, which drops the sign of a plain "-4".
  std::string_view lengthText;
};
[[nodiscard]] SignedWidth readSignedWidth(const char* text);

// Whether the ISA is the scalable one, whose vectors have the CPU's length:
// the ISA name exactly "sve", nothing else.
[[nodiscard]] bool isScalableIsa(std::string_view isa);

// The width text of the names of the ISA's functions: "x" for the scalable
// ISA, otherwise the width text exactly as given, never re-formatted ("08"
// stays "08").
[[nodiscard]] std::string_view widthInNames(std::string_view isa, std::string_view width);

// Reads the width of a vector-ABI build whose forms a compiler derives from
// its clauses: plain decimal digits, and a number of lanes that a vector can
// have, a power of two from 1 to 64. Any other text gives nothing, since
// a compiler's clones could never match it.
[[nodiscard]] std::optional<int> readLaneCount(std::string_view text);

}  // namespace tolva
