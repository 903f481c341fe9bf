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

namespace {

// Backslashes are literal except before a double quote, where each one of
// them and the quote itself are escaped; the closing quote counts as one.
std::wstring quoted(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(2 * backslashes, L'\\');
  text.push_back(L'"');
  return text;
}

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
  std::wstring line = quoted(argv[first]);
  for (int i = first + 2; i < argc; ++i) line.append(L" ").append(quoted(argv[i]));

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
