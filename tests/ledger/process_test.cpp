// Real processes sharing one map file: writers that load, put and save in
// turns under their own prefixes while a reader loads without the lock, and
// a saver killed at random moments.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ledger_support.h"
#include "processes.h"
#include "replace_by_rename.h"
#include "strace_kills.h"

namespace tolva::test {
namespace {

TEST(LedgerProcesses, WritersSharingAFileLoseNothing) {
  constexpr int writers = 8, rounds = 30;
  const char* const header = "shared 1\n";
  const TempDir dir;
  const std::string file = dir / "map", stop = dir / "stop";
  const std::string foreign = "shared 1\n# kept by nobody's map\nother :  1 : keep\n";
  writeFile(file, foreign);

  auto reader = std::async(std::launch::async, [&] {
    return run({LEDGER_CLIENT_PATH, "read", file, header, "other", stop});
  });
  std::vector<std::future<ProcessResult>> running;
  running.reserve(writers);
  for (int i = 0; i < writers; ++i)
    running.push_back(std::async(std::launch::async, [&, i] {
      return run({LEDGER_CLIENT_PATH, "cycle", file, header, "writer " + std::to_string(i), std::to_string(rounds)});
    }));
  for (int i = 0; i < writers; ++i) {
    const ProcessResult result = running[i].get();
    EXPECT_EQ(result.status, 0) << "writer " << i << " (2: load failed, 3: own lines lost, 4: save failed)";
  }
  writeFile(stop, "");
  const ProcessResult read = reader.get();
  EXPECT_EQ(read.status, 0) << read.out;
  EXPECT_GT(std::stol(read.out), 0);

  for (int i = 0; i < writers; ++i) {
    const LoadedMap map = load(file, ("writer " + std::to_string(i)).c_str(), header);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Ledger_size(map.get()), rounds + 1);
    EXPECT_STREQ(Ledger_get(map.get(), 0xffff), ("round" + std::to_string(rounds - 1)).c_str());
    for (int round = 0; round < rounds; ++round)
      EXPECT_STREQ(Ledger_get(map.get(), static_cast<std::uint64_t>(round)), ("v" + std::to_string(round)).c_str());
  }
  EXPECT_EQ(readFile(file).substr(0, foreign.size()), foreign);
}

// A process that takes no lock renames a copy over the map again and again,
// about once in the time of four saves (a sanitized build saves slower): a
// save that finds its map replaced starts over, as often as it has to.
TEST(LedgerProcesses, SavesWhileTheMapIsReplacedBehindTheLock) {
  const TempDir dir;
  if (!replacesOpenFiles(dir.path())) GTEST_SKIP() << noReplacingOpenFiles;
  const std::string file = dir / "map", stop = dir / "stop";
  writeFile(file, "");
  const auto save = [&](int i) {
    const BuiltMap map({{static_cast<std::uint64_t>(i), "v"}});
    return Ledger_save(map.get(), file.c_str(), "p", "") == 0;
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(save(i));
  const auto perSave =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 10;
  const std::string interval = std::to_string(std::max<long long>(5000, 4 * perSave.count()));
  auto replacer = std::async(std::launch::async, [&] {
    return run({LEDGER_CLIENT_PATH, "replace-loop", file, stop, interval});
  });
  int failed = 0;
  for (int i = 0; i < 300; ++i) failed += save(i) ? 0 : 1;
  writeFile(stop, "");
  const ProcessResult replaced = replacer.get();
  ASSERT_EQ(replaced.status, 0);
  EXPECT_GT(std::stol(replaced.out), 10);
  EXPECT_EQ(failed, 0);
  for (const std::string& name : filesIn(dir.path()))
    EXPECT_TRUE(name == "map" || name == "stop" || name == "map.copy") << name;
}

// After every kill, whatever the saver was doing, the file holds one of the
// two maps whole.
TEST(LedgerProcesses, KilledSaverLeavesTheOldOrTheNewMap) {
  constexpr int count = 20000, kills = 40;
  const TempDir dir;
  const std::string file = dir / "map";
  const BuiltMap maps[2] = {BuiltMap(sampleMap(0, count)), BuiltMap(sampleMap(1, count))};
  const Entries expected[2] = {entriesOf(maps[0].get()), entriesOf(maps[1].get())};
  ASSERT_EQ(run({LEDGER_CLIENT_PATH, "save-sample", file, "0", std::to_string(count)}).status, 0);

  std::mt19937 random(99);
  int seen[2] = {0, 0};
  for (int kill = 0; kill < kills; ++kill) {
    RunningProcess saver({LEDGER_CLIENT_PATH, "save-loop", file, std::to_string(count)});
    ASSERT_TRUE(saver.started());
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 80000));
    ASSERT_TRUE(saver.kill()) << "the saver stopped by itself: a save failed";

    const LoadedMap map = load(file, "sample", "");
    ASSERT_NE(map, nullptr) << "kill " << kill;
    const Entries entries = entriesOf(map.get());
    const int which = entries == expected[0] ? 0 : entries == expected[1] ? 1 : -1;
    ASSERT_NE(which, -1) << "kill " << kill << ": neither map, " << entries.size() << " entries";
    ++seen[which];
    // A killed save may leave its new file under its temporary name, which
    // the next save removes; nothing else.
    for (const std::string& name : filesIn(dir.path()))
      EXPECT_TRUE(name == "map" || ledger::isTemporaryName(name, ".map.ledger-")) << name;
  }
  ASSERT_EQ(run({LEDGER_CLIENT_PATH, "save-sample", file, "0", std::to_string(count)}).status, 0);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
  RecordProperty("old map", seen[0]);
  RecordProperty("new map", seen[1]);
}

// The system calls with which a save reads, locks, writes and replaces the
// file (and the process starts).
const char* const saveCalls[] = {"openat",  "newfstatat", "readlinkat", "fstatfs",   "fcntl", "flock",
                                 "pread64", "pwrite64",   "fallocate",  "ftruncate", "fsync", "fchown",
                                 "fchmod",  "linkat",     "renameat",   "unlinkat",  "close"};

// strace kills the saver at the n-th call of each of those calls in turn,
// for every n the save reaches: the file always holds the old map or the
// new one, and the next save leaves nothing beside it.
TEST(LedgerProcesses, KilledAtEverySystemCallOfASave) {
  if (const std::string why = whyNoKills(); !why.empty()) GTEST_SKIP() << why;
  constexpr int count = 200;
  const TempDir dir;
  const std::string file = dir / "map";
  ASSERT_EQ(run({LEDGER_CLIENT_PATH, "save-sample", file, "0", std::to_string(count)}).status, 0);
  const std::string before = readFile(file);
  Entries expected[2] = {sampleMap(0, count), sampleMap(1, count)};
  for (Entries& entries : expected) std::sort(entries.begin(), entries.end());
  const int kills = killAtEveryCall(
      {std::begin(saveCalls), std::end(saveCalls)}, {"save-sample", file, "1", std::to_string(count)},
      [&] { writeFile(file, before); },
      [&](const std::string& where) {
        const LoadedMap map = load(file, "sample", "");
        ASSERT_NE(map, nullptr) << where;
        Entries entries = entriesOf(map.get());
        std::sort(entries.begin(), entries.end());
        EXPECT_TRUE(entries == expected[0] || entries == expected[1]) << where;
        ASSERT_EQ(run({LEDGER_CLIENT_PATH, "save-sample", file, "0", std::to_string(count)}).status, 0);
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"}) << where;
      });
  EXPECT_GT(kills, 20);
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace tolva::test
