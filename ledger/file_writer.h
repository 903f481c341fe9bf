#pragma once

// Writes a file from an offset on, gathering small pieces into blocks. What
// it has written goes out to the device while it writes on, so that the
// sync that follows has little left to wait for.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "file_system.h"
#include "sink.h"

namespace tolva::ledger {

class FileWriter final : public Sink {
 public:
  FileWriter(FileSystem& fs, int fd, std::size_t capacity, off_t start = 0);

  // Reserves room for a new file up to size bytes from the first offset,
  // and makes the file that long, so that the file system has its blocks
  // ready for the writing. Only advice: where there is no room, the writing
  // takes it as it goes. flush() cuts the file back to what was written,
  // which gives back the rest on every file system.
  void reserve(off_t size);

  void write(std::string_view text) override;
  // Starts again at the first offset.
  void rewind() override;
  // Writes out what is gathered; after a rewind, the file ends where the
  // writing ended.
  void flush();

  // What was written, the bytes still gathered left out.
  [[nodiscard]] off_t written() const { return offset_ - start_; }

 private:
  void writeGathered();
  void writeOut(std::string_view text);

  FileSystem& fs_;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  off_t start_;
  off_t offset_;
  off_t writtenOut_;  // how far writeback was started
  off_t furthest_;    // the furthest that was written or reserved
};

}  // namespace tolva::ledger
