#pragma once

// The rule that composes the vector-ABI symbol names of the table's rows:
//   "_ZGV", ISA letter, "N" or "M", vector length, parameter string, "_",
//   then the scalar name (name, float mark, accuracy tag) or its finite form.
// The rename header maps the internal names onto these symbols and the masked
// wrappers call and alias the very same symbols; both are written by two
// separate runs, so they agree only because both compose the names here.

#include <string>
#include <string_view>

#include "function_table.h"
#include "names.h"

namespace tolva {

// The fields of the names of one precision that come from the command line.
struct VectorAbiTarget {
  std::string_view isaLetter;     // the mangled ISA, copied unchanged
  std::string_view vectorLength;  // the width as names carry it (widthInNames)
};

// Whether the row has vector-ABI names in the precision: not for rows flagged
// FLAG_NO_VECTOR_ABI, nor in double precision for single-only functions, nor
// for shapes that take no vectors.
[[nodiscard]] bool hasVectorAbiName(const funcSpec& row, Precision precision);

// The accuracy tag of the row's vector-ABI names, "_u" and the bound, for
// bounds of 2.0 ULP and more; bounds under that, and exact functions, go
// untagged, so that their names are those compilers derive from the C
// function's name (_ZGVbN2v_sin).
[[nodiscard]] std::string vectorAbiTag(const funcSpec& row);

enum class VectorAbiVariant {
  unmasked,        // _ZGVbN2v_sin_u35: what the library defines
  masked,          // _ZGVbM2v_sin_u35: the wrapper that takes a mask
  unmaskedFinite,  // _ZGVbN2v___sin_finite: never tagged, so accuracy variants share it
  maskedFinite,    // _ZGVbM2v___sin_finite_u35: tagged after "_finite", so each row has its own
};

// One variant of the row's name in the precision. The row must have
// vector-ABI names (hasVectorAbiName).
[[nodiscard]] std::string vectorAbiName(VectorAbiVariant variant, const VectorAbiTarget& target, const funcSpec& row,
                                        Precision precision);

}  // namespace tolva
