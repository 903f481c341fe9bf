#pragma once

// What every generator's run has in common: the command line is checked
// first, and refused with the usage text before anything is written; the
// text goes through one checked Output, whose verdict is the exit status.

#include <cstdio>
#include <span>

#include "output.h"

namespace tolva {

// The positional arguments, without the zeroth.
using Arguments = std::span<char* const>;

enum class CommandLine {
  refused,      // the usage text, and failure
  nothingToDo,  // success at once, with no output
  accepted,
};

// What sets one generator apart.
struct GeneratorCommand {
  const char* name;
  const char* usage;  // every "%s" stands for the name the tool was invoked by
  CommandLine (*check)(Arguments args);
  void (*emit)(Output& out, Arguments args);
};

// A generator's whole run, as its command line asks (see tool_main.h).
int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err);

}  // namespace tolva
