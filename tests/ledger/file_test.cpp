// The map file: what a save writes, byte for byte, over what the file held
// before; what a load reads back; and the failures, which must leave the
// file as it was.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "process.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

const std::string exampleHeader = "HDR1\n";
const char* const examplePrefix = " sin: avx2 ";
const Entries exampleEntries = {{0x1f, "abc"}, {0x12345678, "x"}};
const std::string exampleLines = "sin;_avx2 :  12345678 : x\nsin;_avx2 :  1f : abc\n";

std::vector<std::string> filesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(directory)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct SaveCase {
  const char* name;
  std::optional<std::string> before;  // none: no file yet
  std::string header;
  std::string prefix;
  Entries entries;
  std::string after;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class Save : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Save, WritesTheExpectedBytes) {
  const SaveCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "map";
  if (c.before) writeFile(file, *c.before);
  const BuiltMap map(c.entries);
  ASSERT_EQ(Ledger_save(map.get(), file.c_str(), c.prefix.c_str(), c.header.c_str()), 0);
  EXPECT_EQ(readFile(file), c.after);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});  // no temporary file left
}

const std::string longLine = std::string(3 << 20, 'q') + "sin;_avx2 :  7 : inside\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Save,
    ::testing::Values(
        SaveCase{"NewFile", std::nullopt, exampleHeader, examplePrefix, exampleEntries, exampleHeader + exampleLines},
        SaveCase{"KeepsForeignLinesAndMovesOwnLinesToTheEnd", "HDR1\ncos :  5 : y\nsin;_avx2 :  99 : old\nfree text\n",
                 exampleHeader, examplePrefix, exampleEntries, "HDR1\ncos :  5 : y\nfree text\n" + exampleLines},
        SaveCase{"DropsOwnLinesThatDoNotParse", "HDR1\nsin;_avx2 : junk\nsin;_avx2 :  5 : \n", exampleHeader,
                 examplePrefix, exampleEntries, exampleHeader + exampleLines},
        SaveCase{"OtherHeaderDiscardsTheOldContent", "HDR2\ncos :  5 : y\n", exampleHeader, examplePrefix,
                 exampleEntries, exampleHeader + exampleLines},
        SaveCase{"ShortFileDiscarded", "HD", exampleHeader, examplePrefix, {}, exampleHeader},
        SaveCase{"EmptyHeaderKeepsEveryForeignLine", "anything\ncos :  5 : y\n", "", examplePrefix, exampleEntries,
                 "anything\ncos :  5 : y\n" + exampleLines},
        SaveCase{"EmptyMapRemovesOwnLinesOnly",
                 "HDR1\na\nsin;_avx2 :  1 : v\nb",
                 exampleHeader,
                 examplePrefix,
                 {},
                 "HDR1\na\nb"},
        SaveCase{"LineEndAddedBeforeEntriesAfterAnOpenLastLine",
                 "HDR1\nfree",
                 exampleHeader,
                 examplePrefix,
                 {{0x1f, "abc"}},
                 "HDR1\nfree\nsin;_avx2 :  1f : abc\n"},
        SaveCase{"HeaderWithoutLineEndIsWrittenAsItIs", std::nullopt, "H", "p", {{1, "v"}}, "Hp :  1 : v\n"},
        SaveCase{"ValueWithSpaceWrittenWhole", std::nullopt, "", "p", {{1, "a b\tc"}}, "p :  1 : a b\tc\n"},
        SaveCase{"EmptyValueWritten", std::nullopt, "", "p", {{1, ""}}, "p :  1 : \n"},
        SaveCase{"ExtremeKeys",
                 std::nullopt,
                 "",
                 "p",
                 {{0, "z"}, {0xffffffffffffffff, "m"}},
                 "p :  0 : z\np :  ffffffffffffffff : m\n"},
        SaveCase{"EmptyPrefix", std::nullopt, "", " \t ", {{0x1f, "abc"}}, " :  1f : abc\n"},
        SaveCase{"SameTagForEquivalentPrefixes", "HDR1\nsin;_avx2 :  1 : old\n", exampleHeader, "sin; avx2\n",
                 exampleEntries, exampleHeader + exampleLines},
        // Kept whole, never cut into pieces that could read as entries.
        SaveCase{"LongForeignLineKeptWhole", "HDR1\n" + longLine, exampleHeader, examplePrefix, exampleEntries,
                 "HDR1\n" + longLine + exampleLines},
        SaveCase{"ForeignLineWithNulKept",
                 std::string("HDR1\na\0b\n", 9),
                 exampleHeader,
                 examplePrefix,
                 {},
                 std::string("HDR1\na\0b\n", 9)}),
    [](const ::testing::TestParamInfo<SaveCase>& param) { return param.param.name; });

struct LoadCase {
  const char* name;
  std::string content;
  std::string header;
  std::string prefix;
  std::optional<Entries> entries;  // none: the load fails
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, ReadsTheExpectedEntries) {
  const LoadCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, c.content);
  for (int doLock : {0, 1}) {
    const LoadedMap map = load(file, c.prefix.c_str(), c.header.c_str(), doLock);
    if (!c.entries) {
      EXPECT_EQ(map, nullptr);
      continue;
    }
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(entriesOf(map.get()), *c.entries);
  }
}

const std::string exampleFile = "HDR1\ncos :  5 : y\nfree text\n" + exampleLines;
const std::string longValue(3 << 20, 'v');

INSTANTIATE_TEST_SUITE_P(
    Cases, Load,
    ::testing::Values(
        LoadCase{"ByEquivalentPrefix", exampleFile, exampleHeader, "sin; avx2",
                 Entries{{0x12345678, "x"}, {0x1f, "abc"}}},
        LoadCase{"OtherPrefix", exampleFile, exampleHeader, "cos", Entries{{5, "y"}}},
        LoadCase{"UnknownPrefix", exampleFile, exampleHeader, "tan", Entries{}},
        LoadCase{"HeaderMismatch", exampleFile, "HDR2\n", "cos", std::nullopt},
        LoadCase{"FileShorterThanHeader", "HDR", exampleHeader, "cos", std::nullopt},
        LoadCase{"EmptyHeaderMatchesAnyFile", "whatever\np :  1 : a\n", "", "p", Entries{{1, "a"}}},
        LoadCase{"HeaderWithoutLineEnd", "Hp :  1 : a\n", "H", "p", Entries{{1, "a"}}},
        LoadCase{"ValueEndsAtWhiteSpace", "p :  1 : a b\np :  2 : c\td\n", "", "p", Entries{{1, "a"}, {2, "c"}}},
        LoadCase{"EmptyValueDoesNotLoad", "p :  1 : \np :  2 :\n", "", "p", Entries{}},
        LoadCase{"LastLineWins", "p :  1 : a\np :  2 : b\np :  1 : c\n", "", "p", Entries{{1, "c"}, {2, "b"}}},
        LoadCase{"LastLineWithoutLineEnd", "p :  1 : a", "", "p", Entries{{1, "a"}}},
        LoadCase{"KeySpellings", "p : 0X1F:a\np :  00002 : b\np : \t+3\t:\tc\n", "", "p",
                 Entries{{2, "b"}, {3, "c"}, {0x1f, "a"}}},
        LoadCase{"KeyBeyond64BitsReadsAsLargest", "p :  1ffffffffffffffff : a\n", "", "p",
                 Entries{{0xffffffffffffffff, "a"}}},
        LoadCase{"NegativeKeyWrapsAround", "p :  -1 : a\n", "", "p", Entries{{0xffffffffffffffff, "a"}}},
        LoadCase{"LinesThatDoNotParse", "p :  zz : a\np :  1f a\np : \np :  0x : a\n", "", "p", Entries{}},
        LoadCase{"NulEndsTheValue", std::string("p :  1 : ab\0cd\n", 15), "", "p", Entries{{1, "ab"}}},
        LoadCase{"LongValueLoadsWhole", "p :  1 : " + longValue + "\n", "", "p", Entries{{1, longValue}}},
        LoadCase{"TagMustStartTheLine", " p :  1 : a\nxp :  2 : b\n", "", "p", Entries{}}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

TEST(LedgerFile, SavedMapLoadsBackUnderEveryPrefixForm) {
  const TempDir dir;
  const std::string file = dir / "map";
  const BuiltMap map(sampleMap(0, 2000));
  ASSERT_EQ(Ledger_save(map.get(), file.c_str(), " a:b c ", exampleHeader.c_str()), 0);
  for (const char* prefix : {" a:b c ", "a;b_c", "a:b_c\n"}) {
    const LoadedMap loaded = load(file, prefix, exampleHeader.c_str());
    ASSERT_NE(loaded, nullptr) << prefix;
    EXPECT_EQ(entriesOf(loaded.get()), entriesOf(map.get())) << prefix;
  }
}

TEST(LedgerFile, MissingFileLoadsAsNull) {
  const TempDir dir;
  EXPECT_EQ(load(dir / "absent", "p", ""), nullptr);
  EXPECT_EQ(load(dir / "absent", "p", "", 0), nullptr);
}

TEST(LedgerFile, NullArgumentsFail) {
  const TempDir dir;
  const std::string file = dir / "map";
  const BuiltMap map({{1, "a"}});
  EXPECT_EQ(Ledger_save(nullptr, file.c_str(), "p", ""), -1);
  EXPECT_EQ(Ledger_save(map.get(), nullptr, "p", ""), -1);
  EXPECT_EQ(Ledger_save(map.get(), file.c_str(), nullptr, ""), -1);
  EXPECT_EQ(Ledger_save(map.get(), file.c_str(), "p", nullptr), -1);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Ledger_load(nullptr, "p", "", 0), nullptr);
}

// A line end in a value or inside the prefix would write lines that belong to
// other maps, or to none.
TEST(LedgerFile, LineEndsThatWouldSplitALineAreRefused) {
  const TempDir dir;
  const std::string file = dir / "map", absent = dir / "absent";
  const std::string before = "HDR1\ncos :  5 : y\n";
  writeFile(file, before);
  const BuiltMap bad({{1, "ok"}, {2, "two\nlines"}});
  EXPECT_EQ(Ledger_save(bad.get(), file.c_str(), "p", exampleHeader.c_str()), -1);
  EXPECT_EQ(Ledger_save(bad.get(), absent.c_str(), "p", exampleHeader.c_str()), -1);
  const BuiltMap good({{1, "ok"}});
  EXPECT_EQ(Ledger_save(good.get(), file.c_str(), "a\nb", exampleHeader.c_str()), -1);
  EXPECT_EQ(load(file, "a\nb", exampleHeader.c_str()), nullptr);
  EXPECT_EQ(readFile(file), before);
  EXPECT_FALSE(fs::exists(absent));
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

TEST(LedgerFile, ReplacedFileKeepsItsPermissionBits) {
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, "");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const BuiltMap map({{1, "a"}});
  ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", ""), 0);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
}

TEST(LedgerFile, NewFileGetsTheModeOfAPlainCreate) {
  const TempDir dir;
  const std::string file = dir / "map";
  const mode_t previous = umask(027);
  const BuiltMap map({{1, "a"}});
  const int saved = Ledger_save(map.get(), file.c_str(), "p", "");
  umask(previous);
  ASSERT_EQ(saved, 0);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
}

TEST(LedgerFile, SymbolicLinkStaysALink) {
  const TempDir dir;
  const std::string file = dir / "map", link = dir / "link";
  writeFile(file, "HDR1\nfree\n");
  fs::create_symlink("map", link);
  const BuiltMap map({{1, "a"}});
  ASSERT_EQ(Ledger_save(map.get(), link.c_str(), "p", exampleHeader.c_str()), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(file), "HDR1\nfree\np :  1 : a\n");
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"link", "map"}));
}

// A save that cannot write its content fails and leaves the old file as it
// was, without a temporary file beside it.
void expectUnchanged(const TempDir& dir, const std::string& file, const std::string& before) {
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{fs::path(file).filename().string()});
}

TEST(LedgerFileErrors, FileSizeLimit) {
  const TempDir dir;
  const std::string file = dir / "map";
  const std::string before = "cos :  5 : y\n";
  writeFile(file, before);
  // About 600 KiB of entries against a limit of 64 KiB.
  const ProcessResult result = run({LEDGER_CLIENT_PATH, "save-limited", file, "10000", "65536"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "-1\n");
  expectUnchanged(dir, file, before);
}

// A file system of 256 KiB, mounted for the test; that needs root (or the
// right to mount), and the test is skipped without it.
class SmallFileSystem {
 public:
  SmallFileSystem() : mountPoint_(dir_ / "mnt") {
    fs::create_directory(mountPoint_);
    mounted_ = mount("tolva-test", mountPoint_.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) error_ = errno;
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const fs::path& path() const { return mountPoint_; }
  [[nodiscard]] const char* whyNot() const { return std::strerror(error_); }

 private:
  TempDir dir_;
  fs::path mountPoint_;
  bool mounted_ = false;
  int error_ = 0;
};

TEST(LedgerFileErrors, FullDisk) {
  const SmallFileSystem small;
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << small.whyNot();
  const std::string file = small.path() / "map";
  const std::string before = "HDR1\ncos :  5 : y\n";
  writeFile(file, before);
  const BuiltMap map(sampleMap(0, 10000));  // about 600 KiB
  EXPECT_EQ(Ledger_save(map.get(), file.c_str(), "sample", exampleHeader.c_str()), -1);
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(filesIn(small.path()), std::vector<std::string>{"map"});
}

// The directory refuses new files while the map file itself can be opened
// and locked. Root ignores permission bits, so the save runs in a process
// that gives up root first.
TEST(LedgerFileErrors, DirectoryThatCannotBeWritten) {
  const TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  const std::string file = locked / "map";
  const std::string before = "cos :  5 : y\n";
  writeFile(file, before);
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const ProcessResult result = run({LEDGER_CLIENT_PATH, "save-unprivileged", file});
  ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "loaded 0\n");
  EXPECT_EQ(readFile(file).substr(0, before.size()), before);
  EXPECT_EQ(filesIn(locked), std::vector<std::string>{"map"});
}

// Memory that runs out: reported through the results, and never a map or a
// file left half changed.
TEST(LedgerFileErrors, AddressSpaceUsedUp) {
  const TempDir dir;
  const std::string big = dir / "big", file = dir / "map";
  ASSERT_EQ(run({LEDGER_CLIENT_PATH, "save-sample", big, "0", "500000"}).status, 0);
  const std::string before = "cos :  5 : y\n";
  writeFile(file, before);
  const ProcessResult result = run({LEDGER_CLIENT_PATH, "exhaust", big, file});
  ASSERT_EQ(result.status, 0) << result.err;
  if (result.out == "sanitized\n") GTEST_SKIP() << "the sanitizers need an address space without a cap";
  EXPECT_EQ(result.out, "load null\nput stopped, map intact\nsave -1\n");
  EXPECT_TRUE(readFile(file) == before);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"big", "map"}));
}

TEST(LedgerFileErrors, DirectoryInPlaceOfTheFile) {
  const TempDir dir;
  const BuiltMap map({{1, "a"}});
  EXPECT_EQ(Ledger_save(map.get(), dir.path().c_str(), "p", ""), -1);
  EXPECT_EQ(load(dir.path(), "p", ""), nullptr);
  EXPECT_EQ(load(dir.path(), "p", "", 0), nullptr);
}

}  // namespace
}  // namespace tolva::test
