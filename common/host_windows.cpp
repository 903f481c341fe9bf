/*
 * Fits the Windows C runtime to the UTF-8, byte-exact interface of the tools. Wide arguments
 * become UTF-8 and go to the narrow runAsProcess, which makes the standard streams binary before
 * the run starts. Paths go the other way, from UTF-8 to the wide name that _wfopen takes.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"

namespace tolva {
namespace {

std::string utf8(const wchar_t* text) {
  // With -1 as the length, the size counts the terminating NUL: "ab" gives 3, and pop_back leaves
  // 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
  converted.pop_back();  // the terminating NUL, which the string keeps anyway
  return converted;
}

// Nothing when the text is not UTF-8.
std::optional<std::wstring> wide(const char* text) {
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail with size 0 instead of being converted with
  // replacement characters.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, converted.data(), size);
  converted.pop_back();
  return converted;
}

}  // namespace

int runAsProcess(ToolMain& run, int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return run(argc, argv, stdout, stderr);
}

int runAsProcess(ToolMain& run, int argc, wchar_t** argv) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) texts.push_back(utf8(argv[i]));
  std::vector<char*> args;
  args.reserve(texts.size() + 1);
  // The pointers lead into texts, which must stay unchanged and alive until the run returns.
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  return runAsProcess(run, argc, args.data());
}

std::FILE* openToRead(const char* path) {
  const std::optional<std::wstring> name = wide(path);
  return name ? _wfopen(name->c_str(), L"rb") : nullptr;
}

std::optional<FileIdentity> regularFileIdentity(std::FILE* stream) {
  // The C runtime hands out the handle as an integer.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));  // NOLINT(performance-no-int-to-ptr)
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  return FileIdentity{information.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

int writeErrorReason(int error) {
  if (error != EINVAL) return error;
  // _doserrno holds the system error behind errno, so this must run before another failing runtime
  // call overwrites it.
  switch (_doserrno) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    default: return error;
  }
}

}  // namespace tolva
