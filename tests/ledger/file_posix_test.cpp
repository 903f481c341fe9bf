// The map file where POSIX rules apply: modes, symbolic links, limits and
// signals of POSIX processes, FIFOs, sockets and devices, the longest names,
// and the manual page's example compiled by the build's compilers.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ledger_support.h"
#include "processes.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

const std::string exampleHeader = "HDR1\n";

// A save reserves room for about as much as the file held: a short map saved
// over a long file leaves a file that holds no more room than its bytes.
TEST(LedgerFile, RoomReservedBeyondTheContentIsGivenBack) {
  const TempDir dir;
  const std::string file = dir / "map";
  const BuiltMap longMap(patternMap("long", 100'000, 40));
  ASSERT_EQ(Ledger_save(longMap.get(), file.c_str(), "p", exampleHeader.c_str()), 0);
  const BuiltMap shortMap({{1, "a"}});
  ASSERT_EQ(Ledger_save(shortMap.get(), file.c_str(), "p", exampleHeader.c_str()), 0);
  EXPECT_EQ(readFile(file), exampleHeader + "p :  1 : a\n");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_LE(status.st_blocks * 512, 64 * 1024);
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
  if (result.out.starts_with("no cap: ")) GTEST_SKIP() << result.out;
  EXPECT_EQ(result.out, "load null\nput stopped, map intact\nsave -1\n");
  EXPECT_TRUE(readFile(file) == before);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"big", "map"}));
}

// Runs the body in a child process and returns its exit status; -1 when it
// did not end within the seconds given (it is killed then).
int inChild(const std::function<int()>& body, int seconds) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  for (int waited = 0; waited < seconds * 100; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

struct SpecialCase {
  const char* name;
  // Makes the node at the path; the errno of the failure when it cannot.
  std::function<int(const fs::path&)> make;
  int error;  // the errno of the refusal
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

int madeOrErrno(int result) { return result == 0 ? 0 : errno; }

int makeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = bound == 0 ? 0 : errno;
  close(fd);
  return error;
}

class SpecialFile : public ::testing::TestWithParam<SpecialCase> {};

// A FIFO would block a load and a save for ever, a device would read
// without end or be replaced by a regular file: only regular files are map
// files, and the node stays as it was.
TEST_P(SpecialFile, IsRefusedAndLeftAsItWas) {
  const SpecialCase& c = GetParam();
  const TempDir dir;
  const fs::path node = dir / "node";
  if (const int error = c.make(node); error != 0) GTEST_SKIP() << "cannot make the node: " << std::strerror(error);
  struct stat before {};
  ASSERT_EQ(lstat(node.c_str(), &before), 0);
  const std::vector<std::string> names = filesIn(dir.path());
  const int status = inChild(
      [&] {
        const BuiltMap map({{1, "a"}});
        int failures = 0;
        for (const int doLock : {0, 1}) {
          errno = 0;
          failures += Ledger_load(node.c_str(), "p", "", doLock) == nullptr && errno == c.error ? 0 : 1;
        }
        errno = 0;
        failures += Ledger_save(map.get(), node.c_str(), "p", "") == -1 && errno == c.error ? 0 : 1;
        return failures;
      },
      10);
  EXPECT_EQ(status, 0) << (status < 0 ? "still waiting after 10 s" : "unexpected results");
  struct stat after {};
  ASSERT_EQ(lstat(node.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(filesIn(dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFile,
    ::testing::Values(
        SpecialCase{"Fifo", [](const fs::path& p) { return madeOrErrno(mkfifo(p.c_str(), 0666)); }, EINVAL},
        SpecialCase{"LinkToAFifo",
                    [](const fs::path& p) {
                      fs::create_symlink("fifo", p);
                      return madeOrErrno(mkfifo((p.parent_path() / "fifo").c_str(), 0666));
                    },
                    EINVAL},
        // The null device's numbers; making one needs root.
        SpecialCase{"CharacterDevice",
                    [](const fs::path& p) { return madeOrErrno(mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3))); },
                    EINVAL},
        SpecialCase{"Directory", [](const fs::path& p) { return madeOrErrno(mkdir(p.c_str(), 0777)); }, EISDIR},
        SpecialCase{"Socket", makeSocket, EINVAL}),
    [](const ::testing::TestParamInfo<SpecialCase>& param) { return param.param.name; });

// A signal whose handler does not restart calls (as alarm() is used) ends the
// wait for the lock: a process that holds the lock for ever, which any
// process that can read the file can do, cannot hold its callers for ever.
TEST(LedgerFileLock, SignalEndsTheWait) {
  const TempDir dir;
  const std::string file = dir / "map";
  const std::string before = "p :  1 : a\n";
  writeFile(file, before);
  const int holder = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const int status = inChild(
      [&] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        const BuiltMap map({{2, "b"}});
        int failures = 0;
        alarm(1);
        failures += Ledger_load(file.c_str(), "p", "", 1) == nullptr && errno == EINTR ? 0 : 1;
        alarm(1);
        failures += Ledger_save(map.get(), file.c_str(), "p", "") == -1 && errno == EINTR ? 0 : 2;
        return failures;
      },
      10);
  close(holder);
  EXPECT_EQ(status, 0) << (status < 0 ? "still waiting after 10 s" : "unexpected results");
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map"});
}

// The new file's name fits wherever the map's fits, so the longest names
// are still replaced whole (a new inode each time), with nothing left over.
TEST(LedgerFile, LongestNamesAreReplacedWhole) {
  const TempDir dir;
  const long nameMax = pathconf(dir.path().c_str(), _PC_NAME_MAX);
  for (const long length : {nameMax - 12, nameMax - 11, nameMax}) {
    const std::string name(static_cast<std::size_t>(length), 'n');
    const std::string file = dir / name;
    const BuiltMap map({{1, "a"}});
    ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", ""), 0) << length << ": " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_EQ(Ledger_save(map.get(), file.c_str(), "p", "x"), 0) << length;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << length << ": rewritten in place";
    EXPECT_EQ(readFile(file), "xp :  1 : a\n");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{name});
    fs::remove(file);
  }
}

// Lines far longer than the memory a process has to spare: one of another
// map, and one of the map's own with a short value and a long rest. Neither
// is held whole.
TEST(LedgerFile, LongLinesAreNotHeldWhole) {
  const TempDir dir;
  const std::string file = dir / "map";
  const std::string foreign = "q " + std::string(std::size_t{48} << 20, 'f') + "\n";
  const std::string own = "p :  1 : v" + std::string(std::size_t{48} << 20, ' ') + "tail\n";
  writeFile(file, foreign + own);
  const ProcessResult result = run({LEDGER_CLIENT_PATH, "bounded", file});
  ASSERT_EQ(result.status, 0) << result.err;
  if (result.out.starts_with("no cap: ")) GTEST_SKIP() << result.out;
  EXPECT_EQ(result.out, "load v\nsave 0\n");
  EXPECT_TRUE(readFile(file) == foreign + "p :  2 : two\n");
}

// The text of the manual page's example displays (.EX to .EE) after its
// EXAMPLES heading, in order, with the page's escapes of a backslash and a
// minus sign read back.
std::vector<std::string> manualExamples(const std::string& page) {
  std::vector<std::string> examples;
  for (std::size_t start = page.find(".EX\n", page.find(".SH EXAMPLES\n")); start != std::string::npos;
       start = page.find(".EX\n", start)) {
    start += 4;
    const std::size_t end = page.find(".EE\n", start);
    std::string example;
    for (std::size_t i = start; i < end; ++i) {
      const bool escape = page[i] == '\\' && (page[i + 1] == 'e' || page[i + 1] == '-');
      example += escape ? (page[++i] == 'e' ? '\\' : '-') : page[i];
    }
    examples.push_back(example);
    start = end;
  }
  return examples;
}

// The manual page's example, compiled as C and as C++ with the warnings its
// readers might turn on, prints and writes what the page shows.
TEST(LedgerManual, ExampleBuildsWithoutAWarningAndDoesWhatItShows) {
  const auto examples = manualExamples(readFile(fs::path(TOLVA_SOURCE_DIR) / "man/man3/ledger.3"));
  ASSERT_EQ(examples.size(), 2U) << "the program and its run";
  const std::string& example = examples[0];
  const std::string& console = examples[1];
  ASSERT_FALSE(example.empty());
  const std::string expected = console.substr(console.find('\n') + 1);  // after the command line
  const TempDir dir;
  writeFile(dir / "example.c", example);
  const std::string flags = std::string(" -Wall -Wextra -Wwrite-strings -Werror -I") + LEDGER_INCLUDE_DIR + " ";
  const std::string link = std::string(" ") + LEDGER_LIBRARY + " -lstdc++ " + LEDGER_LINK_FLAGS;
  const std::string source = shellQuote((dir / "example.c").string());
  const std::string compilers[] = {
      std::string(TOLVA_C_COMPILER) + " -std=c99" + flags + source,
      std::string(TOLVA_CXX_COMPILER) + " -x c++ -std=c++17" + flags + source + " -x none"};
  for (const std::string& compile : compilers) {
    fs::remove(dir / "funcs.map");
    const ProcessResult built = shell(compile + link + " -o " + shellQuote((dir / "a.out").string()) + " 2>&1");
    ASSERT_EQ(built.status, 0) << compile << "\n" << built.out;
    EXPECT_EQ(built.out, "") << compile;
    const ProcessResult ran = shell("cd " + shellQuote(dir.path().string()) + " && " +
                                    shellQuote(targetCommand((dir / "a.out").string())) + " && cat funcs.map");
    EXPECT_EQ(ran.status, 0) << compile;
    EXPECT_EQ(ran.out, expected) << compile;
  }
}

}  // namespace
}  // namespace tolva::test
