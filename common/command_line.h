#pragma once

// A tool's command line as the tool checks it and as the build rules that
// run the tool know it: its name, its usage text, and the numbers of
// arguments it takes. The rules' table of the tools is made from these very
// objects (cmake/TolvaToolTable.cmake), so the two cannot differ.
//
// What the rules rely on: run with no arguments, every tool prints its usage
// text, which names the path it was run as, on standard error and exits with
// status 255. Configuration runs each tool so to tell that it starts on the
// build host.

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace tolva {

// The positional arguments, without the zeroth.
using Arguments = std::span<char* const>;

inline Arguments argumentsOf(int argc, char** argv) {
  return argc > 0 ? Arguments(argv + 1, static_cast<std::size_t>(argc - 1)) : Arguments();
}

inline constexpr std::size_t anyNumber = std::numeric_limits<std::size_t>::max();

// Argument counts that a tool takes: fewest, fewest + step, ... up to most.
struct ArgumentCounts {
  std::size_t fewest;
  std::size_t most;  // anyNumber: no limit
  std::size_t step = 1;
  // The text of a lone argument, where the count is taken for that text only.
  std::string_view lone = {};

  [[nodiscard]] constexpr bool takes(std::size_t count) const {
    return count >= fewest && count <= most && (count - fewest) % step == 0;
  }
};

struct CommandLineRule {
  const char* name;
  const char* usage;  // every "%s" stands for the name the tool was invoked by
  std::span<const ArgumentCounts> counts;

  [[nodiscard]] constexpr bool takes(Arguments args) const {
    for (const ArgumentCounts& taken : counts)
      if (taken.takes(args.size()) && (taken.lone.empty() || args[0] == taken.lone)) return true;
    return false;
  }

  // The contract above, which each tool's rule states in a static_assert.
  [[nodiscard]] constexpr bool refusesNoArguments() const {
    for (const ArgumentCounts& taken : counts)
      if (taken.takes(0)) return false;
    return true;
  }
};

}  // namespace tolva
