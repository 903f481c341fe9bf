#pragma once

// The symbols that one run of the masked-function generator defines, read
// back from its output lines.

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tolva::test {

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
