#include "line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolva::ledger {
namespace {

off_t layoutSize(const Layout& layout) {
  off_t size = layout.header ? static_cast<off_t>(layout.header->size()) : 0;
  for (const Segment& segment : layout.segments) size += segment.extent.size();
  return size;
}

}  // namespace

LineReader::LineReader(FileSystem& fs, int fd, off_t size)
    : fs_(fs),
      fd_(fd),
      size_(size),
      layout_(Layout::whole(size)),
      settled_(false),
      buffer_(new char[ioBlockSize(size) + slack]()),
      capacity_(ioBlockSize(size)),
      block_(capacity_) {
  start();
}

LineReader::LineReader(FileSystem& fs, int fd, Layout layout)
    : fs_(fs),
      fd_(fd),
      size_(0),
      layout_(std::move(layout)),
      settled_(true),
      buffer_(new char[ioBlockSize(layoutSize(layout_)) + slack]()),
      capacity_(ioBlockSize(layoutSize(layout_))),
      block_(capacity_) {
  start();
}

// From the content's start: the copy's header, when the content is a copy,
// then the first segment.
void LineReader::start() {
  begin_ = end_ = 0;
  lineEnd_ = unknown;
  enterSegment(0);
  if (!layout_.header) return;
  grow(layout_.header->size() + block_ / 4);
  std::memcpy(buffer_.get(), layout_.header->data(), layout_.header->size());
  end_ = layout_.header->size();
}

void LineReader::enterSegment(std::size_t index) {
  segment_ = index;
  if (index >= layout_.segments.size()) {
    offset_ = limit_ = 0;
    return;
  }
  const Segment& segment = layout_.segments[index];
  offset_ = segment.extent.begin;
  limit_ = segment.extent.end;
  reading_ = segment.reading;
  unmasker_ = Unmasker();
}

// The file is not plain from the offset on: its layout tells where the
// content lies. A header that did not match counts only when the content is
// a copy, whose header may be another.
void LineReader::settle(off_t from, bool onlyACopy) {
  settled_ = true;
  Layout found = findLayout(fs_, fd_, size_, from);
  if (found == layout_ || (onlyACopy && !found.header)) return;
  layout_ = std::move(found);
  restart_ = true;
}

bool LineReader::startOver() {
  if (!std::exchange(restart_, false)) return false;
  start();
  return true;
}

bool LineReader::consume(std::string_view text) {
  while (!text.empty()) {
    if (begin_ == end_ && !fill(0)) break;
    const std::size_t n = std::min(text.size(), end_ - begin_);
    if (std::memcmp(buffer_.get() + begin_, text.data(), n) != 0) break;
    begin_ += n;
    text.remove_prefix(n);
  }
  if (text.empty()) return true;
  if (!settled_) settle(0, true);
  return false;
}

bool LineReader::nextLine() {
  for (;;) {
    if (begin_ == end_ && !fill(0)) {
      if (segment_ + 1 >= layout_.segments.size()) return false;
      enterSegment(segment_ + 1);
      continue;
    }
    findLineEnd(begin_);
    if (reading_ == Reading::raw) return true;
    if (reading_ == Reading::entries) {
      if (beginsAnEntry(lineStartHere())) return true;
    } else if (buffer_[begin_] != ':') {
      return true;
    } else if (!settled_) {
      settle(position(), false);
      if (restart_) return false;
    }
    skipRest();
  }
}

std::string_view LineReader::peek(std::size_t count) {
  while (lineEnd_ == unknown && end_ - begin_ < count) readLineFurther(count);
  return {buffer_.get() + begin_, (lineEnd_ != unknown ? lineEnd_ : end_) - begin_};
}

LineStart LineReader::lineStartHere() {
  for (std::size_t wanted = 64;; wanted *= 2) {
    const std::string_view held = peek(wanted);
    const LineStart start = lineStart(held, lineEnd_ != unknown);
    if (start.decided) return start;
  }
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

void LineReader::grow(std::size_t wanted) {
  if (capacity_ >= wanted) return;
  const std::size_t larger = std::max(wanted, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[larger + slack]());
  std::memcpy(grown.get(), buffer_.get(), end_);
  buffer_ = std::move(grown);
  capacity_ = larger;
}

// Moves the unread bytes to the front, makes room for room bytes in all (and
// a part of a block more) and reads, within the segment, until some bytes
// of the content came; false at the end of the segment.
bool LineReader::fill(std::size_t room) {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    if (lineEnd_ != unknown) lineEnd_ -= begin_;
    begin_ = 0;
  }
  grow(std::max(room, end_ + block_ / 4));
  while (offset_ < limit_) {
    const auto asked = static_cast<std::size_t>(std::min(static_cast<off_t>(capacity_ - end_), limit_ - offset_));
    const ssize_t n = fs_.readAt(fd_, buffer_.get() + end_, asked, offset_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwIoError();
    if (n == 0) return false;  // the file is shorter than it was
    offset_ += n;
    const std::size_t kept = reading_ == Reading::unmasked
                                 ? unmasker_.unmask(buffer_.get() + end_, static_cast<std::size_t>(n))
                                 : static_cast<std::size_t>(n);
    end_ += kept;
    if (kept > 0) return true;
  }
  return false;
}

// Reads on in a line whose end is not in the buffer yet; at the end of the
// segment, the line ends there.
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
