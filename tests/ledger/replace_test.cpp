// How a save replaces the map file when a system call fails, when the
// directory refuses the rename, and when someone replaces the map behind
// the lock: the file holds the old content or the new, a failure is
// reported with its errno, and no temporary file outlives the next save.
// What only POSIX systems have is in replace_posix_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "processes.h"
#include "replace_by_rename.h"
#include "replace_cases.h"
#include "test_file_system.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

// A quota that ran out, where the system has an errno for it (Windows
// reports a quota as a full disk).
#ifdef EDQUOT
constexpr int quotaExceeded = EDQUOT;
#else
constexpr int quotaExceeded = 0;
#endif

// What the file holds after the save: the old content, the new one, or a
// copy of the new content that loads and that the next save settles.
enum class After { old, replaced, loadsNew };

struct FaultCase {
  const char* name;
  std::vector<Fault> faults;
  int result;  // what the save returns; -1 with the first fault's errno
  After after;
  bool onlyByRename = false;  // only a save that replaces the map by a rename makes the call
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The call failing its first times.
std::vector<Fault> everyTime(const char* call, int error, int times) {
  std::vector<Fault> faults;
  for (int nth = 1; nth <= times; ++nth) faults.push_back({call, nth, error});
  return faults;
}

class SaveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaveFault, KeepsOneWholeContentAndReportsTheError) {
  const FaultCase& c = GetParam();
  const TempDir dir;
  if (needsUnnamedFiles(c.faults) && !makesUnnamedFiles(dir.path()))
    GTEST_SKIP() << "new files here have a name from the start";
  if (c.onlyByRename && !replacesOpenFiles(dir.path())) GTEST_SKIP() << noReplacingOpenFiles;
  for (const Fault& fault : c.faults) {
    if (!systemMakes(fault.call)) GTEST_SKIP() << "a save here makes no " << fault.call;
    if (fault.error == 0) GTEST_SKIP() << "the system has no errno for this failure";
  }
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  TestFileSystem files;
  files.before = failing(c.faults);
  errno = 0;
  EXPECT_EQ(save(files, file), c.result);
  if (c.result != 0) {
    EXPECT_EQ(errno, c.faults.back().error) << std::strerror(errno);
  }
  if (c.after == After::loadsNew) {
    const LoadedMap loaded = load(file, "p", header);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(entriesOf(loaded.get()), entriesOf(BuiltMap(newEntries).get()));
    TestFileSystem inPlace;
    inPlace.before = failing({{"openUnnamed", 1, EACCES}});
    ASSERT_EQ(save(inPlace, file), 0);
  }
  EXPECT_EQ(readFile(file), c.after == After::old ? oldContent : newContent);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// The calls of a save, in order: the unnamed new file is opened
// ("openUnnamed"), written ("writeAt"), synced ("sync" 1), named
// ("linkUnnamed") and renamed ("renameAt"); without unnamed files, it is
// created under its name ("openNamed"); then the directory is synced
// ("sync" 2). The rewrite in place (here, where the new file is refused)
// writes and syncs the fence ("writeAt" 1, "sync" 1), reserves room
// ("allocate"), writes the copy and its record ("writeAt" 2) and syncs them
// ("sync" 2), writes the start ("writeAt" 3 and 4) and syncs it ("sync" 3),
// then truncates ("truncate") and syncs ("sync" 4).
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFault,
    ::testing::Values(
        FaultCase{"LockWaitInterrupted", {{"lock", 1, EINTR}}, -1, After::old},
        FaultCase{"ReadFails", {{"readAt", 1, EIO}}, -1, After::old},
        FaultCase{"WriteFails", {{"writeAt", 1, EIO}}, -1, After::old},
        FaultCase{"SyncOfNewFileFails", {{"sync", 1, EIO}}, -1, After::old},
        FaultCase{"NamingTheNewFileFails", {{"linkUnnamed", 1, EIO}}, -1, After::old},
        FaultCase{"RenameFails", {{"renameAt", 1, EIO}}, -1, After::old},
        FaultCase{"SettingTheModeFails", {{"changeMode", 1, EIO}}, -1, After::old},
        // The new content is in place, but may not survive a power loss.
        FaultCase{"SyncOfDirectoryFails", {{"sync", 2, EIO}}, -1, After::replaced, true},
        FaultCase{"NoUnnamedFilesHere", {{"openUnnamed", 1, EOPNOTSUPP}}, 0, After::replaced},
        // Someone else holds the temporary name: another one is drawn.
        FaultCase{"TemporaryNameTaken", {{"linkUnnamed", 1, EEXIST}}, 0, After::replaced},
        FaultCase{"NamedTemporaryNameTaken",
                  {{"openUnnamed", 1, EOPNOTSUPP}, {"openNamed", 1, EEXIST}, {"openNamed", 2, EEXIST}},
                  0,
                  After::replaced},
        FaultCase{"EveryTemporaryNameTaken", everyTime("linkUnnamed", EEXIST, 16), -1, After::old},
        FaultCase{
            "NoUnnamedFilesAndRenameFails", {{"openUnnamed", 1, EOPNOTSUPP}, {"renameAt", 1, EIO}}, -1, After::old},
        // The directory or the disk refuses: rewritten in place.
        FaultCase{"NewFileRefused", {{"openUnnamed", 1, EACCES}}, 0, After::replaced},
        FaultCase{
            "NamedNewFileRefused", {{"openUnnamed", 1, EOPNOTSUPP}, {"openNamed", 1, EACCES}}, 0, After::replaced},
        FaultCase{"NamingRefused", {{"linkUnnamed", 1, EPERM}}, 0, After::replaced},
        FaultCase{"RenameRefused", {{"renameAt", 1, EPERM}}, 0, After::replaced},
        // The map's owner may have room where the saver has none.
        FaultCase{"NoQuotaForANewFile", {{"writeAt", 1, quotaExceeded}}, 0, After::replaced},
        // A rewrite in place needs more room than a new file.
        FaultCase{"NoRoomForANewFile", {{"writeAt", 1, ENOSPC}}, -1, After::old},
        FaultCase{"InPlaceNoRoom", {{"openUnnamed", 1, EACCES}, {"allocate", 1, ENOSPC}}, -1, After::old},
        FaultCase{"InPlaceNoRoomWithoutFallocate",
                  {{"openUnnamed", 1, EACCES}, {"allocate", 1, EOPNOTSUPP}, {"writeAt", 2, ENOSPC}},
                  -1,
                  After::old},
        FaultCase{"InPlaceFenceFails", {{"openUnnamed", 1, EACCES}, {"writeAt", 1, EIO}}, -1, After::old},
        FaultCase{"InPlaceFenceSyncFails", {{"openUnnamed", 1, EACCES}, {"sync", 1, EIO}}, -1, After::old},
        FaultCase{"InPlaceCopyFails", {{"openUnnamed", 1, EACCES}, {"writeAt", 2, EIO}}, -1, After::old},
        FaultCase{"InPlaceCopySyncFails", {{"openUnnamed", 1, EACCES}, {"sync", 2, EIO}}, -1, After::old},
        // Once the copy is on disk, the new content is what loads.
        FaultCase{"InPlaceStartFails", {{"openUnnamed", 1, EACCES}, {"writeAt", 3, EIO}}, -1, After::loadsNew},
        FaultCase{"InPlaceStartSyncFails", {{"openUnnamed", 1, EACCES}, {"sync", 3, EIO}}, -1, After::loadsNew},
        FaultCase{"InPlaceTruncateFails", {{"openUnnamed", 1, EACCES}, {"truncate", 1, EIO}}, -1, After::loadsNew},
        FaultCase{"InPlaceLastSyncFails", {{"openUnnamed", 1, EACCES}, {"sync", 4, EIO}}, -1, After::replaced}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// Someone who does not take the lock renames other files onto the map's
// name, each time just before the save would rename its new file: the save
// starts over with the file under the name, and gives up after its 16th try.
TEST(SaveReplacesTheLockedFile, StartsOverWhenReplacedBehindTheLock) {
  if (const TempDir probe; !replacesOpenFiles(probe.path())) GTEST_SKIP() << noReplacingOpenFiles;
  for (const int replacements : {1, 15, 16}) {
    const TempDir dir;
    const std::string file = dir / "map", other = dir / "other";
    writeFile(file, oldContent);
    TestFileSystem files;
    files.before = [&](std::string_view call, int earlier) {
      // The new file's sync comes before the check that the name still
      // refers to the locked file, once in each try.
      if (call == "sync" && earlier < replacements) {
        writeFile(other, "HDR1\nreplacement " + std::to_string(earlier) + "\n");
        renameOver(other, file);
      }
      return 0;
    };
    errno = 0;
    const std::string last = "HDR1\nreplacement " + std::to_string(replacements - 1) + "\n";
    if (replacements < 16) {
      EXPECT_EQ(save(files, file), 0) << replacements;
      EXPECT_EQ(readFile(file), last + "p :  1 : new\np :  2 : two\np :  3 : three\n");
    } else {
      EXPECT_EQ(save(files, file), -1);
      EXPECT_EQ(errno, EAGAIN);
      EXPECT_EQ(readFile(file), last);
    }
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
  }
}

// A failed save leaves no map file that it created, which would fail every
// later load as an empty file does; a save that succeeds keeps it.
TEST(SaveReplacesTheLockedFile, FailedSaveRemovesTheMapItCreated) {
  const std::vector<std::vector<Fault>> failures = {
      {{"writeAt", 1, EIO}}, {{"sync", 1, EIO}}, {{"linkUnnamed", 1, EIO}}, {{"renameAt", 1, EIO}}};
  for (const std::vector<Fault>& faults : failures) {
    const TempDir dir;
    if (needsUnnamedFiles(faults) && !makesUnnamedFiles(dir.path())) continue;
    const std::string file = dir / "map";
    TestFileSystem files;
    files.before = failing(faults);
    EXPECT_EQ(save(files, file), -1) << faults.front().call;
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{}) << faults.front().call;
  }
  const TempDir dir;
  TestFileSystem files;
  ASSERT_EQ(save(files, dir / "map"), 0);
  EXPECT_EQ(readFile(dir / "map"), "HDR1\np :  1 : new\np :  2 : two\np :  3 : three\n");
}

// A file that a stat reports as a device is neither read nor replaced.
TEST(SaveReplacesTheLockedFile, FileSeenAsADeviceIsRefused) {
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  for (const bool atOpen : {false, true}) {
    TestFileSystem files;
    files.reported = [&](ledger::FileStatus& status) {
      if (status.kind == ledger::FileStatus::Kind::regular && (atOpen ? files.count("stat") > 0 : true))
        status.kind = ledger::FileStatus::Kind::other;
    };
    EXPECT_EQ(ledger::loadLedger(files, file.c_str(), "p", header, 1), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(save(files, file), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(files.count("readAt"), 0);
  }
  EXPECT_EQ(readFile(file), oldContent);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// A file system whose writes take nothing, without an error.
class StalledWrites : public TestFileSystem {
 public:
  ssize_t writeAt(int /*fd*/, const void* /*buffer*/, std::size_t /*size*/, off_t /*offset*/) override { return 0; }
};

// A save whose writes make no progress fails (EIO), and does not try for
// ever, by either way of replacing the map.
TEST(SaveFaults, WritesThatTakeNothingFailTheSave) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by rename");
    const TempDir dir;
    const std::string file = dir / "map";
    writeFile(file, oldContent);
    StalledWrites files;
    if (inPlace) files.before = failing({{"openUnnamed", 1, EACCES}});
    errno = 0;
    EXPECT_EQ(save(files, file), -1);
    EXPECT_EQ(errno, EIO) << std::strerror(errno);
    EXPECT_EQ(readFile(file), oldContent);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
  }
}

// A temporary name is its map's stem and sixteen random digits, and fits
// wherever the map's name fits.
TEST(TemporaryName, FitsWhereTheMapsNameFitsAndIsTold) {
  const std::string digits = "0123456789abcdef";
  for (const std::size_t length : {1, 12, 200, 230, 231, 250, 255}) {
    const std::string name(length, 'm');
    const std::string stem = ledger::temporaryStem(name, 255);
    EXPECT_LE(stem.size() + digits.size(), std::max<std::size_t>(length, 255)) << length;
    EXPECT_TRUE(ledger::isTemporaryName(stem + digits, stem)) << length;
    EXPECT_FALSE(ledger::isTemporaryName(name, stem)) << length;
  }
  // Long names that share their start get stems of their own.
  const std::string a(254, 'a');
  EXPECT_NE(ledger::temporaryStem(a + "1", 255), ledger::temporaryStem(a + "2", 255));
  EXPECT_EQ(ledger::temporaryStem(a + "1", 255).size() + digits.size(), 255U);
  EXPECT_LE(ledger::temporaryStem(std::string(60, 'x'), 60).size() + digits.size(), 60U);
  // A long name of characters beyond ASCII keeps whole characters only.
  std::string accented;
  for (int i = 0; i < 120; ++i) accented += "\xc3\xa9";
  for (const long limit : {255L, 254L}) {
    const std::string cut = ledger::temporaryStem(accented, limit);
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\xc3'), std::count(cut.begin(), cut.end(), '\xa9')) << limit;
    EXPECT_LE(cut.size() + digits.size(), static_cast<std::size_t>(limit)) << limit;
  }

  const std::string stem = ledger::temporaryStem("map", 255);
  EXPECT_EQ(stem, ".map.ledger-");
  for (const char* other : {".map.ledger-new", ".map.ledger-0123456789ABCDEF", ".map.ledger-0123456789abcde",
                            ".map.ledger-0123456789abcdef0", ".map.ledger-0123456789abcdeg",
                            "map.ledger-0123456789abcdef", ".other.ledger-0123456789abcdef"})
    EXPECT_FALSE(ledger::isTemporaryName(other, stem)) << other;
}

}  // namespace
}  // namespace tolva::test
