/*
 * Gathers small pieces in a buffer and writes them at a running offset, while large pieces skip
 * the buffer. Both ways advance the same offset and start writeback in steps. The last call must
 * be flush(), since destruction drops bytes still gathered.
 */
#include "file_writer.h"

#include <algorithm>
#include <cstring>

namespace tolva::ledger {
namespace {

constexpr off_t writebackStep = off_t{8} << 20;

}  // namespace

FileWriter::FileWriter(FileSystem& fs, int fd, std::size_t capacity, off_t start)
    : fs_(fs),
      fd_(fd),
      buffer_(new char[capacity]),
      capacity_(capacity),
      start_(start),
      offset_(start),
      writtenOut_(start),
      furthest_(start) {}

void FileWriter::reserve(off_t size) {
  const off_t end = start_ + size;
  if (size <= 0 || fs_.allocate(fd_, end) != 0) return;
  // However far the file grew, flush() cuts it back.
  furthest_ = std::max(furthest_, end);
  static_cast<void>(fs_.truncate(fd_, end));
}

void FileWriter::write(std::string_view text) {
  // Gathered bytes go out first, which keeps the order. With a capacity of 100 and 60 used, 45
  // bytes empty the buffer and are then copied; 50 are written directly.
  if (used_ + text.size() > capacity_ || text.size() >= capacity_ / 2) writeGathered();
  if (text.size() >= capacity_ / 2) {
    writeOut(text);
    return;
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

// furthest_ stays, so that after 100 bytes written out, a rewind and 40 new ones, flush() still
// knows to cut the tail.
void FileWriter::rewind() {
  used_ = 0;
  offset_ = writtenOut_ = start_;
}

void FileWriter::writeGathered() {
  writeOut({buffer_.get(), used_});
  used_ = 0;
}

void FileWriter::flush() {
  writeGathered();
  if (furthest_ > offset_ && fs_.truncate(fd_, offset_) != 0) throwIoError();
  furthest_ = offset_;
}

void FileWriter::writeOut(std::string_view text) {
  writeExactly(fs_, fd_, text, offset_);
  offset_ += static_cast<off_t>(text.size());
  furthest_ = std::max(furthest_, offset_);
  // Only advice: a file system that cannot is synced as it is.
  if (offset_ - writtenOut_ < writebackStep) return;
  static_cast<void>(fs_.startWriteback(fd_, writtenOut_, offset_ - writtenOut_));
  // Moves on whatever the call returned, so a refused range is not asked for again with the next
  // piece.
  writtenOut_ = offset_;
}

}  // namespace tolva::ledger
