#pragma once

// What a vectorising compiler makes of a `declare simd` directive: the
// vector-ABI variants ("clones") of the declared function that it takes to
// exist, and may call from any loop it vectorises for an ISA that can run
// them. These are gcc 12's rules, found by compiling definitions and loops
// with gcc 12 for x86-64 and AArch64. clang 14 calls none of these clones:
// its loops reach vector variants only through its own list (-fveclib).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "precision.h"
#include "shapes.h"

namespace tolva {

struct Architecture {
  const char* name;
  const char* macro;  // the macro that every compile for it defines
  // gcc makes no clones of a function whose operands, pointers included,
  // differ in size (a float and a float *, a double and an int).
  bool equalSizesOnly;
  // Each directive gives clones of half-size vectors too, of half the lanes.
  bool halfVectors;
  // A simdlen clause of more lanes than a register holds gives clones that
  // pass each vector in several registers; where it does not, it gives none.
  bool vectorsInPieces;
};

inline constexpr Architecture x86_64{"x86-64", "__x86_64__", false, false, true};
inline constexpr Architecture aarch64{"AArch64", "__aarch64__", true, true, false};

// A mangled ISA letter of the vector ABI.
struct VectorIsa {
  char letter;
  const Architecture* architecture;
  // The macro that a compile whose code may use this ISA defines; null for
  // the architecture's baseline, which every compile may use.
  const char* enabledBy;
  int floatingBits;  // the vector registers of floating-point lanes
  int integerBits;   // and of integer lanes
};

// Each architecture's ISAs in the order in which code that may use one may
// also use those before it.
// clang-format off
inline constexpr VectorIsa vectorIsas[] = {
    {'b', &x86_64,  nullptr,       128, 128},
    {'c', &x86_64,  "__AVX__",     256, 128},
    {'d', &x86_64,  "__AVX2__",    256, 256},
    {'e', &x86_64,  "__AVX512F__", 512, 512},
    {'n', &aarch64, nullptr,       128, 128},
};
// clang-format on

// The ISA of the letter; null for a letter that the rules do not know.
[[nodiscard]] const VectorIsa* vectorIsa(char letter);

// One clone: a function of that many lanes for the ISA.
struct Clone {
  const VectorIsa* isa;
  int lanes;
  bool operator==(const Clone&) const = default;
};

// The clones of one directive with a vector-ABI form of one precision, for
// the given ISAs of one architecture: with no simdlen clause, the lanes of
// each ISA's registers of the function's characteristic type (its result,
// or its first parameter when it returns nothing); with one, its lanes for
// every ISA. No clones at all where the architecture refuses the form.
[[nodiscard]] std::vector<Clone> directiveClones(const Prototype& form, Precision precision,
                                                 std::span<const VectorIsa* const> isas, std::optional<int> simdlen);

// Whether the architecture makes no clones of the form in the precision.
[[nodiscard]] bool refusesForm(const Architecture& architecture, const Prototype& form, Precision precision);

// Why the clone does not pass its vectors as the library's form of the same
// name takes them, one whole vector per operand; empty when it does. A clone
// whose vector of some operand is wider than the ISA's registers of its kind
// passes it in pieces (AVX's 256-bit vectors of integers, in two registers).
[[nodiscard]] std::string splitOperand(const Clone& clone, const Prototype& form, Precision precision);

}  // namespace tolva
