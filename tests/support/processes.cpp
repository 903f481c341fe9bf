/*
 * Starts programs with posix_spawn, gathers what they write through pipes and reports how they
 * ended. A tool run goes through the runner, if the environment names one, and then through run(),
 * as shell() does; run() sets up the streams and hands over to spawnOnHost(), which puts the
 * emulator's words in front where targetCommand() asks for them. The order in run() matters:
 * spawn, close the parent's write ends, drain the pipes, then reap. RunningProcess shares the
 * spawning step but neither pipes nor waiting, and reaps its child in kill().
 */
#include "processes.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

namespace tolva::test {
namespace {

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

// The posix_spawn family returns its error number instead of setting errno, so the result itself
// is what gets thrown.
void check(int result, const char* what) {
  if (result != 0) fail(what, result);
}

// Reads both pipes until both are closed, so that neither child stream can
// block on a full pipe. Past the deadline, if there is one, the child's
// process group is killed, which closes the pipes.
void drain(int outFd, int errFd, std::string& out, std::string& err, pid_t group,
           std::optional<std::chrono::steady_clock::time_point> deadline) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 0;
  // A descriptor of -1 is a stream that isn't collected: it isn't counted here, and poll() ignores
  // it and leaves its revents at 0.
  for (const pollfd& fd : fds) open += fd.fd >= 0 ? 1 : 0;
  char buffer[65536];
  while (open > 0) {
    int wait = -1;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(-group, SIGKILL);
        // With the deadline gone, the next polls wait without limit for the end of file that the
        // kill brings, and the group is signalled once.
        deadline.reset();
      } else {
        // The cast drops the fraction: with 1.7 ms left the count is 1, and waiting 2 ms keeps
        // poll() from waking just before the deadline.
        wait = static_cast<int>(left.count()) + 1;
      }
    }
    const int ready = poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail("poll", errno);
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report POLLHUP alone, and
      // the read's 0 is what ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// The emulator of a cross build; empty in a native one.
const std::vector<std::string> targetEmulator{
#include "target_emulator.inc"
};

// What tells the machine of an ELF file: its class, its byte order and the
// two bytes of its machine field (in that byte order, so compared as bytes);
// none for a file that is not ELF.
using ElfMachine = std::array<unsigned char, 4>;

std::optional<ElfMachine> elfMachine(const std::string& path) {
  unsigned char header[EI_NIDENT + 4] = {};
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened or is shorter than these 20 bytes (16 of identification, 2 of
  // e_type, 2 of machine) counts as not ELF.
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  if (std::memcmp(header, ELFMAG, SELFMAG) != 0) return std::nullopt;
  constexpr std::size_t machine = EI_NIDENT + 2;  // after e_type
  return ElfMachine{header[EI_CLASS], header[EI_DATA], header[machine], header[machine + 1]};
}

bool builtForTarget(const std::string& program) {
  // The running test stands for the target; its header is read once and kept for later calls.
  static const std::optional<ElfMachine> target = elfMachine("/proc/self/exe");
  return target && elfMachine(program) == target;
}

}  // namespace

std::vector<std::string> targetCommand(const std::string& program, const std::string& zerothArgument) {
  // A single word means a direct start; spawnOnHost() relies on this to tell the two cases apart.
  if (targetEmulator.empty() || !builtForTarget(program)) return {program};
  std::vector<std::string> words = targetEmulator;
  if (!zerothArgument.empty()) words.insert(words.end(), {"-0", zerothArgument});
  words.push_back(program);
  return words;
}

namespace {

// Starts argv as the build host does (targetCommand()), with the zeroth
// argument where one is given; returns posix_spawn's result.
int spawnOnHost(pid_t& pid, const std::vector<std::string>& argv, const std::string& zerothArgument,
                const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes) {
  std::vector<std::string> command = targetCommand(argv.at(0), zerothArgument);
  const bool emulated = command.size() > 1;
  command.insert(command.end(), argv.begin() + 1, argv.end());
  // These pointers lead into the strings of command, which must not change from here until the
  // spawn returns.
  std::vector<char*> args;
  args.reserve(command.size() + 1);
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  // Replaces just the name the program sees; command[0] still gives the path to start. Under an
  // emulator the name has already gone in after -0.
  if (!emulated && !zerothArgument.empty()) args.at(0) = const_cast<char*>(zerothArgument.c_str());
  args.push_back(nullptr);
  // An emulator may be named without a path, to be found as the shell would.
  return (emulated ? posix_spawnp : posix_spawn)(&pid, command[0].c_str(), actions, attributes, args.data(), environ);
}

}  // namespace

ProcessResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  int outPipe[2] = {-1, -1};
  int errPipe[2];
  if (options.stdoutPath.empty() && !options.closeStdout && pipe2(outPipe, O_CLOEXEC) != 0) fail("pipe", errno);
  // Close-on-exec keeps the pipes' original ends out of the child; the copies that dup2 makes on 1
  // and 2 stay open there.
  if (pipe2(errPipe, O_CLOEXEC) != 0) fail("pipe", errno);

  posix_spawn_file_actions_t actions;
  check(posix_spawn_file_actions_init(&actions), "spawn actions");
  if (options.closeStdout) {
    check(posix_spawn_file_actions_addclose(&actions, 1), "spawn actions");
  } else if (!options.stdoutPath.empty()) {
    check(posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
          "spawn actions");
  } else {
    check(posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1), "spawn actions");
  }
  check(posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2), "spawn actions");
  // File actions run in the order added, so a relative stdoutPath is opened before the directory
  // changes and resolves against the caller's.
  if (!options.directory.empty())
    check(posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str()), "spawn actions");

  posix_spawnattr_t attributes;
  check(posix_spawnattr_init(&attributes), "spawn attributes");
  if (options.timeoutSeconds > 0) {
    check(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP), "spawn attributes");
    // Group 0 makes a new group whose id is the child's pid, which is why drain() can take pid as
    // the group to kill.
    check(posix_spawnattr_setpgroup(&attributes, 0), "spawn attributes");
  }

  pid_t pid = 0;
  const int spawned = spawnOnHost(pid, argv, options.zerothArgument, &actions, &attributes);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While the parent held a write end, drain() would never see the end of file.
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    if (outPipe[0] >= 0) close(outPipe[0]);
    close(errPipe[0]);
    fail("spawn " + argv[0], spawned);
  }

  ProcessResult result;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.timeoutSeconds > 0)
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  // Draining comes before wait4(), since a child blocked on a full pipe would never exit.
  drain(outPipe[0], errPipe[0], result.out, result.err, pid, deadline);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) fail("wait4", errno);
  // An exit with 3 gives 3; a timeout's SIGKILL gives 128 + 9 = 137, which is killedStatus.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peakResidentKiB = usage.ru_maxrss;
  return result;
}

namespace {

// The program named by TOLVA_TOOL_RUNNER; empty when there is none.
std::string toolRunner() {
  const char* runner = std::getenv("TOLVA_TOOL_RUNNER");
  return runner != nullptr ? runner : "";
}

}  // namespace

ProcessResult runTool(const std::string& tool, const std::vector<std::string>& args, const RunOptions& options) {
  const std::string runner = toolRunner();
  if (runner.empty()) {
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, options);
  }
  std::vector<std::string> argv{runner, options.zerothArgument.empty() ? tool : options.zerothArgument, tool};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions throughRunner = options;
  // The name already travels as the runner's first argument; left set, it would replace the
  // runner's own argv[0].
  throughRunner.zerothArgument.clear();
  return run(argv, throughRunner);
}

// With a runner the tool appears twice, first as the zeroth argument and then as the program to
// start.
std::string toolCommand(const std::string& tool) {
  const std::string runner = toolRunner();
  return runner.empty() ? shellQuote(targetCommand(tool))
                        : shellQuote(runner) + " " + shellQuote(tool) + " " + shellQuote(tool);
}

RunningProcess::RunningProcess(const std::vector<std::string>& argv) {
  pid_t pid = -1;
  // A failed start doesn't throw: id_ stays -1 and started() tells the caller. Without file
  // actions the child inherits the test's standard streams.
  if (spawnOnHost(pid, argv, "", nullptr, nullptr) == 0) id_ = pid;
}

RunningProcess::~RunningProcess() {
  if (id_ >= 0) kill();
}

bool RunningProcess::kill() {
  // Clearing id_ first keeps the destructor from signalling a pid that has been reaped and may
  // belong to another process.
  const auto pid = static_cast<pid_t>(std::exchange(id_, -1));
  ::kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A child that ended earlier stays a zombie until waitpid(), so the signal changes nothing and
  // its own exit status is what shows here.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

ProcessResult shell(const std::string& command, const RunOptions& options) {
  return run({"/bin/sh", "-c", command}, options);
}

std::string shellQuote(const std::vector<std::string>& words) {
  std::string quoted;
  // Even an empty word is quoted to two characters, so quoted is empty only before the first word.
  for (const std::string& word : words) quoted += (quoted.empty() ? "" : " ") + shellQuote(word);
  return quoted;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes, is escaped and reopens: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace tolva::test
