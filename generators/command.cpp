#include "command.h"

#include "diagnostics.h"
#include "exit_status.h"
#include "generator.h"

namespace tolva {

int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err) {
  const Diagnostics diagnostics(err, command.name, argc > 0 ? argv[0] : nullptr);
  Output out(output);
  const Arguments args = argc > 0 ? Arguments(argv + 1, static_cast<std::size_t>(argc - 1)) : Arguments();
  switch (command.check(args)) {
    case CommandLine::refused: return out.closeUnwritten(diagnostics.usage(command.usage));
    case CommandLine::nothingToDo: return out.closeUnwritten(exitSuccess);
    case CommandLine::accepted: break;
  }
  command.emit(out, args);
  return out.finish(diagnostics);
}

int hdrgenMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return runGenerator(hdrgenCommand, argc, argv, out, err);
}
int selgenMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return runGenerator(selgenCommand, argc, argv, out, err);
}
int vnamegenMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return runGenerator(vnamegenCommand, argc, argv, out, err);
}
int lanegenMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return runGenerator(lanegenCommand, argc, argv, out, err);
}
int fwdgenMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return runGenerator(fwdgenCommand, argc, argv, out, err);
}

}  // namespace tolva
