#pragma once

#include <cstdio>

namespace tolva {

// A tool's whole run, as its command line asks: what it writes goes to out,
// which the run closes; the usage text and every error go to err. Returns the
// exit status. Each tool's main() runs one as a process; the tests and the
// fuzz targets call them in-process.
using ToolMain = int(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tolva
