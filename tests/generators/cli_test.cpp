// The command lines of the generators: which argument counts are refused
// with the usage text, under whatever name the tool was invoked, and what
// happens when standard output cannot be written.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

// Arguments that make sense to every tool at every count: widths first.
std::vector<std::string> argsOfCount(int count) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(i < 3 ? std::string("4") : std::string("t").append(std::to_string(i)));
  return args;
}

// declgen's: the same build, over and over.
std::vector<std::string> buildsOfCount(int count) {
  const char* const build[] = {"b", "2", "4"};
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) args.emplace_back(build[i % 3]);
  return args;
}

struct Tool {
  std::string name;
  std::vector<int> refusedCounts;
  std::vector<int> acceptedCounts;
  std::vector<std::string> goodArgs;  // a full run
  std::vector<std::string> (*argsOf)(int count) = argsOfCount;

  [[nodiscard]] std::string path() const { return generatorPath(name); }
};

// One entry per generator of generators.def.
std::vector<Tool> tools() {
  return {
      {"hdrgen", {0, 1, 2, 5, 6, 7}, {3, 4, 8, 9, 10, 11}, {"alt_", "2", "4", "sse2"}},
      {"selgen", {0, 1, 2, 3, 4, 5}, {6, 7, 12}, {"2", "4", "d", "f", "i", "sse2"}},
      {"vnamegen", {0, 1, 2, 3}, {4, 5, 9}, {"sse2", "b", "2", "4"}},
      {"lanegen", {0, 1, 2}, {3, 4, 8}, {"sse2", "b", "-4"}},
      {"fwdgen", {0, 1, 2, 3, 4}, {5, 6, 7}, {"2", "d", "i", "b", "sse2"}},
      {"declgen", {0, 1, 2, 4, 5, 7}, {3, 6, 9}, {"b", "2", "4", "n", "2", "4"}, buildsOfCount},
  };
}

TEST(GeneratorCommandLine, EveryGeneratorIsCovered) {
  std::vector<std::string> covered;
  for (const Tool& tool : tools()) covered.push_back(tool.name);
  std::vector<std::string> listed;
  for (const auto& [name, path] : generatorPaths()) listed.push_back(name);
  std::ranges::sort(covered);
  EXPECT_EQ(covered, listed);
}

// The usage text of the golden outputs, where the tool is invoked by its
// name, with another name in its place.
std::string usageAs(const Tool& tool, const std::string& invokedAs) {
  const std::string usage = readFile(std::filesystem::path(TOLVA_SOURCE_DIR) / "tests" / "generators" / "golden" /
                                     (tool.name + "-usage.err"));
  std::string text;
  std::size_t from = 0;
  for (std::size_t at = usage.find(tool.name); at != std::string::npos; at = usage.find(tool.name, from)) {
    text.append(usage, from, at - from).append(invokedAs);
    from = at + tool.name.size();
  }
  return text.append(usage, from);
}

// A refused count prints the usage text on standard error, and nothing else;
// an accepted one prints its text on standard output, and nothing else.
TEST(GeneratorCommandLine, EachArgumentCountIsRefusedOrAccepted) {
  for (const Tool& tool : tools()) {
    for (const bool refused : {true, false}) {
      for (int count : refused ? tool.refusedCounts : tool.acceptedCounts) {
        SCOPED_TRACE(tool.name + " with " + std::to_string(count) + " arguments");
        const ProcessResult result = runTool(tool.path(), tool.argsOf(count));
        EXPECT_EQ(result.status, refused ? 255 : 0);
        EXPECT_EQ(result.out.empty(), refused);
        EXPECT_EQ(result.err, refused ? usageAs(tool, tool.path()) : "");
      }
    }
  }
}

// Through a link of another name, the usage text shows that name, and the
// output does not depend on it.
TEST(GeneratorCommandLine, UsageNamesTheToolAsInvoked) {
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    TempDir dir;
    const std::string renamed = (dir / "tolva-renamed-tool").string();
    std::filesystem::create_symlink(tool.path(), renamed);
    const ProcessResult refused = runTool(renamed, tool.argsOf(tool.refusedCounts.back()));
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(refused.err, usageAs(tool, renamed));
    const ProcessResult viaLink = runTool(renamed, tool.goodArgs);
    EXPECT_EQ(viaLink.status, 0);
    EXPECT_EQ(viaLink.out, runTool(tool.path(), tool.goodArgs).out);
  }
}

// Arguments are copied into the text whole, whatever characters they hold
// beyond any one code page; so is the name the tool was invoked by.
TEST(GeneratorCommandLine, ArgumentsBeyondOneCodePageAreCopied) {
  const std::string prefix = "\u03a9\u00fc\u65e5_";
  std::string expected = runTool(HDRGEN_PATH, {"det_", "2", "4", "sse2"}).out;
  for (std::size_t at = expected.find("det_"); at != std::string::npos; at = expected.find("det_", at + prefix.size()))
    expected.replace(at, 4, prefix);
  const ProcessResult result = runTool(HDRGEN_PATH, {prefix, "2", "4", "sse2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected);

  RunOptions named;
  named.zerothArgument = "\u00e9-hdrgen";
  const Tool hdrgen = tools().front();
  EXPECT_EQ(runTool(HDRGEN_PATH, argsOfCount(1), named).err, usageAs(hdrgen, named.zerothArgument));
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
      SCOPED_TRACE(tool.name + ", " + reason);
      const ProcessResult result = runTool(tool.path(), tool.goodArgs, options);
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.err, tool.name + ": write error: " + reason + "\n");
    }
  }
}

}  // namespace
}  // namespace tolva::test
