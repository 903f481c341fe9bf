/*
 * Scans the table linearly for an exact, case-sensitive match, so a name with the single-precision
 * "f" finds nothing.
 */
#include "math_library.h"

#include <algorithm>
#include <iterator>

namespace tolva {

const MathLibraryFunction* mathLibraryFunction(std::string_view name) {
  const auto* found =
      std::ranges::find_if(mathLibraryFunctions, [&](const MathLibraryFunction& f) { return f.name == name; });
  return found != std::end(mathLibraryFunctions) ? found : nullptr;
}

}  // namespace tolva
