// The command lines of the generators: which argument counts are refused
// with the usage text, and what happens when standard output cannot be
// written.

#include <string>
#include <utility>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

const std::string hdrgenUsage =
    "Generate a header for renaming functions\n"
    "Usage : TOOL <atr prefix> <DP width> <SP width> [<isa>]\n"
    "\n"
    "Generate a part of header for library functions\n"
    "Usage : TOOL <atr prefix> <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <vint2 type> "
    "<Macro to enable> [<isa>]\n"
    "\n";
const std::string selgenUsage =
    "Usage : TOOL <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <isa0> [<isa1> ...]\n\n";
const std::string vnamegenUsage = "Usage : TOOL <isa> <Mangled ISA> <DP width> <SP width>\n";
const std::string lanegenUsage =
    "\nUsage : TOOL <isa> <Mangled ISA> <Vector width>\n\n"
    "This program generates an include file defining masked functions.\n";
const std::string fwdgenUsage =
    "Usage : TOOL <vector width> <vector FP type> <vector int type> <mangled ISA> <extension>\n";

struct Tool {
  const char* name;
  std::string path;
  std::string usage;  // with TOOL standing for the invoked name
  std::vector<int> refusedCounts;
  std::vector<int> acceptedCounts;
  std::vector<std::string> goodArgs;  // a full run
};

std::vector<Tool> tools() {
  return {
      {"hdrgen", HDRGEN_PATH, hdrgenUsage, {0, 1, 2, 5, 6, 7}, {3, 4, 8, 9, 10, 11}, {"alt_", "2", "4", "sse2"}},
      {"selgen", SELGEN_PATH, selgenUsage, {0, 1, 2, 3, 4, 5}, {6, 7, 12}, {"2", "4", "d", "f", "i", "sse2"}},
      {"vnamegen", VNAMEGEN_PATH, vnamegenUsage, {0, 1, 2, 3}, {4, 5, 9}, {"sse2", "b", "2", "4"}},
      {"lanegen", LANEGEN_PATH, lanegenUsage, {0, 1, 2}, {3, 4, 8}, {"sse2", "b", "-4"}},
      {"fwdgen", FWDGEN_PATH, fwdgenUsage, {0, 1, 2, 3, 4}, {5, 6, 7}, {"2", "d", "i", "b", "sse2"}},
  };
}

std::string withName(const std::string& usage, const std::string& name) {
  std::string text;
  std::size_t from = 0;
  for (std::size_t at = usage.find("TOOL"); at != std::string::npos; at = usage.find("TOOL", from)) {
    text.append(usage, from, at - from).append(name);
    from = at + 4;
  }
  return text.append(usage, from);
}

// Arguments that make sense to every tool at every count: widths first.
std::vector<std::string> argsOfCount(int count) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(i < 3 ? std::string("4") : std::string("t").append(std::to_string(i)));
  return args;
}

TEST(GeneratorCommandLine, RefusedCountsPrintUsageOnStandardErrorOnly) {
  for (const Tool& tool : tools()) {
    for (int count : tool.refusedCounts) {
      SCOPED_TRACE(std::string(tool.name) + " with " + std::to_string(count) + " arguments");
      const ProcessResult result = runTool(tool.path, argsOfCount(count));
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, withName(tool.usage, tool.path));
    }
  }
}

TEST(GeneratorCommandLine, AcceptedCountsSucceedQuietly) {
  for (const Tool& tool : tools()) {
    for (int count : tool.acceptedCounts) {
      SCOPED_TRACE(std::string(tool.name) + " with " + std::to_string(count) + " arguments");
      const ProcessResult result = runTool(tool.path, argsOfCount(count));
      EXPECT_EQ(result.status, 0);
      EXPECT_NE(result.out, "");
      EXPECT_EQ(result.err, "");
    }
  }
}

TEST(GeneratorCommandLine, UsageNamesTheToolAsInvoked) {
  const ProcessResult result = runTool(FWDGEN_PATH, {"1"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, withName(fwdgenUsage, FWDGEN_PATH));
}

// A full disk and a closed standard output: either way the run fails, with
// the reason on standard error.
TEST(GeneratorWriteErrors, UnwritableStandardOutputFailsTheRun) {
  RunOptions toFullDisk;
  toFullDisk.stdoutPath = "/dev/full";
  RunOptions closed;
  closed.closeStdout = true;
  const std::pair<RunOptions, const char*> outputs[] = {{toFullDisk, "No space left on device"},
                                                        {closed, "Bad file descriptor"}};
  for (const auto& [options, reason] : outputs) {
    for (const Tool& tool : tools()) {
      SCOPED_TRACE(std::string(tool.name) + ", " + reason);
      const ProcessResult result = runTool(tool.path, tool.goodArgs, options);
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.err, std::string(tool.name) + ": write error: " + reason + "\n");
    }
  }
}

}  // namespace
}  // namespace tolva::test
