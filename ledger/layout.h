#pragma once

// Where a map file's content lies. A file holds its content from its start,
// unless a rewrite in place was cut short; such a rewrite leaves two marks,
// lines that begin with ':' (so that no map's tag begins them, and readers
// that do not know them take them for other maps' lines):
//
//   - the fence, "\n:ledger-fence ...\n", after the content: a reader stops
//     there, because what follows it is being written. The line end before
//     its ':' is the fence's own, not the content's.
//   - the copy record, "\n:ledger-copy BEGIN LENGTH CHECKSUM\n", at the very
//     end of the file: the file's content is the complete copy of it that
//     lies at BEGIN, and its start is being rewritten. Only a record whose
//     checksum matches the copy counts.
//
// A save that finishes leaves neither (see replace.cpp for the order).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "file_system.h"

namespace tolva::ledger {

// A range of bytes in a file.
struct Extent {
  off_t begin;
  off_t end;

  [[nodiscard]] off_t size() const { return end - begin; }
};

// The fence as written after the content, and the line a reader meets.
inline constexpr std::string_view fenceRecord = "\n:ledger-fence 5b2e9d07c14f6a83\n";
inline constexpr std::string_view fenceLine = fenceRecord.substr(1);

// A checksum of a byte stream that does not depend on how the stream is cut
// into pieces, nor on the byte order of the machine.
class Checksum {
 public:
  void update(std::string_view bytes);
  [[nodiscard]] std::uint64_t value() const;

 private:
  void mix(std::uint64_t word);

  std::uint64_t hash_ = 0x6a09e667f3bcc908ULL;
  std::uint64_t pending_ = 0;  // the bytes of an unfinished word, the first lowest
  unsigned pendingBytes_ = 0;
  std::uint64_t length_ = 0;
};

// The copy record for a copy of the given bytes at copy.begin.
std::string copyRecord(Extent copy, const Checksum& bytes);
constexpr off_t copyRecordSize = 1 + 12 + 3 * 17 + 1;

struct Layout {
  Extent content;
  bool copied;  // the content is the copy that a copy record describes
};

// Where the content of a file of the given size lies: in the copy that a
// valid copy record at its end describes, or else from the file's start (up
// to a fence, which its reader finds).
Layout layoutOf(FileSystem& fs, int fd, off_t size);

}  // namespace tolva::ledger
