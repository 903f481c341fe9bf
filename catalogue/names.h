#pragma once

// The rules that compose names from a row of the function table. Every
// generator builds its names here, so no two generators can disagree on the
// name of a function.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "function_table.h"
#include "precision.h"

namespace tolva {

// The 77 rows of funcList, in table order, without the terminator.
[[nodiscard]] std::span<const funcSpec> catalogueRows();

// The precision letter of an exported name.
inline constexpr PerPrecision<const char*> precisionLetter{"d", "f"};
// The float mark of internal macro names and vector-ABI names.
inline constexpr PerPrecision<const char*> floatMark{"", "f"};

// Whether the row has a name in the precision, by its flags: single-precision
// functions have none in double precision.
[[nodiscard]] bool existsIn(const funcSpec& row, Precision precision);

// The stem of the internal macro names (xsin, str_xsin_u1, __sinf_finite):
// the base name, the float mark, and the row's accuracy suffix, which only
// rows with an accuracy bound carry.
[[nodiscard]] std::string internalStem(const funcSpec& row, Precision precision);

// "_u" and an accuracy bound in tenths of an ULP, with at least the given
// number of digits: accuracyTag(5, 2) is "_u05", accuracyTag(3500, 1) "_u3500".
[[nodiscard]] std::string accuracyTag(std::int32_t ulp, int minimumDigits);

// The accuracy tag of an exported name: the bound with at least two digits
// (_u05, _u35, _u3500), or nothing for a row without a bound.
[[nodiscard]] std::string exportTag(const funcSpec& row);

// Base name, precision letter, width and accuracy tag: the part of an
// exported name that the dispatcher's companion names share (pnt_sind2_u35).
[[nodiscard]] std::string exportStem(const funcSpec& row, Precision precision, std::string_view width,
                                     std::string_view tag);

// An exported name: "Tolva_", the variant prefix, the stem and, for the name
// of one ISA's build (isa not null), the ISA name, after a "_" only when the
// name has no accuracy tag: Tolva_sind2_u35avx2, Tolva_fabsd2_avx2.
[[nodiscard]] std::string exportedName(std::string_view variant, const funcSpec& row, Precision precision,
                                       std::string_view width, std::string_view tag, const char* isa);

// The name of a pair of two vectors of the given type, Tolva_<type>_2, with
// every space of a type name such as "vector double" made an underscore so
// that the name is one identifier.
[[nodiscard]] std::string pairTypeName(std::string_view vectorType);

}  // namespace tolva
