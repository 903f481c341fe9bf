#pragma once

// The symbols that one run of the masked-function generator defines, read
// back from its output lines, and how many of them the table asks for.

#include <cstddef>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "vabi_names.h"

namespace tolva::test {

// What a run of one precision must define: a wrapper per row with
// vector-ABI names, and a weak alias for each of those of one or two vector
// parameters or of the modf shape.
struct MaskedCounts {
  std::size_t wrappers = 0;
  std::size_t aliases = 0;
};

inline MaskedCounts maskedCounts(Precision precision) {
  MaskedCounts counts;
  for (const funcSpec& row : catalogueRows()) {
    if (!hasVectorAbiName(row, precision)) continue;
    ++counts.wrappers;
    if (row.funcType == funcTypeVecToVec || row.funcType == funcTypeVec2ToVec || row.funcType == funcTypeModf)
      ++counts.aliases;
  }
  return counts;
}

// The masked wrappers, one per row: the sincos-shape block defines its
// wrapper in both of its preprocessor branches.
inline std::set<std::string> maskedDefinitions(const std::vector<std::string>& lines) {
  static const std::regex definition(R"(^EXPORT (?:CONST )?\w+ (_ZGV\w+)\(.*vopmask m\) \{.*)");
  std::set<std::string> names;
  std::smatch match;
  for (const std::string& line : lines)
    if (std::regex_match(line, match, definition)) names.insert(match[1]);
  return names;
}

// The weak aliases under the masked finite-math names.
inline std::set<std::string> weakAliases(const std::vector<std::string>& lines) {
  static const std::regex alias(R"(^EXPORT CONST \w+ (_ZGV\w+)\(.*\) __attribute__\(\(weak, alias\("\w+"\)\)\);$)");
  std::set<std::string> names;
  std::smatch match;
  for (const std::string& line : lines)
    if (std::regex_match(line, match, alias)) names.insert(match[1]);
  return names;
}

}  // namespace tolva::test
