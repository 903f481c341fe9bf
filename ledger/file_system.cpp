/*
 * Passes the FileSystem methods on to Linux calls and leaves the result and errno to the caller.
 * Only linkUnnamed, which has a second route, and listNames, which walks a directory stream, do
 * more than one call. readExactly and writeExactly go through the virtual readAt and writeAt, so a
 * derived class sees each partial transfer, and they turn a failure into an IoError.
 */
#include "file_system.h"

#include <dirent.h>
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

int FileSystem::startWriteback(int fd, off_t offset, off_t size) {
  // This flushes neither the file's metadata nor the device's cache, so durable data still needs
  // sync().
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

int FileSystem::syncFileSystem(int fd) { return ::syncfs(fd); }

int FileSystem::changeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileSystem::changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

// Linking a descriptor by itself (AT_EMPTY_PATH) needs a privilege; its
// entry under /proc does not.
int FileSystem::linkUnnamed(int fd, int directory, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the link itself would be linked,
  // not the open file.
  const int linked = ::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW);
  // ENOENT is what an unmounted /proc gives; other errors, such as EEXIST for a name already
  // taken, go straight to the caller.
  if (linked == 0 || errno != ENOENT) return linked;
  return ::linkat(fd, "", directory, name, AT_EMPTY_PATH);
}

int FileSystem::renameAt(int directory, const char* from, const char* to) {
  return ::renameat(directory, from, directory, to);
}

int FileSystem::unlinkAt(int directory, const char* name) { return ::unlinkat(directory, name, 0); }

int FileSystem::listNames(int directory, std::vector<std::string>& names) {
  // The stream takes over its descriptor and closedir closes it, so "." is opened afresh: the
  // caller's directory stays open and its read position does not move.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    // A failed fdopendir has not taken the descriptor, so it is closed here, with the errno kept
    // across the close.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart; it is
  // cleared before each call because emplace_back may change it.
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // Names read before an error stay in the caller's vector, which is appended to and not cleared.
  const int saved = errno;
  ::closedir(stream);
  errno = saved;
  return saved == 0 ? 0 : -1;
}

FileSystem& systemFileSystem() {
  static FileSystem system;
  return system;
}

bool readExactly(FileSystem& fs, int fd, char* buffer, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = fs.readAt(fd, buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwIoError();
    // Zero means the end of the file. A read of 10 bytes that gets 6 goes on for 4 at offset + 6;
    // if that gives 0, the result is false with 6 bytes already in the buffer.
    if (n == 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

void writeExactly(FileSystem& fs, int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = fs.writeAt(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwIoError();
    // A short write drops only what was written, so the next call starts at the first unwritten
    // byte.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace tolva::ledger
