#pragma once

// The few pieces of POSIX file handling that the map file needs: an owned
// descriptor, a reader of whole lines of any length, and the errors that end
// a load or a save.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tolva::ledger {

// Thrown inside the module for a failed system call; the exported functions
// turn it into their failure result (they write no messages, so the reason
// in errno goes no further).
struct IoError {};

[[noreturn]] inline void throwIoError() { throw IoError{}; }

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] explicit operator bool() const { return fd_ >= 0; }
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor and reports the error of the close.
  void close() {
    if (::close(std::exchange(fd_, -1)) != 0) throwIoError();
  }

 private:
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  int fd_ = -1;
};

// Reads a descriptor from its current offset, in blocks, handing out the
// header bytes and then whole lines. A line is never cut: the buffer grows
// until the line fits.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buffer_(new char[blockSize]), size_(blockSize) {}

  // Consumes the next text.size() bytes; true when they equal the text.
  bool consume(std::string_view text) {
    while (!text.empty()) {
      if (begin_ == end_ && fill() == 0) return false;
      const std::size_t n = std::min(text.size(), end_ - begin_);
      if (std::memcmp(buffer_.get() + begin_, text.data(), n) != 0) return false;
      begin_ += n;
      text.remove_prefix(n);
    }
    return true;
  }

  // The next line with its '\n' (the last line may lack one), valid until
  // the next call; false at the end of the file.
  bool nextLine(std::string_view& line) {
    std::size_t scanned = begin_;
    for (;;) {
      const void* newline = std::memchr(buffer_.get() + scanned, '\n', end_ - scanned);
      if (newline != nullptr) {
        const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.get()) + 1;
        line = take(stop);
        return true;
      }
      scanned = end_ - begin_;  // offset after the move that fill() makes
      if (fill() == 0) {
        if (begin_ == end_) return false;
        line = take(end_);
        return true;
      }
      scanned += begin_;
    }
  }

 private:
  static constexpr std::size_t blockSize = 1 << 16;

  std::string_view take(std::size_t stop) {
    const std::string_view line(buffer_.get() + begin_, stop - begin_);
    begin_ = stop;
    return line;
  }

  // Moves the unread bytes to the front, makes room for a block and reads
  // once; returns the number of bytes read (0 at the end of the file).
  std::size_t fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (size_ - end_ < blockSize / 4) grow();
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.get() + end_, size_ - end_);
      if (n >= 0) {
        end_ += static_cast<std::size_t>(n);
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) throwIoError();
    }
  }

  // Room for a line longer than the buffer; the bytes need no clearing.
  void grow() {
    std::unique_ptr<char[]> larger(new char[size_ * 2]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    size_ *= 2;
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace tolva::ledger
