#pragma once

// What every generator's run has in common: the command line is checked
// first, and refused with the usage text before anything is written; the
// text goes through one checked Output, whose verdict is the exit status.

#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "output.h"

namespace tolva {

// The positional arguments, without the zeroth.
using Arguments = std::span<char* const>;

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

// What sets one generator apart.
struct GeneratorCommand {
  const char* name;
  const char* usage;  // every "%s" stands for the name the tool was invoked by
  CommandCheck (*check)(Arguments args);
  void (*emit)(Output& out, Arguments args);
};

// A generator's whole run, as its command line asks (see tool_main.h).
int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err);

}  // namespace tolva
