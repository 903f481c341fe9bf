// spawn_tool [--stdout <file> | --append <file>] <zeroth argument> <program> <argument>...
//
// Starts a program the way a Windows build tool does: one command line,
// quoted by the rules that the C runtime's parser undoes, the standard
// handles inherited, and the program's exit status passed on. The zeroth
// argument is the caller's, so that a usage text shows the name a test
// expects. With --stdout or --append, standard output is the file, opened
// here as a Windows shell or build tool opens it (emptied, or for appending).

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "windows_command_line.h"

namespace {

using tolva::test::quotedArgument;

HANDLE openOutput(const wchar_t* path, bool append) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int usage() {
  std::fputs("usage: spawn_tool [--stdout <file> | --append <file>] <zeroth argument> <program> <argument>...\n",
             stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (argc > 2 && (std::wstring_view(argv[1]) == L"--stdout" || std::wstring_view(argv[1]) == L"--append")) {
    output = openOutput(argv[2], std::wstring_view(argv[1]) == L"--append");
    if (output == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "spawn_tool: cannot open %ls: error %lu\n", argv[2], GetLastError());
      return 2;
    }
    first = 3;
  }
  if (argc - first < 2) return usage();
  std::wstring line = quotedArgument(argv[first]);
  for (int i = first + 2; i < argc; ++i) line.append(L" ").append(quotedArgument(argv[i]));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(argv[first + 1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
      0) {
    std::fprintf(stderr, "spawn_tool: cannot start %ls: error %lu\n", argv[first + 1], GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
