// What every form of the system seam shares: reads and writes that go on
// until they are done.

#include "file_system.h"

namespace tolva::ledger {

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
    // A write that takes nothing would be tried for ever.
    if (n == 0) throwIoError(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

std::uint64_t randomWord(FileSystem& fs) {
  std::uint64_t word = 0;
  if (fs.randomBytes(&word, sizeof word) != 0) throwIoError();
  return word;
}

}  // namespace tolva::ledger
