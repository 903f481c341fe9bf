#pragma once

// The tests name rows of the function table by base name and accuracy bound,
// which together pick exactly one row.

#include <stdexcept>
#include <string>

#include "names.h"

namespace tolva {

inline const funcSpec& row(const char* name, int ulp) {
  for (const funcSpec& r : catalogueRows())
    if (std::string(r.name) == name && r.ulp == ulp) return r;
  throw std::runtime_error(std::string("no row ") + name);
}

}  // namespace tolva
