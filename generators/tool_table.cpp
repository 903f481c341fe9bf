// The build rules' table of the tools (TolvaTools.cmake), made from each
// tool's own command line (command_line.h). Configuration compiles this
// source and reads the table out of the object file without running
// anything, so that a build for another machine (a cross build, a Windows
// build) makes it as a native build does. Each row is a line of CMake in the
// notation of TolvaGenerate.cmake:
//   _tolva_tool(<name> "<argument counts>" "<arguments of a usage line>"...)
// tool_headers.h, which configuration writes, includes the header of every
// generator of generators.def.

#include "tool_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "command_line.h"
#include "kwtag.h"
#include "tool_headers.h"

namespace tolva {
namespace {

// The tools that the rules run: the generators, and kwtag.
constexpr const CommandLineRule* tools[] = {
#define TOLVA_GENERATOR(name) &name##CommandLine,
#include "generators.def"
#undef TOLVA_GENERATOR
    &kwtagCommandLine,
};

static_assert(std::ranges::all_of(tools, [](const CommandLineRule* tool) { return tool->refusesNoArguments(); }),
              "run with no arguments, every tool prints its usage text and fails");

// Text built at compile time; writing past its capacity does not compile.
struct Text {
  std::array<char, toolTableCapacity> chars{};
  std::size_t size = 0;

  constexpr void append(std::string_view text) {
    for (const char c : text) chars.at(size++) = c;
  }
  constexpr void appendNumber(std::size_t number) {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits.at(count++) = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) chars.at(size++) = digits.at(--count);
  }
  // As a quoted argument of CMake.
  constexpr void appendQuoted(std::string_view text) {
    append("\"");
    for (const char c : text) {
      if (c == '\\' || c == '"' || c == '$' || c == ';') append("\\");
      chars.at(size++) = c;
    }
    append("\"");
  }
};

// "3", "3-4", "8-" for 8 or more, "*3" for a positive multiple of 3, "=0"
// for a lone argument 0.
constexpr void appendCounts(Text& row, const ArgumentCounts& counts) {
  if (!counts.lone.empty()) {
    if (counts.fewest != 1 || counts.most != 1) throw "a lone argument is one argument";
    row.append("=");
    row.append(counts.lone);
  } else if (counts.step != 1) {
    if (counts.fewest != counts.step || counts.most != anyNumber) throw "steps count from the step, without limit";
    row.append("*");
    row.appendNumber(counts.step);
  } else {
    row.appendNumber(counts.fewest);
    if (counts.most == counts.fewest) return;
    row.append("-");
    if (counts.most != anyNumber) row.appendNumber(counts.most);
  }
}

// The arguments of each usage line: what follows its "%s ".
constexpr void appendUsageLines(Text& row, std::string_view usage) {
  while (!usage.empty()) {
    const std::size_t end = std::min(usage.find('\n'), usage.size());
    const std::string_view line = usage.substr(0, end);
    usage.remove_prefix(std::min(end + 1, usage.size()));
    const std::size_t invokedAs = line.find("%s ");
    if (invokedAs == std::string_view::npos) continue;
    row.append(" ");
    row.appendQuoted(line.substr(invokedAs + 3));
  }
}

constexpr Text table() {
  Text text;
  for (const CommandLineRule* tool : tools) {
    text.append("_tolva_tool(");
    text.append(tool->name);
    text.append(" \"");
    for (const ArgumentCounts& counts : tool->counts) {
      if (&counts != tool->counts.data()) text.append(" ");
      appendCounts(text, counts);
    }
    text.append("\"");
    appendUsageLines(text, tool->usage);
    text.append(")\n");
  }
  return text;
}

}  // namespace
}  // namespace tolva

constinit const std::array<char, tolva::toolTableCapacity> tolvaToolTable = tolva::table().chars;
