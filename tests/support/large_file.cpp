/*
 * Writes and reads short pieces of a file at explicit offsets, so a test can work on a huge file
 * while touching few bytes. Both file helpers open the path through a small owner object, which
 * throws when open fails and closes on return or exception. The third asks the file system for its
 * free space.
 */
#include "large_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tolva::test {
namespace {

// Closes the descriptor when the object goes.
class Descriptor {
 public:
  Descriptor(const std::filesystem::path& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd_); }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void writeSparseFile(const std::filesystem::path& path, const std::vector<std::pair<off_t, std::string>>& pieces) {
  const Descriptor file(path, O_WRONLY | O_CREAT | O_TRUNC);
  for (const auto& [offset, text] : pieces)
    if (::pwrite(file.get(), text.data(), text.size(), offset) != static_cast<ssize_t>(text.size()))
      throw std::system_error(errno, std::generic_category(), "write " + path.string());
}

std::string readRange(const std::filesystem::path& path, off_t offset, std::size_t size) {
  const Descriptor file(path, O_RDONLY);
  std::string bytes(size, '\0');
  const ssize_t got = ::pread(file.get(), bytes.data(), size, offset);
  if (got < 0) throw std::system_error(errno, std::generic_category(), "read " + path.string());
  // pread stops at the end of the file: 10 bytes asked at offset 6 of an 8-byte file give 2.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

bool hasRoom(const std::filesystem::path& directory, std::uintmax_t bytes) {
  return std::filesystem::space(directory).available >= bytes;
}

}  // namespace tolva::test
