// A source past 2 GiB goes through kwtag whole, into an output past 2 GiB:
// a 32-bit build meets such files as a 64-bit one does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "large_file.h"
#include "processes.h"

namespace tolva::test {
namespace {

TEST(KwtagLargeInput, SourcePastTwoGiBIsFilteredWhole) {
  const TempDir dir;
  // The output is written out whole.
  if (!hasRoom(dir.path(), static_cast<std::uintmax_t>(pastTwoGiB) + (std::uintmax_t{64} << 20)))
    GTEST_SKIP() << "the file system of " << dir.path() << " has no room for a file past 2 GiB";
  const std::string input = dir / "large.c", keywords = dir / "keywords", output = dir / "out.c";
  writeFile(keywords, "sin\ncos\n");
  const std::string head = "double sin(double);\n", tail = "\nr = cos(x);\n";
  writeSparseFile(input, {{0, head}, {pastTwoGiB, tail}});

  RunOptions toFile;
  toFile.stdoutPath = output;
  const ProcessResult result = runTool(KWTAG_PATH, {input, keywords, "_k"}, toFile);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto size = static_cast<off_t>(std::filesystem::file_size(output));
  EXPECT_EQ(size, pastTwoGiB + static_cast<off_t>(tail.size()) + 4);
  EXPECT_EQ(readRange(output, 0, head.size() + 2), "double sin_k(double);\n");
  EXPECT_EQ(readRange(output, size - 16, 16), std::string(1, '\0') + "\nr = cos_k(x);\n");
}

}  // namespace
}  // namespace tolva::test
