// Times whole process runs: spawns each command many times, alternating
// between them so that both see the same machine state, with standard output
// sent to /dev/null, and prints the mean time per run and the ratio of each
// command to the first one.
//
//   spawn_timer <runs> <command> [args...] -- <command> [args...] [-- ...]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Command = std::vector<char*>;

bool runOnce(Command& command, posix_spawn_file_actions_t* actions) {
  pid_t pid = 0;
  if (posix_spawn(&pid, command[0], actions, nullptr, command.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <runs> <command> [args...] [-- <command> [args...]]...\n", argv[0]);
    return 2;
  }
  const long runs = std::strtol(argv[1], nullptr, 10);
  std::vector<Command> commands(1);
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
      continue;
    }
    commands.back().push_back(argv[i]);
  }
  for (Command& command : commands) command.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  using Clock = std::chrono::steady_clock;
  std::vector<Clock::duration> total(commands.size(), Clock::duration::zero());
  for (long run = 0; run < runs; ++run) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const auto start = Clock::now();
      if (!runOnce(commands[c], &actions)) {
        std::fprintf(stderr, "spawn_timer: %s failed\n", commands[c][0]);
        return 1;
      }
      total[c] += Clock::now() - start;
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    const double micros = std::chrono::duration<double, std::micro>(total[c]).count() / static_cast<double>(runs);
    const double ratio = static_cast<double>(total[c].count()) / static_cast<double>(total[0].count());
    std::printf("%-18s %8.1f us/run  ratio %.2f\n", std::strrchr(commands[c][0], '/') + 1, micros, ratio);
  }
  return 0;
}
