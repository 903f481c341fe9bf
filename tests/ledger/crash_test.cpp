// A rewrite in place cut short at each of its writes, truncations, syncs and
// allocations: by a kill, which keeps every write made so far, and by a power
// loss, which keeps what was synced and, of what was written since, any
// pages. The file holds four maps; one of them saves, over three layouts of
// its lines. After every cut, each other map loads as it was; the saver's
// map holds only keys of its old or its new content, each with a whole value
// from one of them, and every key that both hold; and once each map has
// saved again, the file holds the header, the foreign line and the maps'
// lines, nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ledger_support.h"
#include "map_file.h"
#include "process.h"
#include "strace_kills.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

const char* const header = "crash 1\n";
const std::string foreign = "# notes\n";

struct MapSpec {
  const char* kind;
  int count;
  int width;

  [[nodiscard]] Entries entries() const { return patternMap(kind, count, width); }
};

// The saver writes under "asin"; the other maps are "acos", whose lines
// follow the saver's, and "sin", whose tag ends the saver's tag, so that a
// saver's line cut at its start would read as one of its entries.
struct Layout {
  const char* name;
  MapSpec before, after;  // the saver's map
  int otherCount;
  bool fallocate;  // whether the file system reserves room
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

const MapSpec suffixMap{"suffix", 20, 12};

MapSpec otherMap(const Layout& layout) { return {"other", layout.otherCount, 30}; }

// The lines that a save of the entries writes.
std::string linesOf(const char* prefix, const Entries& entries) {
  const BuiltMap map(entries);
  std::string lines;
  for (const auto& [key, value] : entriesOf(map.get())) {
    char start[64];
    std::snprintf(start, sizeof start, "%s :  %" PRIx64 " : ", prefix, key);
    lines.append(start).append(value).append("\n");
  }
  return lines;
}

std::string initialFile(const Layout& layout) {
  return header + foreign + linesOf("sin", suffixMap.entries()) + linesOf("asin", layout.before.entries()) +
         linesOf("acos", otherMap(layout).entries());
}

Entries sorted(Entries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The checks after a cut, described by where.
void expectNothingLost(const std::string& file, const Layout& layout, const std::string& where) {
  const LoadedMap saver = load(file, "asin", header), other = load(file, "acos", header),
                  suffix = load(file, "sin", header);
  ASSERT_TRUE(saver != nullptr && other != nullptr && suffix != nullptr) << where;
  EXPECT_EQ(sorted(entriesOf(other.get())), sorted(otherMap(layout).entries())) << where;
  EXPECT_EQ(sorted(entriesOf(suffix.get())), sorted(suffixMap.entries())) << where;

  const Entries beforeEntries = layout.before.entries(), afterEntries = layout.after.entries();
  const std::map<std::uint64_t, std::string> before(beforeEntries.begin(), beforeEntries.end()),
      after(afterEntries.begin(), afterEntries.end());
  for (const auto& [key, value] : entriesOf(saver.get())) {
    const bool old = before.contains(key) && before.at(key) == value;
    const bool saved = after.contains(key) && after.at(key) == value;
    EXPECT_TRUE(old || saved) << where << ": key " << key << " holds \"" << value << "\"";
  }
  for (const auto& [key, value] : before) {
    if (after.contains(key)) {
      EXPECT_NE(Ledger_get(saver.get(), key), nullptr) << where << ": key " << key << " lost";
    }
  }

  const Entries kept = entriesOf(saver.get());
  ASSERT_EQ(Ledger_save(saver.get(), file.c_str(), "asin", header), 0) << where;
  ASSERT_EQ(Ledger_save(suffix.get(), file.c_str(), "sin", header), 0) << where;
  ASSERT_EQ(Ledger_save(other.get(), file.c_str(), "acos", header), 0) << where;
  EXPECT_TRUE(readFile(file) == header + foreign + linesOf("asin", kept) + linesOf("sin", suffixMap.entries()) +
                                    linesOf("acos", otherMap(layout).entries()))
      << where << ": the file holds more than the maps' lines";
}

// A map file with a second name, so that every save rewrites it in place.
class LinkedMap {
 public:
  explicit LinkedMap(const Layout& layout) : initial_(initialFile(layout)) {
    writeFile(file_, initial_);
    fs::create_hard_link(file_, dir_ / "link");
  }
  // Back to the first content, through the same inode.
  void reset() const { writeFile(file_, initial_); }
  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] std::vector<std::string> names() const { return filesIn(dir_.path()); }

 private:
  TempDir dir_;
  std::string file_ = dir_ / "map";
  std::string initial_;
};

const std::vector<std::string> bothNames = {"link", "map"};

// Old and new content of the saver: about as long as each other, shorter,
// longer; and longer on a file system without fallocate, where the growth is
// written out. The larger maps take several blocks per step.
const Layout killLayouts[] = {
    {"SaverBeforeAnotherMap", {"old", 6000, 30}, {"new", 6000, 30}, 6000, true},
    {"NewContentShorter", {"old", 6000, 30}, {"new", 3000, 10}, 6000, true},
    {"NewContentLonger", {"old", 3000, 10}, {"new", 9000, 40}, 6000, true},
};
const Layout powerLayouts[] = {
    {"SaverBeforeAnotherMap", {"old", 1500, 30}, {"new", 1500, 30}, 1500, true},
    {"NewContentShorter", {"old", 1500, 30}, {"new", 700, 10}, 1500, true},
    {"NewContentLonger", {"old", 700, 10}, {"new", 2500, 40}, 1500, true},
    {"NewContentLongerWithoutFallocate", {"old", 700, 10}, {"new", 2500, 40}, 1500, false},
};

class KilledInPlace : public ::testing::TestWithParam<Layout> {};

// strace kills the saving process at the n-th call of each of these, for
// every n that the save reaches.
TEST_P(KilledInPlace, LosesNothing) {
  const Layout& layout = GetParam();
  if (const std::string why = whyNoKills(); !why.empty()) GTEST_SKIP() << why;
  const LinkedMap map(layout);
  const MapSpec& after = layout.after;
  const int kills = killAtEveryCall(
      {"pwrite64", "ftruncate", "fsync", "fallocate"},
      {"save-pattern", map.file(), header, "asin", after.kind, std::to_string(after.count),
       std::to_string(after.width)},
      [&] { map.reset(); },
      [&](const std::string& where) {
        expectNothingLost(map.file(), layout, where);
        EXPECT_EQ(map.names(), bothNames);
      });
  EXPECT_GT(kills, 8);
  RecordProperty("kills", kills);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KilledInPlace, ::testing::ValuesIn(killLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) { return param.param.name; });

// The file system under a save whose power fails just before its n-th
// write, truncation, sync or allocation: the file then holds what was synced
// and, of the pieces of each page written since, those that `lands` picks;
// the process ends there. Every later call is the real one.
class PowerCut : public ledger::FileSystem {
 public:
  PowerCut(std::string file, int cutAt, std::function<bool(std::size_t)> lands, bool fallocate)
      : file_(std::move(file)),
        synced_(readFile(file_)),
        cutAt_(cutAt),
        lands_(std::move(lands)),
        fallocate_(fallocate) {}

  ssize_t writeAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    step();
    const std::string bytes(static_cast<const char*>(buffer), size);
    for (std::size_t done = 0; done < size;) {
      const auto at = static_cast<std::size_t>(offset) + done;
      const std::size_t piece = std::min(size - done, pageSize - at % pageSize);
      unsynced_.push_back({at, bytes.substr(done, piece), false});
      done += piece;
    }
    return FileSystem::writeAt(fd, buffer, size, offset);
  }
  int truncate(int fd, off_t size) override {
    step();
    unsynced_.push_back({static_cast<std::size_t>(size), "", true});
    return FileSystem::truncate(fd, size);
  }
  int sync(int fd) override {
    step();
    for (const Change& change : unsynced_) apply(synced_, change);
    unsynced_.clear();
    return FileSystem::sync(fd);
  }
  int allocate(int fd, off_t size) override {
    step();
    if (!fallocate_) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return FileSystem::allocate(fd, size);
  }

 private:
  static constexpr std::size_t pageSize = 4096;

  struct Change {
    std::size_t offset;  // or the new size
    std::string bytes;
    bool truncation;
  };

  static void apply(std::string& content, const Change& change) {
    if (change.truncation) {
      content.resize(change.offset);
      return;
    }
    if (content.size() < change.offset + change.bytes.size()) content.resize(change.offset + change.bytes.size());
    content.replace(change.offset, change.bytes.size(), change.bytes);
  }

  void step() {
    if (++calls_ != cutAt_) return;
    std::string disk = synced_;
    for (std::size_t i = 0; i < unsynced_.size(); ++i)
      if (lands_(i)) apply(disk, unsynced_[i]);
    writeFile(file_, disk);
    _exit(100);
  }

  std::string file_;
  std::string synced_;
  std::vector<Change> unsynced_;
  int cutAt_;
  int calls_ = 0;
  std::function<bool(std::size_t)> lands_;
  bool fallocate_;
};

// Which of the unsynced pieces reach the disk.
struct Landing {
  const char* name;
  std::function<std::function<bool(std::size_t)>()> make;
};

std::function<bool(std::size_t)> randomly(unsigned seed) {
  auto random = std::make_shared<std::mt19937>(seed);
  return [random](std::size_t) { return (*random)() % 2 == 0; };
}

const Landing landings[] = {
    {"all", [] { return [](std::size_t) { return true; }; }},
    {"none", [] { return [](std::size_t) { return false; }; }},
    {"even pieces", [] { return [](std::size_t i) { return i % 2 == 0; }; }},
    {"odd pieces", [] { return [](std::size_t i) { return i % 2 == 1; }; }},
    {"random 1", [] { return randomly(1); }},
    {"random 2", [] { return randomly(2); }},
    {"random 3", [] { return randomly(3); }},
};

class PowerLossInPlace : public ::testing::TestWithParam<Layout> {};

TEST_P(PowerLossInPlace, LosesNothing) {
  const Layout& layout = GetParam();
  const LinkedMap map(layout);
  const BuiltMap saved(layout.after.entries());
  int cuts = 0;
  for (int n = 1;; ++n) {
    bool finished = false;
    for (const Landing& landing : landings) {
      map.reset();
      const pid_t child = fork();
      if (child == 0) {
        PowerCut files(map.file(), n, landing.make(), layout.fallocate);
        _exit(ledger::saveLedger(files, saved.get(), map.file().c_str(), "asin", header) == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the save failed at call " << n;
      finished = WEXITSTATUS(status) == 0;
      if (finished) break;
      ++cuts;
      expectNothingLost(map.file(), layout, "call " + std::to_string(n) + ", " + landing.name + " landed");
      EXPECT_EQ(map.names(), bothNames);
    }
    if (finished) break;
  }
  EXPECT_GT(cuts, 40);
  RecordProperty("cuts", cuts);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PowerLossInPlace, ::testing::ValuesIn(powerLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) { return param.param.name; });

}  // namespace
}  // namespace tolva::test
