/*
 * Runs one generator from its command line to its exit status; every return goes through the one
 * Output, and emit runs only once both checks accept.
 */
#include "command.h"

#include "diagnostics.h"
#include "exit_status.h"

namespace tolva {

int runGenerator(const GeneratorCommand& command, int argc, char** argv, std::FILE* output, std::FILE* err) {
  const CommandLineRule& commandLine = command.commandLine;
  const Diagnostics diagnostics(err, commandLine.name, argc > 0 ? argv[0] : nullptr);
  Output out(output);
  const Arguments args = argumentsOf(argc, argv);
  // Must come before check and emit, which index args relying on a count that the rule takes.
  if (!commandLine.takes(args)) return out.closeUnwritten(diagnostics.usage(commandLine.usage));
  const CommandCheck checked = command.check != nullptr ? command.check(args) : CommandLine::accepted;
  switch (checked.verdict) {
    case CommandLine::refused:
      // The exit status comes from the usage call below, so this result is dropped.
      if (!checked.problem.empty()) (void)diagnostics.failed(checked.argument, checked.problem);
      return out.closeUnwritten(diagnostics.usage(commandLine.usage));
    case CommandLine::nothingToDo: return out.closeUnwritten(exitSuccess);
    case CommandLine::accepted: break;
  }
  command.emit(out, args);
  return out.finish(diagnostics);
}

}  // namespace tolva
