// The order of a rewrite in place is what lets a crash at any point lose
// nothing, be it a kill (every write made so far stays, the last one perhaps
// in part) or a power loss (only what was synced is sure to be on disk, and
// of what was written since, any of its pages may be):
//
//  1. Fence, synced, then room: a fence line at the file's end (marks.h),
//     then the room for what follows reserved where the file system can, or
//     else written out. Without room, the save fails and leaves the file as
//     it was. From here on, readers take only the lines before the first
//     fence (and what programs of earlier releases append after it) for
//     content.
//  2. Copy, synced: the whole new content, masked, past the file's end and
//     past where the new content will end, sealed by its record. Once the
//     record is on disk (its checksums tell a whole copy from a torn one),
//     readers read the copy: the new content.
//  3. Front, synced: the new content unmasked from the copy to the file's
//     start, where nobody reads now.
//  4. Truncation, synced: the file ends with the new content; the fence, the
//     copy and its record are gone.
//
// Until step 2 is synced, a reader reads the old content; from then on, the
// new content, from the copy until step 4 and from the start after it. The
// old content is read in full before anything is written over it, and a
// crash after step 2 leaves the copy in use, which the next save reads as
// the content.

#include "rewrite_in_place.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "file_writer.h"
#include "layout.h"
#include "marks.h"
#include "sink.h"

namespace tolva::ledger {
namespace {

// The copy goes on a page of its own, so that writing the front writes
// nothing of it.
constexpr off_t pageSize = 4096;

off_t copyStart(off_t past, off_t newSize) { return (std::max(past, newSize) + pageSize - 1) / pageSize * pageSize; }

void sync(FileSystem& fs, int file) {
  if (fs.sync(file) != 0) throwIoError();
}

// Whether the file's bytes end a line (or there are none): the fence then
// needs no line end before it.
bool endsALine(FileSystem& fs, int file, off_t size) {
  char last = '\n';
  if (size > 0 && !readExactly(fs, file, &last, 1, size - 1)) throwIoError(EAGAIN);  // cut short behind the lock
  return last == '\n';
}

// Writes zeros from begin to end: the room that a file system without a way
// to reserve it gets no other way. They lie after the fence.
void writeZeros(FileSystem& fs, int file, off_t begin, off_t end) {
  const std::size_t block = ioBlockSize(end - begin);
  const std::unique_ptr<char[]> zeros(new char[block]());
  for (off_t at = begin; at < end;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block), end - at));
    writeExactly(fs, file, {zeros.get(), n}, at);
    at += static_cast<off_t>(n);
  }
}

// Reserves the room up to end, or else writes out the room up to the copy
// (which the copy's own writing then takes).
void reserveRoom(FileSystem& fs, int file, off_t fenceEnd, Extent copy) {
  if (fs.allocate(file, copy.end) == 0) return;
  if (errno != EOPNOTSUPP) throwIoError();
  writeZeros(fs, file, fenceEnd, copy.begin);
}

// Step 3: the header, then the copy's lines unmasked, from the file's start.
void unmaskToStart(FileSystem& fs, int file, std::string_view header, Extent lines, off_t newSize) {
  writeExactly(fs, file, header, 0);
  auto out = static_cast<off_t>(header.size());
  const std::size_t block = ioBlockSize(lines.size());
  const std::unique_ptr<char[]> buffer(new char[block]);
  Unmasker unmasker;
  for (off_t at = lines.begin; at < lines.end;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block), lines.end - at));
    if (!readExactly(fs, file, buffer.get(), n, at)) throwIoError(EAGAIN);  // cut short behind the lock
    const std::size_t kept = unmasker.unmask(buffer.get(), n);
    writeExactly(fs, file, {buffer.get(), kept}, out);
    out += static_cast<off_t>(kept);
    at += static_cast<off_t>(n);
  }
  if (out != newSize) throwIoError(EAGAIN);
}

}  // namespace

void rewriteInPlace(FileSystem& fs, int file, off_t size, const NewContent& content) {
  const std::uint64_t id = randomWord(fs);
  Counter counter;
  Masker counted(counter, content.header, id);
  content.write(counted);
  counted.finish();
  const off_t newSize = counted.contentSize();
  const std::string fence = fenceAfter(endsALine(fs, file, size));
  const off_t fenceEnd = size + static_cast<off_t>(fence.size());
  const off_t begin = copyStart(fenceEnd, newSize);
  const Extent copy{begin, begin + counted.size()};
  try {
    // The fence is on disk before the room: zeros that a power loss kept
    // without the fence would read as a line of the content.
    writeExactly(fs, file, fence, size);
    sync(fs, file);
    reserveRoom(fs, file, fenceEnd, copy);
    FileWriter out(fs, file, ioBlockSize(copy.size()), copy.begin);
    Masker masked(out, content.header, id);
    content.write(masked);
    masked.finish();
    out.flush();
    // Only a process that does not take the lock could have changed the
    // old content between the two writings.
    if (out.written() != copy.size() || masked.contentSize() != newSize) throwIoError(EAGAIN);
    sync(fs, file);
  } catch (...) {  // a failed system call, or memory that ran out
    const int saved = errno;
    if (fs.truncate(file, size) == 0) static_cast<void>(fs.sync(file));
    errno = saved;
    throw;
  }
  unmaskToStart(fs, file, content.header, {copy.begin + counted.linesBegin(), copy.begin + counted.linesEnd()},
                newSize);
  sync(fs, file);
  if (fs.truncate(file, newSize) != 0) throwIoError();
  sync(fs, file);
}

}  // namespace tolva::ledger
