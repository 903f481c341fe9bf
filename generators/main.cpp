// The process entry point of a generator. TOLVA_GENERATOR_MAIN names the
// generator that the executable runs.
#include "generator.h"

int main(int argc, char** argv) { return tolva::TOLVA_GENERATOR_MAIN(argc, argv, stdout, stderr); }
