#pragma once

// What every generator's run has in common: the command line is checked
// first, and refused with the usage text before anything is written; the
// text goes through one checked Output, whose verdict is the exit status.
//
// The contract that the build rules rely on (command_line.h): run with no
// arguments, a tool prints its usage text on standard error and exits with
// status 255. Each generator's rule refuses that count, and the rules' table
// of the tools is made from the rules themselves.

#include <cstdio>
#include <string>
#include <utility>

#include "command_line.h"
#include "output.h"

namespace tolva {

enum class CommandLine {
  refused,      // the usage text, and failure
  nothingToDo,  // success at once, with no output
  accepted,
};

// The verdict on a command line. A line refused for one argument's value,
// not for the count, names the argument and what is wrong with it, for the
// message before the usage text.
struct CommandCheck {
  CommandCheck(CommandLine line) : verdict(line) {}  // NOLINT(google-explicit-constructor): every check returns one

  static CommandCheck refusedArgument(std::string argument, std::string problem) {
    CommandCheck check(CommandLine::refused);
    check.argument = std::move(argument);
    check.problem = std::move(problem);
    return check;
  }

  CommandLine verdict;
  std::string argument;
  std::string problem;  // empty when the count alone is refused
};

// What sets one generator apart. Its command line (in the generator's
// header) is checked first; check, where there is one, then judges the
// arguments of a count that the command line takes.
struct GeneratorCommand {
  const CommandLineRule& commandLine;
  CommandCheck (*check)(Arguments args);  // null: every such command line is accepted
  void (*emit)(Output& out, Arguments args);
};

// A generator's whole run, as its command line asks (see tool_main.h).
int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err);

}  // namespace tolva
