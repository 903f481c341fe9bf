// How a save replaces the map file when a system call fails, when the
// directory refuses the rename, when someone changes the directory between
// the lock and the rename, and when the process dies at any call: the file
// holds the old content or the new, a failure is reported with its errno,
// and no temporary file outlives the next save.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "process.h"
#include "test_file_system.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

const char* const header = "HDR1\n";
const std::string oldContent = "HDR1\nforeign line\np :  1 : old\n";
// More than the old content, so that the rewrite in place must grow the file.
const Entries newEntries = {{1, "new"}, {2, "two"}, {3, "three"}};
const std::string newContent = "HDR1\nforeign line\np :  1 : new\np :  2 : two\np :  3 : three\n";

int save(ledger::FileSystem& files, const std::string& file, const Entries& entries = newEntries) {
  const BuiltMap map(entries);
  return ledger::saveLedger(files, map.get(), file.c_str(), "p", header);
}

enum class After { old, replaced, either };

struct FaultCase {
  const char* name;
  std::vector<Fault> faults;
  int result;  // what the save returns; -1 with the first fault's errno
  After after;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaveFault, KeepsOneWholeContentAndReportsTheError) {
  const FaultCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  TestFileSystem files;
  files.before = failing(c.faults);
  errno = 0;
  EXPECT_EQ(save(files, file), c.result);
  if (c.result != 0) {
    EXPECT_EQ(errno, c.faults.back().error) << std::strerror(errno);
  }
  if (c.after != After::either) {
    EXPECT_EQ(readFile(file), c.after == After::old ? oldContent : newContent);
  }
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// The calls of a save, in order: the unnamed new file is opened
// ("openUnnamed"), written ("writeAt"), synced ("sync" 1), named
// ("linkUnnamed") and renamed ("renameAt"); without unnamed files, it is
// created under its name ("openNamed"); then the directory is synced
// ("sync" 2). The rewrite in place reserves room ("allocate"), writes,
// truncates and syncs.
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
        FaultCase{"SyncOfDirectoryFails", {{"sync", 2, EIO}}, -1, After::replaced},
        FaultCase{"NoUnnamedFilesHere", {{"openUnnamed", 1, EOPNOTSUPP}}, 0, After::replaced},
        FaultCase{
            "NoUnnamedFilesAndRenameFails", {{"openUnnamed", 1, EOPNOTSUPP}, {"renameAt", 1, EIO}}, -1, After::old},
        // The directory or the disk refuses: rewritten in place.
        FaultCase{"NewFileRefused", {{"openUnnamed", 1, EACCES}}, 0, After::replaced},
        FaultCase{
            "NamedNewFileRefused", {{"openUnnamed", 1, EOPNOTSUPP}, {"openNamed", 1, EACCES}}, 0, After::replaced},
        FaultCase{"NamingRefused", {{"linkUnnamed", 1, EPERM}}, 0, After::replaced},
        FaultCase{"RenameRefused", {{"renameAt", 1, EPERM}}, 0, After::replaced},
        FaultCase{"NoRoomForASecondCopy", {{"writeAt", 1, ENOSPC}}, 0, After::replaced},
        FaultCase{"InPlaceNoRoom", {{"openUnnamed", 1, EACCES}, {"allocate", 1, ENOSPC}}, -1, After::old},
        FaultCase{"InPlaceWriteFails", {{"openUnnamed", 1, EACCES}, {"writeAt", 1, EIO}}, -1, After::old},
        FaultCase{"InPlaceTruncateFails", {{"openUnnamed", 1, EACCES}, {"truncate", 1, EIO}}, -1, After::either},
        FaultCase{"InPlaceSyncFails", {{"openUnnamed", 1, EACCES}, {"sync", 1, EIO}}, -1, After::replaced}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// Between the lock and the rename, someone who can change the directory that
// holds the map's link points the link at another file. The save goes on
// with the file it locked; the other file keeps its content and mode.
TEST(SaveReplacesTheLockedFile, LinkSwappedBeforeTheRename) {
  const TempDir dir;
  const std::string mine = dir / "mine", other = dir / "other", link = dir / "map";
  writeFile(mine, oldContent);
  writeFile(other, "secret\n");
  ASSERT_EQ(chmod(other.c_str(), 0600), 0);
  fs::create_symlink("mine", link);
  struct stat otherBefore {};
  ASSERT_EQ(::stat(other.c_str(), &otherBefore), 0);

  TestFileSystem files;
  files.before = [&](std::string_view call, int) {
    if (call == "renameAt") {
      fs::remove(link);
      fs::create_symlink("other", link);
    }
    return 0;
  };
  EXPECT_EQ(save(files, link), 0);
  EXPECT_EQ(readFile(mine), newContent);
  EXPECT_EQ(readFile(other), "secret\n");
  struct stat otherAfter {};
  ASSERT_EQ(::stat(other.c_str(), &otherAfter), 0);
  EXPECT_EQ(otherAfter.st_ino, otherBefore.st_ino);
  EXPECT_EQ(otherAfter.st_mode, otherBefore.st_mode);
  EXPECT_EQ(otherAfter.st_uid, otherBefore.st_uid);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"map", "mine", "other"}));
}

// Someone who does not take the lock renames another file onto the map's
// name: the save does not replace that file, and says so.
TEST(SaveReplacesTheLockedFile, NameTakenByAnotherFileBeforeTheRename) {
  const TempDir dir;
  const std::string file = dir / "map", other = dir / "other";
  writeFile(file, oldContent);
  writeFile(other, "secret\n");
  ASSERT_EQ(chmod(other.c_str(), 0600), 0);
  TestFileSystem files;
  files.before = [&](std::string_view call, int) {
    if (call == "linkUnnamed") fs::rename(other, file);
    return 0;
  };
  errno = 0;
  EXPECT_EQ(save(files, file), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(readFile(file), "secret\n");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// A file that a stat reports as a device is neither read nor replaced.
TEST(SaveReplacesTheLockedFile, FileSeenAsADeviceIsRefused) {
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  for (const bool atOpen : {false, true}) {
    TestFileSystem files;
    files.reported = [&](struct stat& status) {
      if (S_ISREG(status.st_mode) && (atOpen ? files.count("stat") > 0 : true))
        status.st_mode = (status.st_mode & ~S_IFMT) | S_IFCHR;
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

// Runs the save in a child process that ends at its n-th system call;
// false when the save finished first.
bool crashedAt(int n, const std::string& file, bool unnamedFiles) {
  const pid_t child = fork();
  if (child == 0) {
    TestFileSystem files;
    int calls = 0;
    files.before = [&](std::string_view call, int) {
      if (++calls == n) _exit(100);
      return call == "openUnnamed" && !unnamedFiles ? EOPNOTSUPP : 0;
    };
    _exit(save(files, file) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 1) << "the save failed at call " << n;
  return WEXITSTATUS(status) == 100;
}

// A save that dies at any of its file system calls leaves the old content
// or the new, and whatever temporary file it left, the next save removes.
TEST(SaveReplacesTheLockedFile, ProcessEndingAtAnyCall) {
  for (const bool unnamedFiles : {true, false}) {
    const TempDir dir;
    const std::string file = dir / "map";
    bool leftOver = false;
    int n = 1;
    for (; n < 200; ++n) {
      writeFile(file, oldContent);
      const bool crashed = crashedAt(n, file, unnamedFiles);
      const std::string content = readFile(file);
      EXPECT_TRUE(content == oldContent || content == newContent) << "call " << n << ": " << content;
      leftOver = leftOver || filesIn(dir.path()).size() > 1;
      TestFileSystem files;
      ASSERT_EQ(save(files, file, {{9, "next"}}), 0);
      EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"}) << "call " << n;
      if (!crashed) break;
    }
    EXPECT_GT(n, 5);
    EXPECT_LT(n, 200);
    // Some crash leaves the named new file behind (an unnamed one, only
    // between naming it and the rename).
    EXPECT_TRUE(leftOver);
  }
}

TEST(TemporaryName, FitsWhereTheMapsNameFits) {
  for (const std::size_t length : {1, 12, 200, 243, 244, 250, 255}) {
    const std::string name(length, 'm');
    const std::string temporary = ledger::temporaryName(name, 255);
    EXPECT_LE(temporary.size(), std::max<std::size_t>(length, 255)) << length;
    EXPECT_NE(temporary, name);
    EXPECT_EQ(ledger::temporaryName(name, 255), temporary) << "the next save must find it";
  }
  // Long names that share their start get temporary names of their own.
  const std::string a(254, 'a');
  EXPECT_NE(ledger::temporaryName(a + "1", 255), ledger::temporaryName(a + "2", 255));
  EXPECT_EQ(ledger::temporaryName(a + "1", 255).size(), 255U);
  EXPECT_EQ(ledger::temporaryName("map", 255), ".map.ledger-new");
  EXPECT_LE(ledger::temporaryName(std::string(30, 'x'), 30).size(), 30U);
}

}  // namespace
}  // namespace tolva::test
