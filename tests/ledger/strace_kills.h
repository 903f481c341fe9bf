#pragma once

// A ledger client killed by strace at the n-th call of a system call, for
// every n that its run reaches: what a crash at each of those calls leaves.

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "processes.h"

namespace tolva::test {

inline std::string stracePath() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (std::filesystem::exists(path)) return path;
  return "";
}

// Why strace cannot kill the client here, or empty when it can.
inline std::string whyNoKills() {
#ifdef _WIN32
  return "strace follows the system calls of Linux processes, and a Windows program makes Windows' calls";
#else
  if (stracePath().empty()) return "strace is not installed";
  if (targetCommand(LEDGER_CLIENT_PATH).size() > 1)
    return "the client runs under an emulator, whose own system calls strace would count and kill";
  return "";
#endif
}

// Runs the client with the arguments once for each call and each n, killed
// at that call: reset() comes before each run, and check(where) after each
// kill. Returns how many runs were killed; stops at a run that ends some
// other way than by the kill or by finishing.
inline int killAtEveryCall(const std::vector<std::string>& calls, const std::vector<std::string>& arguments,
                           const std::function<void()>& reset, const std::function<void(const std::string&)>& check) {
  int kills = 0;
  for (const std::string& call : calls) {
    for (int n = 1;; ++n) {
      reset();
      // The leak checker of a sanitized build cannot work in a traced
      // process; leaks are not what these tests look for.
      std::vector<std::string> argv = {stracePath(),
                                       "-f",
                                       "-qq",
                                       "-o",
                                       "/dev/null",
                                       "-E",
                                       "ASAN_OPTIONS=detect_leaks=0",
                                       "--inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n),
                                       LEDGER_CLIENT_PATH};
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      const ProcessResult killed = run(argv);
      if (killed.status == 0) break;  // the run made fewer such calls
      const std::string where = call + " " + std::to_string(n);
      if (killed.status != killedStatus) {
        ADD_FAILURE() << where << ": " << killed.err;
        return kills;
      }
      ++kills;
      check(where);
    }
  }
  return kills;
}

}  // namespace tolva::test
