#pragma once

// How many entries of a generated file the function table asks for, counted
// from the table's own fields, so that a test of a command line that no
// golden case covers needs no hand-counted figure.

#include <cstddef>

#include "names.h"

namespace tolva::test {

// Dispatcher lines: one per row in double precision but the single-only
// functions, one per row in single precision but the shapes with an integer
// vector, which exist in double precision only.
inline std::size_t dispatchedEntries() {
  std::size_t entries = 0;
  for (const funcSpec& row : catalogueRows()) {
    if ((row.flags & FLAG_SP_ONLY) == 0) ++entries;
    if (row.funcType != funcTypeVecIntToVec && row.funcType != funcTypeVecToInt) ++entries;
  }
  return entries;
}

// Aliases or forwarders of one precision: every row in single precision,
// every row but the single-only functions in double precision.
inline std::size_t aliasedRows(Precision precision) {
  std::size_t rows = 0;
  for (const funcSpec& row : catalogueRows())
    if (precision == Precision::sp || (row.flags & FLAG_SP_ONLY) == 0) ++rows;
  return rows;
}

// The rename header's macros whose names the prototype part declares: the
// x macro of every row and precision (and its y macro, unless under
// DETERMINISTIC, where the x macros take the prefixed names), but for the
// shapes with an integer vector in single precision and the prefixed names
// of the int shapes in double precision.
inline std::size_t declaredRenames(bool deterministic) {
  std::size_t macros = 0;
  for (const funcSpec& row : catalogueRows()) {
    const bool intShape = row.funcType == funcTypeIntToInt || row.funcType == funcTypeIntToPtr;
    const bool intVector = row.funcType == funcTypeVecIntToVec || row.funcType == funcTypeVecToInt;
    macros += deterministic ? (intShape ? 0 : 1) : (intShape ? 1 : 2);  // double precision
    if (!intVector) macros += deterministic ? 1 : 2;                    // single precision
  }
  return macros;
}

}  // namespace tolva::test
