#include "place.h"

#include <cerrno>

namespace tolva::ledger {
namespace {

// Only a regular file is a map file: a FIFO or a device could block for
// ever, read without end, or be replaced by a regular file.
void requireRegular(const FileStatus& status) {
  using Kind = FileStatus::Kind;
  if (status.kind != Kind::regular) throwIoError(status.kind == Kind::directory ? EISDIR : EINVAL);
}

bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.volume == b.volume && a.index == b.index && a.indexHigh == b.indexHigh;
}

}  // namespace

bool namesFile(FileSystem& fs, const Place& place, const FileStatus& file) {
  FileStatus named;
  if (fs.statAt(place.directory.get(), place.name.c_str(), named) == 0) return sameFile(file, named);
  if (errno != ENOENT) throwIoError();
  return false;
}

// Opens the map file, creating it when asked to, and refuses anything but a
// regular file: what the name refers to is checked before it is opened (a
// device is not even opened), and what was opened after (without waiting on
// it). A file is created exclusively, so that this call knows it made it.
UniqueFd openRegular(FileSystem& fs, const Place& place, Opening opening, FileStatus& status, bool* created) {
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
    // Another process created or removed the file since the check. Where
    // the directory itself is gone, the create fails with ENOENT: an error.
    const bool raced = access == Access::createReadWrite ? errno == EEXIST : errno == ENOENT;
    if (fd < 0 && opening == Opening::create && raced) continue;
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
UniqueFd openLocked(FileSystem& fs, const Place& place, Opening opening, FileStatus& locked, bool* created) {
  for (;;) {
    UniqueFd file = openRegular(fs, place, opening, locked, created);
    if (fs.lock(file.get()) != 0) throwIoError();
    if (fs.stat(file.get(), locked) != 0) throwIoError();
    if (namesFile(fs, place, locked)) return file;
  }
}

}  // namespace tolva::ledger
