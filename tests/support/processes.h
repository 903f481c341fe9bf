#pragma once

// Test doubles for nothing: these helpers run the real tools as real
// processes, in real temporary directories.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"

namespace tolva::test {

struct ProcessResult {
  int status = -1;           // exit status, or 128 + signal number when killed
  std::string out;           // everything written to standard output
  std::string err;           // everything written to standard error
  long peakResidentKiB = 0;  // the most memory the child ever held resident
};

// The status of a process that was killed (SIGKILL; on Windows, ended by
// these tests with TerminateProcess), as a POSIX shell reports it.
inline constexpr int killedStatus = 128 + 9;

struct RunOptions {
  std::string stdoutPath;           // when set, standard output goes to this file
  bool closeStdout = false;         // start the child with descriptor 1 closed
  std::filesystem::path directory;  // when set, the child's working directory
  std::string zerothArgument;       // when set, the child's argv[0] in place of its path
  int timeoutSeconds = 0;  // when set, the child (on POSIX systems its own children too) is killed after this long
};

// Runs argv[0] (a path; no search) with the given arguments and collects its
// output. argv[0] is also passed as the zeroth argument, unless the options
// name another. A program built for the machine that this test is built for
// runs through targetCommand().
ProcessResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The words that start a program on the build host: the program alone, or,
// in a cross build, under the target's emulator when it is a program for the
// target (as every program that the build made is, and every program that a
// test compiles with the build's compilers); then zerothArgument, when not
// empty, is the program's zeroth argument (the emulator's -0 option).
std::vector<std::string> targetCommand(const std::string& program, const std::string& zerothArgument = "");

// Runs a tool (a path) with the given arguments; the tool's path is also its
// zeroth argument, unless the options name another. When the environment
// names a runner in TOLVA_TOOL_RUNNER, the runner starts the tool instead, as
// "<runner> <zeroth argument> <tool> <argument>...": so the same tests check
// a build of the tools for another system, run under an emulator.
ProcessResult runTool(const std::string& tool, const std::vector<std::string>& args, const RunOptions& options = {});

// The shell words that start a tool as runTool() does, for a command of
// shell().
std::string toolCommand(const std::string& tool);

// A program started without waiting for it, for a test that kills it as a
// crash would, without its knowing: by SIGKILL, or on Windows by
// TerminateProcess. A program of the target runs as run() runs it.
class RunningProcess {
 public:
  explicit RunningProcess(const std::vector<std::string>& argv);
  ~RunningProcess();  // kills it, if it still runs
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  [[nodiscard]] bool started() const { return id_ >= 0; }
  // Kills it and waits for its end; true when it was still running then
  // (false when it had ended by itself).
  bool kill();

 private:
  std::intptr_t id_ = -1;  // the process id, or on Windows its handle
};

// Runs a command through /bin/sh -c, for pipelines and redirections.
ProcessResult shell(const std::string& command, const RunOptions& options = {});

// Quotes a text for /bin/sh; a list of words becomes the words quoted, each
// after a space but the first.
std::string shellQuote(const std::string& text);
std::string shellQuote(const std::vector<std::string>& words);

}  // namespace tolva::test
