// The main() of every generator's executable: the build compiles it once per
// entry of generators.def, with TOLVA_MAIN_GENERATOR defined as the entry's name.
#include "generator.h"

#define TOLVA_COMMAND_OF(name) TOLVA_COMMAND_OF_(name)
#define TOLVA_COMMAND_OF_(name) tolva::name##Command

int main(int argc, char** argv) {
  return tolva::runGenerator(TOLVA_COMMAND_OF(TOLVA_MAIN_GENERATOR), argc, argv, stdout, stderr);
}
