#include "line_reader.h"

#include <algorithm>
#include <cstring>

namespace tolva::ledger {

std::size_t ioBlockSize(off_t expected) {
  constexpr off_t smallest = 4096, largest = off_t{1} << 18;
  return static_cast<std::size_t>(std::clamp(std::max<off_t>(expected, 0) + 1, smallest, largest));
}

LineReader::LineReader(FileSystem& fs, int fd, Extent content)
    : fs_(fs),
      fd_(fd),
      offset_(content.begin),
      limit_(content.end),
      buffer_(new char[ioBlockSize(content.size()) + slack]()),
      size_(ioBlockSize(content.size())),
      block_(size_) {}

bool LineReader::consume(std::string_view text) {
  while (!text.empty()) {
    if (begin_ == end_ && !fill(0)) return false;
    const std::size_t n = std::min(text.size(), end_ - begin_);
    if (std::memcmp(buffer_.get() + begin_, text.data(), n) != 0) return false;
    begin_ += n;
    text.remove_prefix(n);
  }
  return true;
}

bool LineReader::nextLine() {
  if (begin_ == end_ && !fill(0)) return false;
  findLineEnd(begin_);
  // No map's tag begins with the fence's first character: for nearly every
  // line, that one comparison tells.
  if (buffer_[begin_] == fenceLine.front() && peek(fenceLine.size()) == fenceLine) {
    stoppedAtFence_ = true;
    return false;
  }
  return true;
}

std::string_view LineReader::peek(std::size_t count) {
  while (lineEnd_ == unknown && end_ - begin_ < count) readLineFurther(count);
  return {buffer_.get() + begin_, (lineEnd_ != unknown ? lineEnd_ : end_) - begin_};
}

void LineReader::skipRest() {
  while (lineEnd_ == unknown) {
    begin_ = end_;
    readLineFurther(0);
  }
  begin_ = lineEnd_;
}

std::string_view LineReader::take(std::size_t stop) {
  const std::string_view piece(buffer_.get() + begin_, stop - begin_);
  begin_ = stop;
  return piece;
}

// Moves the unread bytes to the front, makes room for room bytes in all (and
// a part of a block more) and reads once; false at the end of the content.
bool LineReader::fill(std::size_t room) {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    if (lineEnd_ != unknown) lineEnd_ -= begin_;
    begin_ = 0;
  }
  if (offset_ >= limit_) return false;
  const std::size_t wanted = std::max(room, end_ + block_ / 4);
  if (size_ < wanted) {
    const std::size_t larger = std::max(wanted, size_ * 2);
    std::unique_ptr<char[]> grown(new char[larger + slack]());
    std::memcpy(grown.get(), buffer_.get(), end_);
    buffer_ = std::move(grown);
    size_ = larger;
  }
  const auto asked = static_cast<std::size_t>(std::min(static_cast<off_t>(size_ - end_), limit_ - offset_));
  for (;;) {
    const ssize_t n = fs_.readAt(fd_, buffer_.get() + end_, asked, offset_);
    if (n >= 0) {
      end_ += static_cast<std::size_t>(n);
      offset_ += n;
      return n > 0;
    }
    if (errno != EINTR) throwIoError();
  }
}

// Reads on in a line whose end is not in the buffer yet; at the end of the
// content, the line ends there.
void LineReader::readLineFurther(std::size_t room) {
  const std::size_t scanned = end_ - begin_;
  if (!fill(room)) {
    lineEnd_ = end_;
    return;
  }
  findLineEnd(begin_ + scanned);
}

void LineReader::findLineEnd(std::size_t from) {
  const void* newline = std::memchr(buffer_.get() + from, '\n', end_ - from);
  lineEnd_ =
      newline == nullptr ? unknown : static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.get()) + 1;
}

}  // namespace tolva::ledger
