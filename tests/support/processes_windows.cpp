// Real processes on Windows, for the tests that a Windows build runs (under
// wine on a Linux machine): started by CreateProcessW with a command line
// quoted as the C runtime splits it, their output collected in files.

#include <windows.h>

#include <string>
#include <system_error>
#include <utility>

#include "processes.h"
#include "windows_command_line.h"

namespace tolva::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

std::wstring wide(const std::string& text) {
  const std::filesystem::path path(std::u8string(text.begin(), text.end()));
  return path.native();
}

std::wstring commandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) line += (line.empty() ? L"" : L" ") + quotedArgument(wide(argument));
  return line;
}

// A handle that the child inherits, closed when the object goes.
class InheritedFile {
 public:
  explicit InheritedFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) fail("create " + path.string());
  }
  InheritedFile(const InheritedFile&) = delete;
  InheritedFile& operator=(const InheritedFile&) = delete;
  ~InheritedFile() { CloseHandle(handle_); }
  [[nodiscard]] HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Starts the program argv[0] with the arguments, and with the zeroth
// argument given, when not empty.
PROCESS_INFORMATION start(const std::vector<std::string>& argv, const std::string& zerothArgument,
                          STARTUPINFOW& startup, bool inherit, const std::filesystem::path& directory) {
  std::vector<std::string> words = argv;
  if (!zerothArgument.empty()) words.at(0) = zerothArgument;
  std::wstring line = commandLine(words);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(wide(argv.at(0)).c_str(), line.data(), nullptr, nullptr, inherit ? TRUE : FALSE, 0, nullptr,
                     directory.empty() ? nullptr : directory.c_str(), &startup, &process) == 0)
    fail("start " + argv.at(0));
  CloseHandle(process.hThread);
  return process;
}

}  // namespace

std::vector<std::string> targetCommand(const std::string& program, const std::string& /*zerothArgument*/) {
  return {program};
}

ProcessResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  const TempDir output;
  const std::filesystem::path outPath = options.stdoutPath.empty() ? output.path() / "out" : options.stdoutPath;
  ProcessResult result;
  {
    const InheritedFile out(outPath), err(output.path() / "err");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = options.closeStdout ? nullptr : out.get();
    startup.hStdError = err.get();
    const PROCESS_INFORMATION process = start(argv, options.zerothArgument, startup, true, options.directory);
    const DWORD wait = options.timeoutSeconds > 0 ? static_cast<DWORD>(options.timeoutSeconds) * 1000 : INFINITE;
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, static_cast<UINT>(killedStatus));
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    result.status = static_cast<int>(status);
  }
  if (options.stdoutPath.empty()) result.out = readFile(outPath);
  result.err = readFile(output.path() / "err");
  return result;
}

// With the test's own standard handles.
RunningProcess::RunningProcess(const std::vector<std::string>& argv) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  id_ = reinterpret_cast<std::intptr_t>(start(argv, "", startup, true, {}).hProcess);
}

RunningProcess::~RunningProcess() {
  if (id_ >= 0) kill();
}

// TerminateProcess ends the process where it is, as a crash would: its
// writes so far stay, nothing of its own cleanup runs.
bool RunningProcess::kill() {
  const auto process = reinterpret_cast<HANDLE>(std::exchange(id_, -1));  // NOLINT(performance-no-int-to-ptr)
  TerminateProcess(process, static_cast<UINT>(killedStatus));
  WaitForSingleObject(process, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status == static_cast<DWORD>(killedStatus);
}

}  // namespace tolva::test
