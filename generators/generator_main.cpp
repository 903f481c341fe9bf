// The process entry of every generator's executable: the build compiles it
// once per entry of generators.def, with TOLVA_MAIN_GENERATOR defined as the
// entry's name.
#include "generator.h"
#include "host.h"

#define TOLVA_COMMAND_OF(name) TOLVA_COMMAND_OF_(name)
#define TOLVA_COMMAND_OF_(name) tolva::name##Command

namespace {

int runGenerator(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return tolva::runGenerator(TOLVA_COMMAND_OF(TOLVA_MAIN_GENERATOR), argc, argv, out, err);
}

}  // namespace

TOLVA_TOOL_ENTRY(runGenerator)
