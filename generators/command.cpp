/*
 * Runs one generator: its check judges the arguments, its emit writes only once they are accepted,
 * and every path returns the status that the one Output gives on closing.
 */
#include "command.h"

#include "diagnostics.h"
#include "exit_status.h"

namespace tolva {

int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err) {
  const Diagnostics diagnostics(err, command.name, argc > 0 ? argv[0] : nullptr);
  Output out(output);
  // With argc 0 there is no zeroth argument to skip, so the span stays empty.
  const Arguments args = argc > 0 ? Arguments(argv + 1, static_cast<std::size_t>(argc - 1)) : Arguments();
  const CommandCheck checked = command.check(args);
  switch (checked.verdict) {
    case CommandLine::refused:
      if (!checked.problem.empty()) (void)diagnostics.failed(checked.argument, checked.problem);
      return out.closeUnwritten(diagnostics.usage(command.usage));
    case CommandLine::nothingToDo: return out.closeUnwritten(exitSuccess);
    case CommandLine::accepted: break;
  }
  command.emit(out, args);
  return out.finish(diagnostics);
}

}  // namespace tolva
