#pragma once

// Helpers shared by the generator tests: run a generator, and look for the
// lines of a worked example in what it printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace tolva::test {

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

}  // namespace tolva::test
