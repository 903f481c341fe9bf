// Arbitrary argument vectors, of any count and length, through every
// generator in-process: each run must end with status 0 or 255, and the
// sanitizers must have nothing to say.
//
// Input: one byte choosing the generator (its upper seven bits, modulo the
// number of generators, index the list of generators.def), then the
// arguments separated by NUL bytes. An input whose choice byte is odd passes
// no zeroth argument at all, as a careless exec might.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generator.h"

namespace {

std::vector<std::string> splitArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const auto generators = tolva::generatorCommands();
  const tolva::GeneratorCommand& generator = *generators[(choice >> 1) % generators.size()];
  std::vector<std::string> args = splitArguments(data + 1, size - 1);
  if (choice & 1) args.erase(args.begin());

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  static std::FILE* const err = std::fopen("/dev/null", "w");
  std::FILE* out = std::fopen("/dev/null", "w");
  if (out == nullptr || err == nullptr) std::abort();
  const int status = tolva::runGenerator(generator, static_cast<int>(args.size()), argv.data(), out, err);
  if (status != 0 && status != 255) std::abort();
  return 0;
}
