// A rewrite in place cut short at each of its writes, truncations, syncs and
// allocations: by a kill, which keeps every write made so far; by a kill in
// the middle of a write, which keeps a part of it; and by a power loss,
// which keeps what was synced and, of what was written since, any pages.
// The file holds four maps; one of them saves, over three layouts of its
// lines. After every cut, each other map loads as it was; the saver's map
// holds only keys of its old or its new content, each with a whole value
// from one of them, and every key that both hold; and once each map has
// saved again, the file holds the header, the foreign line and the maps'
// lines, nothing else.
//
// Programs of the previous release share the file: after each cut, one of
// them reads a map, and one saves a map into a copy of the cut file; the
// map then loads as that save left it, the others as before, and again the
// saves of every map leave nothing else.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ledger_support.h"
#include "map_file.h"
#include "processes.h"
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

// A map that a program of the previous release saves after a cut, and
// whether the file it saves into has a second name (so that it too rewrites
// the file in place). "cot" is a map that the file does not hold yet.
struct PreviousSave {
  const char* prefix;
  bool linked;
};
const PreviousSave previousSaves[] = {{"asin", true},  {"acos", false}, {"sin", true},  {"cot", false},
                                      {"asin", false}, {"acos", true},  {"sin", false}, {"cot", true}};
const MapSpec previousMap{"previous", 40, 24};

std::vector<std::string> previousClient(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {LEDGER_PREVIOUS_CLIENT_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// The previous release's client saves previousMap under the prefix.
ProcessResult savedByPreviousRelease(const std::string& file, const std::string& prefix) {
  return run(previousClient({"save-pattern", file, header, prefix, previousMap.kind, std::to_string(previousMap.count),
                             std::to_string(previousMap.width)}));
}

// A map as the previous release's client prints it.
std::string printed(Entries entries) {
  std::ostringstream out;
  for (const auto& [key, value] : sorted(std::move(entries))) out << std::hex << key << ' ' << value << '\n';
  return out.str();
}

// The saver's map before and after the save that was cut short.
struct SaverMap {
  Entries before, after;
};

SaverMap saverOf(const Layout& layout) { return {layout.before.entries(), layout.after.entries()}; }

// The checks of one file after a cut; where tells the cut. A map that a
// program of the previous release saved since holds what it saved.
void expectMaps(const std::string& file, const Layout& layout, const std::string& where,
                const std::optional<PreviousSave>& previous, const SaverMap& saverMap) {
  const LoadedMap saver = load(file, "asin", header), other = load(file, "acos", header),
                  suffix = load(file, "sin", header), added = load(file, "cot", header);
  ASSERT_TRUE(saver != nullptr && other != nullptr && suffix != nullptr && added != nullptr) << where;
  const auto savedHere = [&](const char* prefix) { return previous && std::string(previous->prefix) == prefix; };
  const auto expected = [&](const char* prefix, const Entries& entries) {
    return sorted(savedHere(prefix) ? previousMap.entries() : entries);
  };
  EXPECT_EQ(sorted(entriesOf(other.get())), expected("acos", otherMap(layout).entries())) << where;
  EXPECT_EQ(sorted(entriesOf(suffix.get())), expected("sin", suffixMap.entries())) << where;
  EXPECT_EQ(sorted(entriesOf(added.get())), expected("cot", {})) << where;

  if (savedHere("asin")) {
    EXPECT_EQ(sorted(entriesOf(saver.get())), sorted(previousMap.entries())) << where;
  } else {
    const std::map<std::uint64_t, std::string> before(saverMap.before.begin(), saverMap.before.end()),
        after(saverMap.after.begin(), saverMap.after.end());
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
  }

  const Entries kept = entriesOf(saver.get()), keptAdded = entriesOf(added.get());
  ASSERT_EQ(Ledger_save(saver.get(), file.c_str(), "asin", header), 0) << where;
  ASSERT_EQ(Ledger_save(suffix.get(), file.c_str(), "sin", header), 0) << where;
  ASSERT_EQ(Ledger_save(other.get(), file.c_str(), "acos", header), 0) << where;
  ASSERT_EQ(Ledger_save(added.get(), file.c_str(), "cot", header), 0) << where;
  EXPECT_TRUE(readFile(file) == header + foreign + linesOf("asin", kept) + linesOf("sin", entriesOf(suffix.get())) +
                                    linesOf("acos", entriesOf(other.get())) + linesOf("cot", keptAdded))
      << where << ": the file holds more than the maps' lines";
}

// A map file with a second name, so that every save rewrites it in place
// (or without, when linked is false).
class LinkedMap {
 public:
  explicit LinkedMap(std::string content, bool linked = true) : initial_(std::move(content)) {
    writeFile(file_, initial_);
    if (linked) fs::create_hard_link(file_, dir_ / "link");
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

// The entries of a map in the file before the cut.
Entries entriesBefore(const Layout& layout, const std::string& prefix) {
  if (prefix == "asin") return layout.before.entries();
  if (prefix == "acos") return otherMap(layout).entries();
  return suffixMap.entries();
}

// Every check after the cut numbered cut, which picks the previous
// release's part.
void expectNothingLost(const LinkedMap& map, const Layout& layout, const std::string& where, int cut) {
  const std::string cutFile = readFile(map.file());
  const PreviousSave& previous = previousSaves[static_cast<std::size_t>(cut) % std::size(previousSaves)];
  const std::string prefix = previous.prefix;
  // The previous release's reader knows no copy: it reads each map as it
  // was while the start of the file is as it was.
  if (cutFile.starts_with(initialFile(layout)) && prefix != "cot") {
    const ProcessResult read = run(previousClient({"dump", map.file(), header, prefix}));
    EXPECT_EQ(read.out, printed(entriesBefore(layout, prefix))) << where << ": the previous release reads " << prefix;
  }
  {
    const LinkedMap copy(cutFile, previous.linked);
    const ProcessResult saved = savedByPreviousRelease(copy.file(), prefix);
    ASSERT_EQ(saved.status, 0) << where << ": " << saved.err;
    expectMaps(copy.file(), layout, where + ", then the previous release saved " + prefix, previous, saverOf(layout));
  }
  expectMaps(map.file(), layout, where, std::nullopt, saverOf(layout));
  EXPECT_EQ(map.names(), bothNames) << where;
}

// Old and new content of the saver: about as long as each other, shorter,
// longer; and longer on a file system without fallocate, where the growth is
// written out. The larger maps take several blocks per step.
const Layout killLayouts[] = {
    {"SaverBeforeAnotherMap", {"old", 6000, 30}, {"new", 6000, 30}, 6000, true},
    {"NewContentShorter", {"old", 6000, 30}, {"new", 3000, 10}, 6000, true},
    {"NewContentLonger", {"old", 3000, 10}, {"new", 9000, 40}, 6000, true},
};
const Layout cutLayouts[] = {
    {"SaverBeforeAnotherMap", {"old", 1500, 30}, {"new", 1500, 30}, 1500, true},
    {"NewContentShorter", {"old", 1500, 30}, {"new", 700, 10}, 1500, true},
    {"NewContentLonger", {"old", 700, 10}, {"new", 2500, 40}, 1500, true},
    {"NewContentLongerWithoutFallocate", {"old", 700, 10}, {"new", 2500, 40}, 1500, false},
};

std::string layoutName(const ::testing::TestParamInfo<Layout>& param) { return param.param.name; }

class KilledInPlace : public ::testing::TestWithParam<Layout> {};

// strace kills the saving process at the n-th call of each of these, for
// every n that the save reaches.
TEST_P(KilledInPlace, LosesNothing) {
  const Layout& layout = GetParam();
  if (const std::string why = whyNoKills(); !why.empty()) GTEST_SKIP() << why;
  const LinkedMap map(initialFile(layout));
  const MapSpec& after = layout.after;
  int cut = 0;
  const int kills = killAtEveryCall(
      {"pwrite64", "ftruncate", "fsync", "fallocate"},
      {"save-pattern", map.file(), header, "asin", after.kind, std::to_string(after.count),
       std::to_string(after.width)},
      [&] { map.reset(); }, [&](const std::string& where) { expectNothingLost(map, layout, where, cut++); });
  EXPECT_GT(kills, 8);
  RecordProperty("kills", kills);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KilledInPlace, ::testing::ValuesIn(killLayouts), layoutName);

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

const std::vector<Landing> landings = {
    {"all", [] { return [](std::size_t) { return true; }; }},
    {"none", [] { return [](std::size_t) { return false; }; }},
    {"even pieces", [] { return [](std::size_t i) { return i % 2 == 0; }; }},
    {"odd pieces", [] { return [](std::size_t i) { return i % 2 == 1; }; }},
    {"random 1", [] { return randomly(1); }},
    {"random 2", [] { return randomly(2); }},
    {"random 3", [] { return randomly(3); }},
};

// The file system under a save that dies in the middle of its n-th write:
// only the first bytes of it are written, as many as `kept` picks of its
// size. Every earlier call is the real one.
class TornWrite : public ledger::FileSystem {
 public:
  TornWrite(int cutAt, std::function<std::size_t(std::size_t)> kept, bool fallocate)
      : cutAt_(cutAt), kept_(std::move(kept)), fallocate_(fallocate) {}

  ssize_t writeAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    if (++writes_ != cutAt_) return FileSystem::writeAt(fd, buffer, size, offset);
    ledger::writeExactly(ledger::systemFileSystem(), fd, {static_cast<const char*>(buffer), kept_(size)}, offset);
    _exit(100);
  }
  int allocate(int fd, off_t size) override {
    if (fallocate_) return FileSystem::allocate(fd, size);
    errno = EOPNOTSUPP;
    return -1;
  }

 private:
  int cutAt_;
  int writes_ = 0;
  std::function<std::size_t(std::size_t)> kept_;
  bool fallocate_;
};

// How much of the torn write lands.
struct Tear {
  const char* name;
  std::function<std::size_t(std::size_t)> kept;
};

const std::vector<Tear> tears = {
    {"its first byte", [](std::size_t) { return std::size_t{1}; }},
    {"a quarter of it", [](std::size_t size) { return size / 4; }},
    {"half of it", [](std::size_t size) { return size / 2; }},
    {"all but its last byte", [](std::size_t size) { return size - 1; }},
};

// Runs the save in a child process over the file system that make() gives;
// true when the child ended at the cut (exit status 100), false when the
// save finished first.
bool cutShort(const LinkedMap& map, const Entries& entries,
              const std::function<std::unique_ptr<ledger::FileSystem>()>& make, const std::string& where) {
  const BuiltMap saved(entries);
  const pid_t child = fork();
  if (child == 0) {
    const std::unique_ptr<ledger::FileSystem> files = make();
    _exit(ledger::saveLedger(*files, saved.get(), map.file().c_str(), "asin", header) == 0 ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << where << ": the save failed";
  return WIFEXITED(status) && WEXITSTATUS(status) == 100;
}

// Cuts the save short at its n-th call, for every n that it reaches, in each
// of the ways; cut(n, way) makes the file system that does, and tells where
// it cut. Returns how many cuts there were.
template <typename Way>
int cutAtEveryCall(
    const Layout& layout, const std::vector<Way>& ways,
    const std::function<std::pair<std::unique_ptr<ledger::FileSystem>, std::string>(const LinkedMap&, int, const Way&)>&
        cut) {
  const LinkedMap map(initialFile(layout));
  int cuts = 0;
  for (int n = 1;; ++n) {
    for (const Way& way : ways) {
      map.reset();
      auto made = cut(map, n, way);
      if (!cutShort(
              map, layout.after.entries(), [&] { return std::move(made.first); }, made.second))
        return cuts;
      expectNothingLost(map, layout, made.second, cuts++);
    }
  }
}

class PowerLossInPlace : public ::testing::TestWithParam<Layout> {};

TEST_P(PowerLossInPlace, LosesNothing) {
  const Layout& layout = GetParam();
  const int cuts = cutAtEveryCall<Landing>(layout, landings, [&](const LinkedMap& map, int n, const Landing& landing) {
    return std::pair{std::make_unique<PowerCut>(map.file(), n, landing.make(), layout.fallocate),
                     "call " + std::to_string(n) + ", " + landing.name + " landed"};
  });
  EXPECT_GT(cuts, 40);
  RecordProperty("cuts", cuts);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PowerLossInPlace, ::testing::ValuesIn(cutLayouts), layoutName);

class TornWriteInPlace : public ::testing::TestWithParam<Layout> {};

TEST_P(TornWriteInPlace, LosesNothing) {
  const Layout& layout = GetParam();
  const int tornWrites = cutAtEveryCall<Tear>(layout, tears, [&](const LinkedMap&, int n, const Tear& tear) {
    return std::pair{std::make_unique<TornWrite>(n, tear.kept, layout.fallocate),
                     "write " + std::to_string(n) + ", " + tear.name + " written"};
  });
  EXPECT_GT(tornWrites, 6);
  RecordProperty("tornWrites", tornWrites);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TornWriteInPlace, ::testing::ValuesIn(cutLayouts), layoutName);

// A rewrite in place cut short, a save of another map by a program of the
// previous release, then a second rewrite in place of the first map, cut
// short at each of its calls in turn: every map loads as its last completed
// save, the first map each key with a value that it held before the second
// save or that the second save gave it, and once each map has saved again,
// the file holds nothing else.
TEST(MixedReleasesInPlace, CutAgainAfterThePreviousReleaseSaved) {
  const Layout& layout = cutLayouts[0];
  const Entries third = patternMap("third", 900, 20);
  const PreviousSave previous{"acos", true};
  int cuts = 0;
  for (int first = 1;; ++first) {
    const LinkedMap map(initialFile(layout));
    const std::string firstCut = "call " + std::to_string(first);
    if (!cutShort(
            map, layout.after.entries(),
            [&] { return std::make_unique<PowerCut>(map.file(), first, landings.front().make(), layout.fallocate); },
            firstCut))
      break;
    const ProcessResult saved = savedByPreviousRelease(map.file(), previous.prefix);
    ASSERT_EQ(saved.status, 0) << firstCut << ": " << saved.err;
    const std::string beforeSecond = readFile(map.file());
    const LoadedMap saverThen = load(map.file(), "asin", header);
    ASSERT_NE(saverThen, nullptr) << firstCut;
    const SaverMap saverMap{entriesOf(saverThen.get()), third};
    for (int second = 1;; ++second) {
      writeFile(map.file(), beforeSecond);
      const Landing& landing = landings[static_cast<std::size_t>(second) % landings.size()];
      const std::string where = firstCut + ", the previous release saved acos, then call " + std::to_string(second) +
                                " with " + landing.name + " landed";
      if (!cutShort(
              map, third,
              [&] { return std::make_unique<PowerCut>(map.file(), second, landing.make(), layout.fallocate); }, where))
        break;
      expectMaps(map.file(), layout, where, previous, saverMap);
      ++cuts;
    }
  }
  EXPECT_GT(cuts, 40);
  RecordProperty("cuts", cuts);
}

}  // namespace
}  // namespace tolva::test
