#pragma once

// The map file's system calls with a test's hand in them: before each call,
// a callback learns its name and how many calls of that name came before,
// and may fail it with an errno, change the directory, or end the process;
// another may change what a stat reports; reads and writes can be cut short.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"
#include "files.h"
#include "map_file.h"

namespace tolva::test {

class TestFileSystem : public ledger::FileSystem {
 public:
  // Returns the errno to fail the call with, or 0 to let it run.
  std::function<int(std::string_view call, int earlier)> before;
  std::function<void(ledger::FileStatus&)> reported;
  std::size_t readLimit = 0;   // when not 0, no read returns more bytes
  std::size_t writeLimit = 0;  // when not 0, no write takes more bytes

  // The calls made so far, by name.
  [[nodiscard]] int count(const std::string& call) const {
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
  }

  int openDirectory(int at, const char* name) override {
    return enter("openAt") ? -1 : FileSystem::openDirectory(at, name);
  }
  int openFile(int directory, const char* name, Access access) override {
    return enter("openAt") ? -1 : FileSystem::openFile(directory, name, access);
  }
  int openNew(int directory, const char* name) override {
    return enter("openNamed") ? -1 : FileSystem::openNew(directory, name);
  }
  int openUnnamed(int directory) override { return enter("openUnnamed") ? -1 : FileSystem::openUnnamed(directory); }
  int statAt(int directory, const char* name, ledger::FileStatus& status) override {
    return enter("statAt") ? -1 : report(FileSystem::statAt(directory, name, status), status);
  }
  int stat(int fd, ledger::FileStatus& status) override {
    return enter("stat") ? -1 : report(FileSystem::stat(fd, status), status);
  }
  int lock(int fd) override { return enter("lock") ? -1 : FileSystem::lock(fd); }
  ssize_t readAt(int fd, void* buffer, std::size_t size, off_t offset) override {
    if (readLimit != 0) size = std::min(size, readLimit);
    return enter("readAt") ? -1 : FileSystem::readAt(fd, buffer, size, offset);
  }
  ssize_t writeAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    if (writeLimit != 0) size = std::min(size, writeLimit);
    return enter("writeAt") ? -1 : FileSystem::writeAt(fd, buffer, size, offset);
  }
  int allocate(int fd, off_t size) override { return enter("allocate") ? -1 : FileSystem::allocate(fd, size); }
  int truncate(int fd, off_t size) override { return enter("truncate") ? -1 : FileSystem::truncate(fd, size); }
  int sync(int fd) override { return enter("sync") ? -1 : FileSystem::sync(fd); }
#ifndef _WIN32
  int changeOwner(int fd, uid_t owner, gid_t group) override {
    return enter("changeOwner") ? -1 : FileSystem::changeOwner(fd, owner, group);
  }
  int changeMode(int fd, mode_t mode) override { return enter("changeMode") ? -1 : FileSystem::changeMode(fd, mode); }
#endif
  int linkUnnamed(int fd, int directory, const char* name) override {
    return enter("linkUnnamed") ? -1 : FileSystem::linkUnnamed(fd, directory, name);
  }
  int renameAt(int directory, const char* from, const char* to) override {
    return enter("renameAt") ? -1 : FileSystem::renameAt(directory, from, to);
  }
  int unlinkAt(int directory, const char* name) override {
    return enter("unlinkAt") ? -1 : FileSystem::unlinkAt(directory, name);
  }
  int listNames(int directory, std::vector<std::string>& names) override {
    return enter("listNames") ? -1 : FileSystem::listNames(directory, names);
  }

 private:
  // True, with errno set, when the call is to fail.
  bool enter(const std::string& call) {
    const int earlier = counts_[call]++;
    const int error = before ? before(call, earlier) : 0;
    if (error == 0) return false;
    errno = error;
    return true;
  }

  int report(int result, ledger::FileStatus& status) const {
    if (result == 0 && reported) reported(status);
    return result;
  }

  std::map<std::string, int> counts_;
};

// Whether saves into the directory make their new file without a name, as
// the build and the file system may not.
inline bool makesUnnamedFiles(const std::filesystem::path& directory) {
  ledger::FileSystem& files = ledger::systemFileSystem();
  const int at = files.openDirectory(ledger::workingDirectory, std::string(TestPath(directory)).c_str());
  const int fd = at < 0 ? -1 : files.openUnnamed(at);
  if (fd >= 0) files.close(fd);
  if (at >= 0) files.close(at);
  return fd >= 0;
}

// Whether a save on this system makes the call: a Windows save sets no
// owner or mode (the replacement carries them over).
inline bool systemMakes(std::string_view call) {
#ifdef _WIN32
  return call != "changeOwner" && call != "changeMode";
#else
  static_cast<void>(call);
  return true;
#endif
}

// Fails the given call (its first one when nth is 1) with the errno.
struct Fault {
  std::string call;
  int nth;
  int error;
};

// Whether the faults fail a call that only a save that makes its new file
// without a name makes.
inline bool needsUnnamedFiles(const std::vector<Fault>& faults) {
  return std::any_of(faults.begin(), faults.end(), [](const Fault& fault) { return fault.call == "linkUnnamed"; });
}

inline std::function<int(std::string_view, int)> failing(std::vector<Fault> faults) {
  return [faults = std::move(faults)](std::string_view call, int earlier) {
    for (const Fault& fault : faults)
      if (fault.call == call && fault.nth == earlier + 1) return fault.error;
    return 0;
  };
}

}  // namespace tolva::test
