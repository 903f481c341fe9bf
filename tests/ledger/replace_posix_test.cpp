// How a save replaces the map file where POSIX rules apply: a symbolic link
// swapped between the lock and the rename, owners, groups and modes that a
// file system cannot set, and a process that dies at any call (in a forked
// child).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "processes.h"
#include "replace_cases.h"
#include "sanitizers.h"
#include "strace_kills.h"
#include "test_file_system.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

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

struct AttributeCase {
  const char* name;
  mode_t mode;       // the map's
  bool otherGroup;   // the map's group is not the new file's
  const char* call;  // fails every time
  int error;
  bool renamed;  // or else rewritten in place
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

// A file system that keeps no owners or modes refuses to set them: no error
// when the new file has what the map has already, else the save rewrites
// the map in place, which keeps them.
TEST_P(Attributes, ThatCannotBeSetAreNoError) {
  const AttributeCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  TestFileSystem files;
  files.before = [&](std::string_view call, int) { return call == c.call ? c.error : 0; };
  files.reported = [&](ledger::FileStatus& status) {
    if (c.otherGroup && status.index == before.st_ino) status.native.st_gid = before.st_gid + 1;
  };
  ASSERT_EQ(save(files, file), 0) << std::strerror(errno);
  EXPECT_EQ(readFile(file), newContent);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino != before.st_ino, c.renamed);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// A new file is made with mode 0600, and the same group as the map.
INSTANTIATE_TEST_SUITE_P(
    Cases, Attributes,
    ::testing::Values(AttributeCase{"ModeAlreadyRight", 0600, false, "changeMode", ENOSYS, true},
                      AttributeCase{"ModeNotKept", 0644, false, "changeMode", ENOSYS, false},
                      AttributeCase{"ModeRefused", 0644, false, "changeMode", EPERM, false},
                      AttributeCase{"ModeNotSupported", 0644, false, "changeMode", EOPNOTSUPP, false},
                      AttributeCase{"OwnerAlreadyRight", 0600, false, "changeOwner", ENOSYS, true},
                      AttributeCase{"OwnerNotKept", 0600, true, "changeOwner", ENOSYS, false},
                      AttributeCase{"OwnerNotSupported", 0600, true, "changeOwner", EOPNOTSUPP, false}),
    [](const ::testing::TestParamInfo<AttributeCase>& param) { return param.param.name; });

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

// The map's folder removed while a save opens the map (a build folder
// cleaned under a running build): the save fails with ENOENT at once, and
// does not go on trying to create the map in a folder that is gone.
TEST(SaveReplacesTheLockedFile, FolderRemovedUnderTheSaveFailsIt) {
  const TempDir dir;
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  // The folders that a save opens on its way to the map: the root's, and
  // each one of the path's.
  const fs::path path = fs::canonical(folder);
  const auto folders = static_cast<int>(std::distance(path.begin(), path.end()));
  TestFileSystem files;
  bool removed = false;
  files.before = [&](std::string_view call, int earlier) {
    if (call == "statAt" && !removed && files.count("openAt") == folders) removed = fs::remove_all(folder) > 0;
    return call == "statAt" && earlier >= 100 ? EIO : 0;  // ends a save that would try for ever
  };
  errno = 0;
  EXPECT_EQ(save(files, TestPath(folder / "map")), -1);
  EXPECT_TRUE(removed);
  EXPECT_EQ(errno, ENOENT) << std::strerror(errno);
}

// Where /proc is not mounted (a sandbox), an older kernel refuses to link
// an unnamed file by its descriptor alone without a privilege, with ENOENT
// (strace makes this kernel refuse so): the save rewrites the map in place.
TEST(SaveReplacesTheLockedFile, NewFileThatCannotBeNamedWithoutProcIsRewrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace without /proc needs root";
  if (sanitized) GTEST_SKIP() << "the sanitizers' runtime needs /proc";
  if (!fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "unshare is not installed";
  if (const std::string why = whyNoKills(); !why.empty()) GTEST_SKIP() << why;
  const TempDir dir;
  if (!makesUnnamedFiles(dir.path())) GTEST_SKIP() << "new files here have a name from the start";
  // The command run in a mount namespace of its own, without /proc.
  const auto withoutProc = [](const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"/usr/bin/unshare",
                                     "--mount",
                                     "--propagation",
                                     "private",
                                     "/bin/sh",
                                     "-c",
                                     "umount -l /proc && exec \"$@\"",
                                     "sh"};
    argv.insert(argv.end(), command.begin(), command.end());
    return run(argv);
  };
  if (const ProcessResult tried = withoutProc({"/bin/true"}); tried.status != 0)
    GTEST_SKIP() << "no mount namespace without /proc here: " << tried.err;
  const std::string file = dir / "map";
  writeFile(file, oldContent);
  const ProcessResult result =
      withoutProc({stracePath(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=linkat", "-e",
                   "inject=linkat:error=ENOENT", LEDGER_CLIENT_PATH, "save-pattern", file, header, "p", "k", "3", "5"});
  ASSERT_EQ(result.status, 0) << result.err;
  const LoadedMap loaded = load(file, "p", header);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(entriesOf(loaded.get()), entriesOf(BuiltMap(patternMap("k", 3, 5)).get()));
  EXPECT_TRUE(readFile(file).starts_with("HDR1\nforeign line\n"));
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

}  // namespace
}  // namespace tolva::test
