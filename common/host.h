#pragma once

// What the tools need of the system they run on, where POSIX systems and
// Windows differ: host_posix.cpp and host_windows.cpp are the two forms, and
// the build compiles the one for its target.

#include <cstdint>
#include <cstdio>
#include <optional>

#include "tool_main.h"

namespace tolva {

// A tool's run as the process: standard output and error made to carry
// exactly the bytes written (a Windows C runtime would write every "\n" as
// "\r\n"), and the arguments handed on as UTF-8.
int runAsProcess(ToolMain& run, int argc, char** argv);
#ifdef _WIN32
// Windows gives the command line as UTF-16; every character of it is kept,
// beyond what the ANSI code page can show.
int runAsProcess(ToolMain& run, int argc, wchar_t** argv);
#endif

// Opens a file to read its bytes as they are: no line ends translated, and
// no ^Z taken for the end of the text. The path is UTF-8 (on Windows, opened
// by its wide name, so that any character in it is kept). Null when the file
// cannot be opened.
std::FILE* openToRead(const char* path);

// What tells one file from another, whatever names it has: the device and
// inode number on POSIX systems, the volume serial number and file index on
// Windows, whose C runtime reports 0 for both.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file on disk that the stream is open on;
// nothing for a pipe, a device, a console or a directory, or when the system
// cannot tell.
std::optional<FileIdentity> regularFileIdentity(std::FILE* stream);

// The reason of a failed write to a stream as an errno value, given the
// errno that the failed call left. A Windows C runtime reports a pipe whose
// reader has gone as EINVAL; it is EPIPE, as elsewhere.
int writeErrorReason(int error);

}  // namespace tolva

// Defines the process entry of a tool whose run is `run` (a ToolMain): main()
// on POSIX systems, wmain() on Windows, so that the arguments arrive whole.
#ifdef _WIN32
#define TOLVA_TOOL_ENTRY(run) \
  int wmain(int argc, wchar_t** argv) { return ::tolva::runAsProcess(run, argc, argv); }
#else
#define TOLVA_TOOL_ENTRY(run) \
  int main(int argc, char** argv) { return ::tolva::runAsProcess(run, argc, argv); }
#endif
