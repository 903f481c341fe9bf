#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace tolva::ledger {

int FileSystem::openAt(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags, mode);
}

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::statAt(int directory, const char* name, struct stat& status, int flags) {
  return ::fstatat(directory, name, &status, flags);
}

int FileSystem::stat(int fd, struct stat& status) { return ::fstat(fd, &status); }

ssize_t FileSystem::readLinkAt(int directory, const char* name, char* buffer, std::size_t size) {
  return ::readlinkat(directory, name, buffer, size);
}

long FileSystem::nameMax(int directory) { return ::fpathconf(directory, _PC_NAME_MAX); }

int FileSystem::setStatusFlags(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }

int FileSystem::lock(int fd) { return ::flock(fd, LOCK_EX); }

ssize_t FileSystem::readAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}

ssize_t FileSystem::writeAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  return ::pwrite(fd, buffer, size, offset);
}

int FileSystem::allocate(int fd, off_t size) { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }

int FileSystem::truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int FileSystem::sync(int fd) { return ::fsync(fd); }

int FileSystem::syncFileSystem(int fd) { return ::syncfs(fd); }

int FileSystem::changeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileSystem::changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

// Linking a descriptor by itself (AT_EMPTY_PATH) needs a privilege; its
// entry under /proc does not.
int FileSystem::linkUnnamed(int fd, int directory, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int linked = ::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW);
  if (linked == 0 || errno != ENOENT) return linked;
  return ::linkat(fd, "", directory, name, AT_EMPTY_PATH);
}

int FileSystem::renameAt(int directory, const char* from, const char* to) {
  return ::renameat(directory, from, directory, to);
}

int FileSystem::unlinkAt(int directory, const char* name) { return ::unlinkat(directory, name, 0); }

FileSystem& systemFileSystem() {
  static FileSystem system;
  return system;
}

}  // namespace tolva::ledger
