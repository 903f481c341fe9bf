/*
 * Expands generators.def into one table of command pointers, which callers can take whole or
 * search by name.
 */
#include <algorithm>

#include "generator.h"

namespace tolva {
namespace {

constexpr const GeneratorCommand* commands[] = {
#define TOLVA_GENERATOR(name) &name##Command,
#include "generators.def"
#undef TOLVA_GENERATOR
};

}  // namespace

// The span views an array of static storage, so it stays valid for the whole run.
std::span<const GeneratorCommand* const> generatorCommands() { return commands; }

const GeneratorCommand* findGenerator(std::string_view name) {
  const auto* found = std::ranges::find_if(
      commands, [&](const GeneratorCommand* command) { return command->commandLine.name == name; });
  return found != std::end(commands) ? *found : nullptr;
}

}  // namespace tolva
