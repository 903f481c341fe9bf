#include "place.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tolva::ledger {
namespace {

UniqueFd openDirectory(FileSystem& fs, int at, const char* name) {
  const int fd = fs.openDirectory(at, name);
  if (fd < 0) throwIoError();
  return {fs, fd};
}

constexpr int linkLimit = 40;  // links followed in one path, as the kernel allows

// Anyone may put a link into a sticky directory that anyone can write (/tmp),
// pointing anywhere: such a link is followed only when it belongs to this
// process's user or to the directory's owner, whatever the kernel's own
// setting for that is.
void checkLinkMayBeFollowed(FileSystem& fs, int directory, const struct stat& link) {
  struct stat holder {};
  if (fs.stat(directory, holder) != 0) throwIoError();
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  if ((holder.st_mode & shared) != shared || link.st_uid == holder.st_uid || link.st_uid == fs.user()) return;
  throwIoError(EACCES);
}

std::string readLink(FileSystem& fs, int directory, const std::string& name, off_t sizeHint) {
  std::string target(static_cast<std::size_t>(std::max<off_t>(sizeHint, 64)) + 1, '\0');
  for (;;) {
    const ssize_t n = fs.readLinkAt(directory, name.c_str(), target.data(), target.size());
    if (n < 0) throwIoError();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Only a regular file is a map file: a FIFO or a device could block for
// ever, read without end, or be replaced by a regular file.
void requireRegular(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) throwIoError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
}

}  // namespace

Place resolve(FileSystem& fs, std::string_view path) {
  if (path.empty()) throwIoError(ENOENT);
  std::string rest(path);
  UniqueFd directory = openDirectory(fs, workingDirectory, rest.front() == '/' ? "/" : ".");
  for (int links = 0;;) {
    const std::size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) throwIoError(EISDIR);  // the path names a directory
    const std::size_t stop = std::min(rest.find('/', start), rest.size());
    std::string name = rest.substr(start, stop - start);
    rest.erase(0, stop);
    const bool last = rest.find_first_not_of('/') == std::string::npos;
    if (last && !rest.empty()) throwIoError(EISDIR);  // "name/" names a directory
    if (name == "." || name == "..") {
      if (last) throwIoError(EISDIR);
      directory = openDirectory(fs, directory.get(), name.c_str());
      continue;
    }
    struct stat status {};
    if (fs.statAt(directory.get(), name.c_str(), status) != 0) {
      if (errno == ENOENT && last) return {std::move(directory), std::move(name)};
      throwIoError();
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > linkLimit) throwIoError(ELOOP);
      checkLinkMayBeFollowed(fs, directory.get(), status);
      const std::string target = readLink(fs, directory.get(), name, status.st_size);
      if (target.empty()) throwIoError(ENOENT);
      if (target.front() == '/') directory = openDirectory(fs, workingDirectory, "/");
      rest.insert(0, target);
      continue;
    }
    if (last) return {std::move(directory), std::move(name)};
    directory = openDirectory(fs, directory.get(), name.c_str());
  }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool namesFile(FileSystem& fs, const Place& place, const struct stat& file) {
  struct stat named {};
  if (fs.statAt(place.directory.get(), place.name.c_str(), named) == 0) return sameFile(file, named);
  if (errno != ENOENT) throwIoError();
  return false;
}

// Opens the map file, creating it when asked to, and refuses anything but a
// regular file: what the name refers to is checked before it is opened (a
// device is not even opened), and what was opened after (without waiting on
// it). A file is created exclusively, so that this call knows it made it.
UniqueFd openRegular(FileSystem& fs, const Place& place, Opening opening, struct stat& status, bool* created) {
  using Access = FileSystem::Access;
  for (;;) {
    Access access = opening == Opening::read ? Access::read : Access::readWrite;
    if (fs.statAt(place.directory.get(), place.name.c_str(), status) == 0) {
      requireRegular(status);  // an existing file is opened as it is, wherever it lies
    } else if (errno != ENOENT || opening != Opening::create) {
      throwIoError();
    } else {
      access = Access::createReadWrite;
    }
    const int fd = fs.openFile(place.directory.get(), place.name.c_str(), access);
    // Another process created or removed the file since the check.
    if (fd < 0 && opening == Opening::create && (errno == EEXIST || errno == ENOENT)) continue;
    if (fd < 0) throwIoError();
    UniqueFd file(fs, fd);
    if (fs.stat(fd, status) != 0) throwIoError();
    requireRegular(status);
    if (created != nullptr) *created = access == Access::createReadWrite;
    return file;
  }
}

// Opens the map file and waits for its exclusive lock. While this process
// waited, the holder may have renamed a new file over the name; the lock on
// the old file then guards nothing, so the new one is opened and locked
// instead. A signal that interrupts the wait ends it (EINTR), so that a
// caller can bound the wait with alarm(). Leaves the locked file's status in
// locked.
UniqueFd openLocked(FileSystem& fs, const Place& place, Opening opening, struct stat& locked, bool* created) {
  for (;;) {
    UniqueFd file = openRegular(fs, place, opening, locked, created);
    if (fs.lock(file.get()) != 0) throwIoError();
    if (fs.stat(file.get(), locked) != 0) throwIoError();
    if (namesFile(fs, place, locked)) return file;
  }
}

}  // namespace tolva::ledger
