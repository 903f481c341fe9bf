// The kwtag command as the build runs it: its command line, the order in
// which it opens its files, and its failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwtag_check.h"
#include "process.h"

namespace tolva::test {
namespace {

const std::string kwtag = KWTAG_PATH;

ProcessResult runKwtag(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return runTool(kwtag, args, options);
}

using kwtag::check::workedInput;

class KwtagFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(input, workedInput);
    writeFile(keywords, kwtag::check::workedKeywords);
  }
  TempDir dir;
  const std::string input = (dir / "in.c").string();
  const std::string keywords = (dir / "keywords").string();
  const std::string missing = (dir / "missing").string();
};

TEST_F(KwtagFiles, WorkedExample) {
  const ProcessResult result = runKwtag({input, keywords, "_k"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kwtag::check::workedOutput);
}

TEST_F(KwtagFiles, SuffixArgumentIsWrittenVerbatim) {
  for (const std::string suffix : {"%s%n", ""}) {
    SCOPED_TRACE("suffix [" + suffix + "]");
    writeFile(input, "sin(x);\n");
    const ProcessResult result = runKwtag({input, keywords, suffix});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "sin" + suffix + "(x);\n");
  }
}

TEST_F(KwtagFiles, WrongArgumentCountPrintsUsage) {
  const std::vector<std::string> available{input, keywords, "_k", "extra", "more"};
  for (int count : {0, 1, 2, 4, 5}) {
    SCOPED_TRACE(std::to_string(count) + " arguments");
    const ProcessResult result = runKwtag({available.begin(), available.begin() + count});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kwtag + " <input file> <keywords file> <suffix>\nAdd the suffix to keywords\n");
  }
}

// The keyword file is read before the input is opened: with both missing,
// only the keyword file is reported.
TEST_F(KwtagFiles, MissingKeywordFileStopsBeforeTheInput) {
  const ProcessResult result = runKwtag({missing + ".c", missing, "_k"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot open " + missing + "\n");
}

TEST_F(KwtagFiles, MissingInputWritesNothing) {
  const ProcessResult result = runKwtag({missing, keywords, "_k"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot open " + missing + "\n");
}

// A directory opens like a file but cannot be read.
TEST_F(KwtagFiles, ReadErrorsFailTheRun) {
  const std::string directory = dir.path().string();
  const ProcessResult onKeywords = runKwtag({input, directory, "_k"});
  EXPECT_EQ(onKeywords.status, 255);
  EXPECT_EQ(onKeywords.out, "");
  EXPECT_EQ(onKeywords.err, "kwtag: " + directory + ": Is a directory\n");

  const ProcessResult onInput = runKwtag({directory, keywords, "_k"});
  EXPECT_EQ(onInput.status, 255);
  EXPECT_EQ(onInput.out, "");
  EXPECT_EQ(onInput.err, "kwtag: " + directory + ": Is a directory\n");
}

TEST_F(KwtagFiles, WriteErrorsFailTheRun) {
  // Larger than any buffer on the way, so that writes fail while filtering.
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += workedInput;
  writeFile(input, large);
  RunOptions toFullDisk;
  toFullDisk.stdoutPath = "/dev/full";
  const ProcessResult full = runKwtag({input, keywords, "_k"}, toFullDisk);
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.err, "kwtag: write error: No space left on device\n");

  RunOptions closed;
  closed.closeStdout = true;
  const ProcessResult noStdout = runKwtag({input, keywords, "_k"}, closed);
  EXPECT_EQ(noStdout.status, 255);
  EXPECT_EQ(noStdout.err, "kwtag: write error: Bad file descriptor\n");
}

}  // namespace
}  // namespace tolva::test
