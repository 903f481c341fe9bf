#pragma once

#include <cstdio>

namespace tolva {

// A generator's whole run, as its command line asks: the generated text goes
// to out, which the run closes; the usage text and errors go to err. Returns
// the exit status. main.cpp makes each one a process; the fuzz tests call
// them in-process.
using GeneratorMain = int(int argc, char** argv, std::FILE* out, std::FILE* err);

GeneratorMain hdrgenMain;
GeneratorMain selgenMain;
GeneratorMain vnamegenMain;
GeneratorMain lanegenMain;
GeneratorMain fwdgenMain;

}  // namespace tolva
