// A map file past 2 GiB, through the exported functions: it loads, and a
// save that keeps the other maps' lines writes past 2 GiB. A 32-bit build
// meets such files as a 64-bit one does.

#include "large_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ledger_support.h"
#include "processes.h"

namespace tolva::test {
namespace {

Entries sorted(Entries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(LedgerLargeFile, MapFilePastTwoGiBLoadsAndSaves) {
  const TempDir dir;
  // The sparse file, and the save's copy of it, written out whole.
  if (!hasRoom(dir.path(), 2 * static_cast<std::uintmax_t>(pastTwoGiB)))
    GTEST_SKIP() << "the file system of " << dir.path() << " has no room for two files past 2 GiB";
  const std::string file = dir / "map";
  // The header; lines of another map, of a MiB each (NUL bytes, from the
  // holes) up to past 2 GiB; then the map's own entry.
  std::vector<std::pair<off_t, std::string>> pieces{{0, "HDR\n"}};
  for (off_t end = off_t{1} << 20; end <= pastTwoGiB; end += off_t{1} << 20) pieces.emplace_back(end - 1, "\n");
  pieces.emplace_back(pastTwoGiB, "p :  1f : far\n");
  writeSparseFile(file, pieces);

  const LoadedMap loaded = load(file, "p", "HDR\n");
  ASSERT_NE(loaded, nullptr) << std::strerror(errno);
  EXPECT_EQ(entriesOf(loaded.get()), (Entries{{0x1f, "far"}}));

  const BuiltMap map({{0x1f, "near"}, {2, "two"}});
  ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", "HDR\n"), 0) << std::strerror(errno);
  EXPECT_GT(std::filesystem::file_size(file), static_cast<std::uintmax_t>(pastTwoGiB));
  EXPECT_EQ(readRange(file, pastTwoGiB - 2, 2), std::string("\0\n", 2));  // the other map's last line
  const LoadedMap saved = load(file, "p", "HDR\n");
  ASSERT_NE(saved, nullptr) << std::strerror(errno);
  EXPECT_EQ(sorted(entriesOf(saved.get())), (Entries{{2, "two"}, {0x1f, "near"}}));
}

}  // namespace
}  // namespace tolva::test
