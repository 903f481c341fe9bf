/*
 * Passes streams, arguments and errno values through unchanged, and identifies a regular file by
 * its device and inode.
 */
#include <sys/stat.h>

#include "host.h"

namespace tolva {

int runAsProcess(ToolMain& run, int argc, char** argv) { return run(argc, argv, stdout, stderr); }

std::FILE* openToRead(const char* path) { return std::fopen(path, "rb"); }

std::optional<FileIdentity> regularFileIdentity(std::FILE* stream) {
  struct stat status {};
  // st_mode is read only once fstat has succeeded, since || stops at the first true test.
  if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

int writeErrorReason(int error) { return error; }

}  // namespace tolva
