#pragma once

// Helpers shared by the generator tests: run a generator, and check the
// lines it printed against an example.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "processes.h"

namespace tolva::test {

// The names of the generators, as generators.def lists them, and the paths
// of the executables the build made for them.
inline const std::map<std::string, std::string, std::less<>>& generatorPaths() {
  static const std::map<std::string, std::string, std::less<>> paths{
#define TOLVA_GENERATOR(name) {#name, TOLVA_GENERATOR_PATH_##name},
#include "generators.def"
#undef TOLVA_GENERATOR
  };
  return paths;
}

// The path of the generator of that name; any other name is a fault of the
// test, which must not run some other tool in its place.
inline std::string generatorPath(std::string_view name) {
  const auto found = generatorPaths().find(name);
  if (found == generatorPaths().end()) throw std::invalid_argument("no generator is named " + std::string(name));
  return found->second;
}

// Runs a generator that must succeed and returns its output lines.
inline std::vector<std::string> generate(const std::string& tool, const std::vector<std::string>& args) {
  const ProcessResult result = runTool(tool, args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return splitLines(result.out);
}

// The expected lines appear in the output in this order, other lines allowed
// between them.
inline ::testing::AssertionResult containsInOrder(const std::vector<std::string>& lines,
                                                  const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const std::string& line : expected) {
    while (at < lines.size() && lines[at] != line) ++at;
    if (at == lines.size()) return ::testing::AssertionFailure() << "missing, or out of order: " << line;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// What one command line must print.
struct Example {
  std::string name;
  std::vector<std::string> args;
  std::size_t lineCount = 0;              // of the whole output; 0 when not checked
  std::vector<std::string> head = {};     // the first lines, exactly
  std::vector<std::string> inOrder = {};  // further lines, in this order, others allowed between them
  std::vector<std::string> absent = {};   // texts that no line contains
};

inline void checkExamples(const std::string& tool, const std::vector<Example>& examples) {
  for (const Example& example : examples) {
    SCOPED_TRACE(example.name);
    const std::vector<std::string> lines = generate(tool, example.args);
    if (example.lineCount != 0) {
      EXPECT_EQ(lines.size(), example.lineCount);
    }
    ASSERT_GE(lines.size(), example.head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(example.head.size())),
              example.head);
    EXPECT_TRUE(containsInOrder(lines, example.inOrder));
    for (const std::string& text : example.absent) {
      for (const std::string& line : lines) EXPECT_EQ(line.find(text), std::string::npos) << line;
    }
  }
}

}  // namespace tolva::test
