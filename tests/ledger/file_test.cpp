// The map file: what a save writes, byte for byte, over what the file held
// before; what a load reads back; and the failures, which must leave the
// file as it was. What only POSIX systems have is in file_posix_test.cpp.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "marks.h"
#include "processes.h"
#include "test_file_system.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

const std::string exampleHeader = "HDR1\n";
const char* const examplePrefix = " sin: avx2 ";
const Entries exampleEntries = {{0x1f, "abc"}, {0x12345678, "x"}};
const std::string exampleLines = "sin;_avx2 :  12345678 : x\nsin;_avx2 :  1f : abc\n";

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
  // The same with the old content arriving a few bytes at a time (the long
  // lines would take a million reads).
  if (c.before && c.before->size() > 4096) return;
  if (c.before) writeFile(file, *c.before);
  if (!c.before) fs::remove(file);
  TestFileSystem trickle;
  trickle.readLimit = 3;
  ASSERT_EQ(ledger::saveLedger(trickle, map.get(), file.c_str(), c.prefix.c_str(), c.header.c_str()), 0);
  EXPECT_EQ(readFile(file), c.after);
}

const std::string longLine = std::string(3 << 20, 'q') + "sin;_avx2 :  7 : inside\n";
// The fence after a last line that ends, and the one after a line without
// a line end, which brings its own.
const std::string fence = std::string(ledger::fenceText) + "\n";
const std::string openFence = "\n" + std::string(ledger::fenceText) + " open\n";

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
        // A rewrite in place that was cut short left a fence after the
        // content, and lines of its own after it; a program of an earlier
        // release may have saved its map's lines there since.
        SaveCase{"ContentEndsAtAFence", "HDR1\nfree\n" + fence + "sin;_avx2 : :  9 : junk\n::more\n\n", exampleHeader,
                 examplePrefix, exampleEntries, "HDR1\nfree\n" + exampleLines},
        SaveCase{"EntriesAfterAFenceKept", "HDR1\nfree\n" + fence + "q : :  1 : cut\ncos :  5 : y\n", exampleHeader,
                 examplePrefix, exampleEntries, "HDR1\nfree\ncos :  5 : y\n" + exampleLines},
        SaveCase{"OpenLastLineBeforeAFence",
                 "HDR1\nfree" + openFence + "junk",
                 exampleHeader,
                 examplePrefix,
                 {},
                 "HDR1\nfree"},
        SaveCase{"HeaderAloneBeforeAFence", "H" + openFence, "H", examplePrefix, {}, "H"},
        // A fence that lacks its last byte, or more, and what a program of
        // an earlier release wrote after it.
        SaveCase{"TornFence", "HDR1\nfree\n" + fence.substr(0, 12), exampleHeader, examplePrefix, exampleEntries,
                 "HDR1\nfree\n" + exampleLines},
        SaveCase{"TornFenceAndEntriesAfterIt", "HDR1\nfree\n" + fence.substr(0, fence.size() - 2) + "\ncos :  5 : y\n",
                 exampleHeader, examplePrefix, exampleEntries, "HDR1\nfree\ncos :  5 : y\n" + exampleLines},
        // Every line that begins with ':' is the module's own.
        SaveCase{"LinesOfColonsDropped", "HDR1\n:note\nfree\n:\n", exampleHeader, examplePrefix, exampleEntries,
                 "HDR1\nfree\n" + exampleLines},
        SaveCase{"ForeignLineWithNulKept",
                 std::string("HDR1\na\0b\n", 9),
                 exampleHeader,
                 examplePrefix,
                 {},
                 std::string("HDR1\na\0b\n", 9)}),
    [](const ::testing::TestParamInfo<SaveCase>& param) { return param.param.name; });

// Many entry lines, of keys of every digit count and values of every length
// up to some longer than a block the save writes at once, under a short tag
// and a long one: the file holds each line as the tag, a space, the key as
// "%lx" prints it, " : ", the value and a line end, in enumeration order.
TEST(LedgerFile, EntryLinesAsPrintfWritesThem) {
  Entries entries;
  std::mt19937_64 random(99);
  for (int i = 0; i < 40'000; ++i) {
    const std::uint64_t key = random() >> (i % 64);
    const std::size_t length = i % 1000 == 999 ? (std::size_t{1} << 18) + static_cast<std::size_t>(i) : i % 41;
    entries.emplace_back(key, std::string(length, static_cast<char>('!' + i % 90)));
  }
  const BuiltMap map(entries);
  const std::unique_ptr<std::uint64_t, decltype(&std::free)> keys(Ledger_keyArray(map.get()), &std::free);
  const std::unique_ptr<char*, decltype(&std::free)> values(Ledger_valueArray(map.get()), &std::free);
  for (const std::string& prefix : {std::string("p"), std::string(100, 't')}) {
    std::string expected = exampleHeader;
    for (int i = 0; i < Ledger_size(map.get()); ++i) {
      char key[17];
      std::snprintf(key, sizeof key, "%" PRIx64, keys.get()[i]);
      expected.append(prefix).append(" :  ").append(key).append(" : ").append(values.get()[i]).append("\n");
    }
    const TempDir dir;
    const std::string file = dir / "map";
    ASSERT_EQ(Ledger_save(map.get(), file.c_str(), prefix.c_str(), exampleHeader.c_str()), 0);
    EXPECT_TRUE(readFile(file) == expected) << prefix.size();
  }
}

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
  TestFileSystem trickle;  // the file arrives a few bytes at a time
  trickle.readLimit = 3;
  for (int doLock : {0, 1, 2}) {
    if (doLock == 2 && c.content.size() > 4096) break;
    const LoadedMap map(doLock < 2 ? Ledger_load(file.c_str(), c.prefix.c_str(), c.header.c_str(), doLock)
                                   : ledger::loadLedger(trickle, file.c_str(), c.prefix.c_str(), c.header.c_str(), 1));
    if (!c.entries) {
      EXPECT_EQ(map, nullptr);
      continue;
    }
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(entriesOf(map.get()), *c.entries);
  }
}

const std::string exampleFile = "HDR1\ncos :  5 : y\nfree text\n" + exampleLines;

// What a sink is given.
struct Bytes final : ledger::Sink {
  std::string text;
  void write(std::string_view bytes) override { text.append(bytes); }
  void rewind() override { text.clear(); }
};

// The copy of a content, as a rewrite in place writes it after the fence.
std::string copyOf(const std::string& header, const std::string& lines) {
  Bytes copy;
  ledger::Masker masker(copy, header, 0x5eed);
  masker.write(header);
  masker.write(lines);
  masker.finish();
  return copy.text;
}

// The old content, the fence and the new content's copy; torn: one byte of
// the copy is not what the record sums up.
std::string withCopy(const std::string& front, const std::string& header, const std::string& lines, bool torn) {
  std::string copy = copyOf(header, lines);
  if (torn) copy[copy.size() / 2] ^= 1;
  return front + fence + copy;
}

// The same, after a program of an earlier release saved the map of the
// tag: it dropped the map's lines wherever they were, masked or not, and
// appended its new ones.
std::string savedByAnEarlierRelease(const std::string& file, const std::string& tag, const std::string& lines) {
  std::string kept;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = std::min(file.find('\n', at), file.size() - 1) + 1;
    if (file.compare(at, tag.size(), tag) != 0) kept.append(file, at, end - at);
    at = end;
  }
  return kept + lines;
}

const std::string copied = withCopy("H\np :  1 : a\nq :  7 : x\n", "H\n", "q :  7 : y\np :  2 : b\n", false);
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
        LoadCase{"NulEndsTheLineAnywhere", std::string("p :  1\0 : a\np : \0 2 : b\np :  3 :\0c\np :  4\0", 42), "",
                 "p", Entries{}},
        LoadCase{"LongValueLoadsWhole", "p :  1 : " + longValue + "\n", "", "p", Entries{{1, longValue}}},
        LoadCase{"TagMustStartTheLine", " p :  1 : a\nxp :  2 : b\n", "", "p", Entries{}},
        // What a rewrite in place that was cut short leaves: a fence after
        // the content, lines of its own after it, and a copy of the new
        // content; and what a program of an earlier release appends.
        LoadCase{"FenceEndsTheContent", "p :  1 : a\n" + fence + "p : :  2 : b\n" + std::string(3, '\0') + "\n::c\np",
                 "", "p", Entries{{1, "a"}}},
        LoadCase{"EntriesAfterAFence", "p :  1 : a\n" + fence + "p :  2 : b\n", "", "p", Entries{{1, "a"}, {2, "b"}}},
        LoadCase{"FenceOnlyAtALineStart", "p :  1 : a" + fence + "p :  2 : b\n", "", "p",
                 Entries{{1, "a:ledger-fence"}, {2, "b"}}},
        LoadCase{"WholeCopyIsTheContent", copied, "H\n", "p", Entries{{2, "b"}}},
        LoadCase{"TornCopyIsNotRead", withCopy("H\np :  1 : a\n", "H\n", "p :  2 : b\n", true), "H\n", "p",
                 Entries{{1, "a"}}},
        LoadCase{"CopyWithAnotherHeader", withCopy("H\np :  1 : a\n", "G\n", "p :  2 : b\n", false), "G\n", "p",
                 Entries{{2, "b"}}},
        LoadCase{"CopyOfAnotherHeaderIsNotTheHeader", withCopy("H\np :  1 : a\n", "G\n", "p :  2 : b\n", false), "H\n",
                 "p", std::nullopt},
        LoadCase{"MapSavedByAnEarlierReleaseAfterACopy", savedByAnEarlierRelease(copied, "q : ", "q :  8 : z\n"), "H\n",
                 "q", Entries{{8, "z"}}},
        LoadCase{"OtherMapsOfTheCopyStay", savedByAnEarlierRelease(copied, "q : ", "q :  8 : z\n"), "H\n", "p",
                 Entries{{2, "b"}}},
        LoadCase{"MapThatAnEarlierReleaseEmptied", savedByAnEarlierRelease(copied, "q : ", ""), "H\n", "q", Entries{}}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

// A large file of two maps' lines mixed with lines of neither (some begin
// like a tag, some with ':', some are long): a load of either map reads its
// lines and no other, and a save of one keeps every line but its own and the
// module's, in order.
TEST(LedgerFile, MixedLinesOfALargeFileAreToldApart) {
  std::mt19937_64 random(5);
  std::string content = exampleHeader, kept = exampleHeader;
  BuiltMap p, q;
  for (int i = 0; i < 60'000; ++i) {
    const std::uint64_t key = random() >> (random() % 64);
    char entry[64];
    std::snprintf(entry, sizeof entry, " :  %" PRIx64 " : v%d\n", key, i);
    std::string line;
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
        line = "p" + std::string(entry);
        p.put(key, "v" + std::to_string(i));
        break;
      case 3:
      case 4:
        line = "q" + std::string(entry);
        q.put(key, "v" + std::to_string(i));
        break;
      case 5: line = std::vector<std::string>{"p :x\n", "pp : 1 : a\n", "\n", "p\n", "p :\n"}[random() % 5]; break;
      case 6: line = i % 2 == 0 ? "p : not an entry\n" : ":ledger-note\n"; break;
      default: line = std::string(random() % 3 == 0 ? 10'000 : 20, 'x') + "\n"; break;
    }
    content += line;
    if (!line.starts_with("p : ") && !line.starts_with(":")) kept += line;
  }
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, content);
  for (const auto& [prefix, expected] : {std::pair<const char*, const BuiltMap*>{"p", &p}, {"q", &q}}) {
    const LoadedMap map = load(file, prefix, exampleHeader.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(entriesOf(map.get()), entriesOf(expected->get())) << prefix;
  }
  const BuiltMap saved({{7, "new"}});
  ASSERT_EQ(Ledger_save(saved.get(), file.c_str(), "p", exampleHeader.c_str()), 0);
  EXPECT_TRUE(readFile(file) == kept + "p :  7 : new\n");
}

// Keys that come back in later lines, in a small map and in one large
// enough that its index is filled in the order of its slots: the load holds
// what putting the lines' entries in turn holds, in the same order, and
// finds and removes each key as such a map does. Half the keys share one
// bucket, where the order of first appearance shows.
TEST(LedgerFile, RepeatedKeysLoadAsPutInTurn) {
  for (const int lines : {1000, 300'000}) {
    SCOPED_TRACE(lines);
    std::mt19937_64 random(static_cast<std::uint64_t>(lines));
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(lines / 3));
    for (int i = 0; i < lines / 3; ++i) keys.push_back(i % 2 == 0 ? random() : (random() << 32 | 0x2a));
    std::string content;
    BuiltMap expected;
    for (int i = 0; i < lines; ++i) {
      const std::uint64_t key = keys[random() % keys.size()];
      char line[64];
      std::snprintf(line, sizeof line, "p :  %" PRIx64 " : v%d\n", key, i);
      content.append(line);
      expected.put(key, "v" + std::to_string(i));
    }
    const TempDir dir;
    writeFile(dir / "map", content);
    const LoadedMap map = load(dir / "map", "p", "");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(entriesOf(map.get()), entriesOf(expected.get()));
    for (std::size_t i = 0; i < keys.size(); i += 3) {
      std::free(Ledger_remove(map.get(), keys[i]));
      Ledger_remove(expected.get(), keys[i]);
    }
    EXPECT_EQ(entriesOf(map.get()), entriesOf(expected.get()));
    for (const std::uint64_t key : keys) {
      const char* found = Ledger_get(map.get(), key);
      const char* put = Ledger_get(expected.get(), key);
      ASSERT_EQ(found == nullptr, put == nullptr) << std::hex << key;
      if (found != nullptr) {
        EXPECT_STREQ(found, put);
      }
    }
  }
}

// A fence that lacks its last byte, after two maps' lines, then a save of
// each map, by rename and in place: neither map loses an entry, and no line
// of the module's own is left.
TEST(LedgerFile, TornFenceAfterTwoMapsLosesNothing) {
  for (const bool linked : {false, true}) {
    const TempDir dir;
    const std::string file = dir / "map";
    const BuiltMap first({{1, "a"}}), second({{2, "b"}});
    ASSERT_EQ(Ledger_save(first.get(), file.c_str(), "first", ""), 0);
    ASSERT_EQ(Ledger_save(second.get(), file.c_str(), "second", ""), 0);
    if (linked) fs::create_hard_link(file, dir / "link");
    writeFile(file, readFile(file) + "\n" + std::string(ledger::fenceText).substr(0, ledger::fenceText.size() - 1));
    const BuiltMap firstAgain({{1, "a"}, {3, "c"}});
    ASSERT_EQ(Ledger_save(firstAgain.get(), file.c_str(), "first", ""), 0) << linked;
    const LoadedMap secondLoaded = load(file, "second", "");
    ASSERT_NE(secondLoaded, nullptr);
    EXPECT_EQ(entriesOf(secondLoaded.get()), (Entries{{2, "b"}})) << linked;
    ASSERT_EQ(Ledger_save(secondLoaded.get(), file.c_str(), "second", ""), 0);
    const LoadedMap firstLoaded = load(file, "first", "");
    ASSERT_NE(firstLoaded, nullptr);
    EXPECT_EQ(entriesOf(firstLoaded.get()), entriesOf(firstAgain.get())) << linked;
    EXPECT_EQ(readFile(file), "first :  1 : a\nfirst :  3 : c\nsecond :  2 : b\n") << linked;
  }
}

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
  // Line ends in a short value, a longer one, and past the first block of
  // a long one.
  for (const std::string& value :
       {std::string("two\nlines"), std::string(20, 'v') + "\n", std::string(std::size_t{1} << 19, 'v') + "\nend"}) {
    const BuiltMap bad({{1, "ok"}, {2, value}});
    EXPECT_EQ(Ledger_save(bad.get(), file.c_str(), "p", exampleHeader.c_str()), -1);
    EXPECT_EQ(Ledger_save(bad.get(), absent.c_str(), "p", exampleHeader.c_str()), -1);
  }
  const BuiltMap good({{1, "ok"}});
  EXPECT_EQ(Ledger_save(good.get(), file.c_str(), "a\nb", exampleHeader.c_str()), -1);
  EXPECT_EQ(load(file, "a\nb", exampleHeader.c_str()), nullptr);
  EXPECT_EQ(readFile(file), before);
  EXPECT_FALSE(fs::exists(absent));
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// A small file system mounted for the test: a tmpfs, or an ext2 image on a
// loop device, which has no fallocate. Mounting needs root (or the right to
// mount), and ext2 needs mkfs.ext2 and a loop device; the tests are skipped
// without them. A Windows program cannot mount one: the test takes a folder
// of its own on the 8 MiB tmpfs that the environment names in
// TOLVA_TEST_SMALL_DISK (the windows gate mounts it), or is skipped.
class SmallFileSystem {
 public:
#ifdef _WIN32
  SmallFileSystem(const std::string& type, const std::string& /*size*/) {
    const char* const disk = std::getenv("TOLVA_TEST_SMALL_DISK");
    if (type != "tmpfs" || disk == nullptr) {
      whyNot_ = disk == nullptr ? "TOLVA_TEST_SMALL_DISK names no small disk" : "only a tmpfs is mounted for Windows";
      return;
    }
    mountPoint_ = fs::path(disk) / dir_.path().filename();
    mounted_ = fs::create_directory(mountPoint_);
  }
  ~SmallFileSystem() {
    std::error_code ignored;
    if (mounted_) fs::remove_all(mountPoint_, ignored);
  }
#else
  SmallFileSystem(const std::string& type, const std::string& size) : mountPoint_(dir_ / "mnt") {
    fs::create_directory(mountPoint_);
    if (type == "tmpfs") {
      mounted_ = mount("tolva-test", mountPoint_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
      if (!mounted_) whyNot_ = std::strerror(errno);
      return;
    }
    const std::string image = dir_ / "image";
    const ProcessResult made =
        shell("truncate -s " + size + " " + shellQuote(image) + " && mkfs." + type + " -q " + shellQuote(image) +
              " 2>&1 && mount -o loop " + shellQuote(image) + " " + shellQuote(mountPoint_.string()) + " 2>&1");
    mounted_ = made.status == 0;
    if (!mounted_) whyNot_ = made.out;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }
#endif
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const fs::path& path() const { return mountPoint_; }
  [[nodiscard]] const std::string& whyNot() const { return whyNot_; }

  // Fills the file system up to the given room left.
  void fillUpTo(std::size_t room) const {
    const std::string filler = TestPath(mountPoint_ / "filler");
    std::FILE* out = std::fopen(filler.c_str(), "wb");
    const std::string block(4096, 'f');
    while (out != nullptr && std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
    }
    if (out != nullptr) std::fclose(out);
    fs::resize_file(filler, fs::file_size(filler) - std::min<std::uintmax_t>(room, fs::file_size(filler)));
  }

 private:
  TempDir dir_;
  fs::path mountPoint_;
  bool mounted_ = false;
  std::string whyNot_;
};

struct FullDiskCase {
  const char* name;
  const char* type;
  bool hardLinked;  // so that the save rewrites in place
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// A map of 12,000 entries grows by 2 % on a disk with room for less than a
// second copy: the save fails and leaves the file byte for byte as it was;
// given the room, it succeeds.
TEST_P(FullDisk, FailsAndChangesNothing) {
  const FullDiskCase& c = GetParam();
  const SmallFileSystem small(c.type, "8M");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small " << c.type << " here: " << small.whyNot();
  const std::string file = TestPath(small.path() / "map");
  const BuiltMap before(sampleMap(0, 12000));
  ASSERT_EQ(Ledger_save(before.get(), file.c_str(), "sample", exampleHeader.c_str()), 0);
  if (c.hardLinked) fs::create_hard_link(file, small.path() / "link");
  const std::string content = readFile(file);
  small.fillUpTo(content.size() / 2);
  const BuiltMap after(sampleMap(0, 12240));
  errno = 0;
  EXPECT_EQ(Ledger_save(after.get(), file.c_str(), "sample", exampleHeader.c_str()), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(readFile(file) == content);
  EXPECT_EQ(fs::file_size(file), content.size());
  fs::remove(small.path() / "filler");
  ASSERT_EQ(Ledger_save(after.get(), file.c_str(), "sample", exampleHeader.c_str()), 0);
  const LoadedMap loaded = load(file, "sample", exampleHeader.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(entriesOf(loaded.get()), entriesOf(after.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         ::testing::Values(FullDiskCase{"Tmpfs", "tmpfs", false},
                                           FullDiskCase{"TmpfsInPlace", "tmpfs", true},
                                           FullDiskCase{"Ext2WithoutFallocate", "ext2", false},
                                           FullDiskCase{"Ext2WithoutFallocateInPlace", "ext2", true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param) { return param.param.name; });

// Only a regular file is a map file: a directory, a path that names one,
// and the null device are refused with the errno of their kind, and stay as
// they were.
TEST(LedgerFile, DirectoriesAndDevicesAreRefused) {
  const TempDir dir;
  fs::create_directory(dir / "folder");
#ifdef _WIN32
  const std::string nullDevice = "NUL";
#else
  const std::string nullDevice = "/dev/null";
#endif
  const struct {
    std::string path;
    int error;
  } cases[] = {{dir / "folder", EISDIR},
               {std::string(dir / "folder") + "/", EISDIR},
               {std::string(dir / "map") + "/", EISDIR},
               {nullDevice, EINVAL}};
  const BuiltMap map({{1, "a"}});
  for (const auto& c : cases) {
    for (const int doLock : {0, 1}) {
      errno = 0;
      EXPECT_EQ(load(c.path, "p", "", doLock), nullptr) << c.path;
      EXPECT_EQ(errno, c.error) << c.path;
    }
    errno = 0;
    EXPECT_EQ(Ledger_save(map.get(), c.path.c_str(), "p", ""), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// A map with a second name keeps it: the save rewrites the file in place
// rather than split the names into an old file and a new one.
TEST(LedgerFileInPlace, HardLinkedMapKeepsBothNames) {
  const TempDir dir;
  const std::string file = dir / "map", other = dir / "other";
  writeFile(file, "HDR1\nfree\n");
  fs::create_hard_link(file, other);
  const BuiltMap map({{1, "a"}});
  ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", exampleHeader.c_str()), 0);
  EXPECT_EQ(readFile(file), "HDR1\nfree\np :  1 : a\n");
  EXPECT_EQ(readFile(other), "HDR1\nfree\np :  1 : a\n");
  EXPECT_TRUE(fs::equivalent(file, other));
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"map", "other"}));
}

// Headers of a few blocks, up to the longest there may be, over a file that
// begins with another header of the same length: the old content is read
// before anything is written over it, so nothing of it remains.
TEST(LedgerFileInPlace, LongHeaderOverAnother) {
  for (const std::size_t length : {std::size_t{2048}, std::size_t{1} << 18, std::size_t{1048565}}) {
    const TempDir dir;
    const std::string file = dir / "map";
    const std::string oldHeader = std::string(length - 1, 'h') + "\n", newHeader = std::string(length - 1, 'H') + "\n";
    writeFile(file, oldHeader + "other :  1 : kept\n");
    fs::create_hard_link(file, dir / "link");
    const BuiltMap map({{1, "a"}});
    ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", newHeader.c_str()), 0) << length;
    EXPECT_TRUE(readFile(file) == newHeader + "p :  1 : a\n") << length;
  }
}

// The entry lines read as the C library's scanf reads "%lx : %s": random
// lines of the characters that matter to it, each under the map's tag.
TEST(LedgerFile, EntriesReadAsScanfReadsThem) {
  const std::string alphabet = std::string("0123456789abcdefABCDEFxX+-: \t\v\f\rgz") + std::string(1, '\0');
  std::mt19937 random(2024);
  std::string content;
  std::map<std::uint64_t, std::string> expected;
  for (int line = 0; line < 5000; ++line) {
    // A start that reads as a key (of any length, too long ones too) or
    // not, then random characters.
    std::string text;
    if (line % 3 == 0) text.append(" ").append(random() % 20, '0').append(std::to_string(random())).append(" : v");
    if (line % 3 == 1) {
      text.append("\t");
      for (std::size_t i = random() % 21; i > 0; --i) text += alphabet[random() % 22];
      text.append(line % 2 == 0 ? " : w" : ":");
    }
    for (std::size_t i = random() % 40; i > 0; --i) text += alphabet[random() % alphabet.size()];
    content.append("p : ").append(text).append("\n");
    std::uint64_t key = 0;
    std::vector<char> value(text.size() + 1);
    if (std::sscanf(text.c_str(), "%" SCNx64 " : %s", &key, value.data()) == 2) expected[key] = value.data();
  }
  const TempDir dir;
  writeFile(dir / "map", content);
  const LoadedMap map = load(dir / "map", "p", "");
  ASSERT_NE(map, nullptr);
  Entries loaded = entriesOf(map.get());
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, Entries(expected.begin(), expected.end()));
  EXPECT_GT(expected.size(), 1000U);
}

}  // namespace
}  // namespace tolva::test
