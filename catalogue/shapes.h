#pragma once

// The prototype shapes that the funcType codes of the function table stand
// for, written down once: what a function takes and returns under its
// exported names and under its vector-ABI names, and in which precisions it
// is declared. Each generator only spells these operands in its own C text.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "function_table.h"

namespace tolva {

// What a prototype takes or returns, before a generator spells it.
enum class Operand : unsigned char {
  vector,          // the vector type of the precision
  intVector,       // the integer vector that goes with it
  pair,            // two vectors of the precision: the results of the sincos and modf shapes
  integer,         // int
  pointer,         // void *
  elementPointer,  // a pointer to elements of the vector, one element per lane
  nothing,         // no result: the results are stored through pointer parameters
};

struct Prototype {
  Operand result;
  std::array<Operand, 3> parameterSlots;
  std::size_t arity;

  [[nodiscard]] constexpr std::span<const Operand> parameters() const { return {parameterSlots.data(), arity}; }
  // The int shapes take and return no vectors; the library dispatches and
  // declares them without an accuracy tag.
  [[nodiscard]] bool handlesVectors() const;
  [[nodiscard]] bool uses(Operand operand) const;
};

struct PrototypeShape {
  Prototype exported;                  // under the exported names (Tolva_sind2_u35)
  std::optional<Prototype> vectorAbi;  // under the vector-ABI names, for the shapes that have them
  bool declaredInSinglePrecision;      // the integer-vector shapes are declared in double precision only
  // Whether the masked vector-ABI variant is exported a second time, as a
  // weak alias under the masked finite-math name: for the shapes of one or
  // two vector parameters and the modf shape, not for those with an integer
  // vector, with three parameters or with results stored through two
  // pointers.
  bool maskedFiniteAlias;
};

// Indexed by funcType.
// clang-format off
inline constexpr std::array<PrototypeShape, 9> prototypeShapes = {{
  //        exported: result, parameters, arity                                                   vector-ABI form                                                                                        single finite alias
  /* 0 */ {{Operand::vector,    {Operand::vector},                                  1}, Prototype{Operand::vector,    {Operand::vector},                                                  1}, true,  true},
  /* 1 */ {{Operand::vector,    {Operand::vector, Operand::vector},                 2}, Prototype{Operand::vector,    {Operand::vector, Operand::vector},                                 2}, true,  true},
  /* 2 */ {{Operand::pair,      {Operand::vector},                                  1}, Prototype{Operand::nothing,   {Operand::vector, Operand::elementPointer, Operand::elementPointer}, 3}, true,  false},
  /* 3 */ {{Operand::vector,    {Operand::vector, Operand::intVector},              2}, Prototype{Operand::vector,    {Operand::vector, Operand::intVector},                              2}, false, false},
  /* 4 */ {{Operand::intVector, {Operand::vector},                                  1}, Prototype{Operand::intVector, {Operand::vector},                                                  1}, false, false},
  /* 5 */ {{Operand::vector,    {Operand::vector, Operand::vector, Operand::vector}, 3}, Prototype{Operand::vector,   {Operand::vector, Operand::vector, Operand::vector},                3}, true,  false},
  /* 6 */ {{Operand::pair,      {Operand::vector},                                  1}, Prototype{Operand::vector,    {Operand::vector, Operand::elementPointer},                         2}, true,  true},
  /* 7 */ {{Operand::integer,   {Operand::integer},                                 1}, std::nullopt,                                                                                         true,  false},
  /* 8 */ {{Operand::pointer,   {Operand::integer},                                 1}, std::nullopt,                                                                                         true,  false},
}};
// clang-format on

// The shape of the row's funcType; null for a code that names no shape, which
// no generator prints.
[[nodiscard]] const PrototypeShape* shapeOf(const funcSpec& row);

// The accuracy tag of the names under which the prototype header declares a
// row and the dispatchers define it: that of the exported names (exportTag),
// except for the int shapes, which take and return no vectors and are named
// without a tag whatever their bound.
[[nodiscard]] std::string declaredTag(const funcSpec& row);

// The name of a prototype's parameter where a generator defines or declares
// it: a0, a1, ...
[[nodiscard]] std::string parameterName(std::size_t index);

// A parameter list with each parameter declared by the generator, from its
// operand and its name: "V a0, T *a1".
template <class Declare>
[[nodiscard]] std::string declaredParameters(const Prototype& prototype, Declare&& declare) {
  std::string list;
  for (std::size_t i = 0; i < prototype.arity; ++i) {
    if (i > 0) list += ", ";
    list += declare(prototype.parameterSlots[i], parameterName(i));
  }
  return list;
}

// A parameter list with each operand spelt by the generator: "V, I", or, with
// names for a definition, "V a0, I a1".
template <class Spell>
[[nodiscard]] std::string parameterList(const Prototype& prototype, Spell&& spell, bool named) {
  return declaredParameters(prototype, [&](Operand operand, const std::string& name) {
    std::string parameter = spell(operand);
    if (named) {
      parameter += ' ';
      parameter += name;
    }
    return parameter;
  });
}

// The names of a prototype's parameters as a call passes them on: "a0, a1".
[[nodiscard]] std::string argumentList(const Prototype& prototype);

}  // namespace tolva
