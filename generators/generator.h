#pragma once

// The generators of generators.def, by name. Each executable's main()
// (generator_main.cpp) runs one of them; the tests and the fuzz target run
// them in-process.

#include <span>
#include <string_view>

#include "command.h"

namespace tolva {

// Each generator's command, defined in the generator's own source.
#define TOLVA_GENERATOR(name) extern const GeneratorCommand name##Command;
#include "generators.def"
#undef TOLVA_GENERATOR

// Every generator, in the order of generators.def.
[[nodiscard]] std::span<const GeneratorCommand* const> generatorCommands();

// The generator of that name; null for a name that is none.
[[nodiscard]] const GeneratorCommand* findGenerator(std::string_view name);

}  // namespace tolva
