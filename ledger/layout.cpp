/*
 * Decides whether a map file's content is a copy near its end or runs from its start, and makes
 * the record that vouches for such a copy. The writing side (copyRecord) and the reading side
 * (findCopy) share formatCopyRecord and sealed, so they agree on every byte. When a test in
 * findCopy fails, layoutOf falls back to the whole file.
 */
#include "layout.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "line_reader.h"

namespace tolva::ledger {
namespace {

void formatCopyRecord(char (&record)[copyRecordSize + 1], std::uint64_t begin, std::uint64_t length,
                      std::uint64_t checksum) {
  std::snprintf(record, sizeof record, "\n:ledger-copy %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", begin, length,
                checksum);
}

// The checksum of a copy covers where the copy lies, so that a record cut
// together from two writes does not pass.
std::uint64_t sealed(Checksum bytes, Extent copy) {
  // The checksum comes by value, so the caller's stream is not changed. Both fields go in as eight
  // bytes, lowest first, on any machine: 258 gives 2, 1 and six zeros.
  const std::uint64_t place[2] = {static_cast<std::uint64_t>(copy.begin), static_cast<std::uint64_t>(copy.size())};
  for (const std::uint64_t field : place) {
    char text[8];
    for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(field >> (8 * i));
    bytes.update({text, sizeof text});
  }
  return bytes.value();
}

std::optional<std::uint64_t> hexField(const char* text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text, text + 16, value, 16);
  // from_chars stops at the first character that is no digit, so a field with fewer than 16 digits
  // is refused here.
  if (error != std::errc() || end != text + 16) return std::nullopt;
  return value;
}

// The copy that the record at the end of the file describes, when there is
// such a record (as this module writes it: the copy lies just before it) and
// the copy is whole.
std::optional<Extent> findCopy(FileSystem& fs, int fd, off_t size) {
  if (size <= copyRecordSize) return std::nullopt;
  char record[copyRecordSize];
  if (!readExactly(fs, fd, record, sizeof record, size - copyRecordSize)) return std::nullopt;
  // BEGIN starts at 1 + 12 + 1 = 14 and CHECKSUM two fields of 17 later, at 48. LENGTH is not
  // parsed; the comparison below checks it.
  const std::optional<std::uint64_t> begin = hexField(record + 14), checksum = hexField(record + 48);
  // Compared unsigned, before the cast to off_t, so that a huge value cannot turn negative. In a
  // file of 1000 bytes the record starts at 935, and a BEGIN of 400 gives a copy of 535 bytes.
  if (!begin || !checksum || *begin == 0 || *begin > static_cast<std::uint64_t>(size - copyRecordSize))
    return std::nullopt;
  const Extent copy{static_cast<off_t>(*begin), size - copyRecordSize};
  char expected[copyRecordSize + 1];
  formatCopyRecord(expected, *begin, static_cast<std::uint64_t>(copy.size()), *checksum);
  // Rebuilding the record checks the marker, the spaces, LENGTH and the lowercase digits in one
  // step.
  if (std::memcmp(record, expected, sizeof record) != 0) return std::nullopt;
  Checksum bytes;
  const std::size_t block = ioBlockSize(copy.size());
  const std::unique_ptr<char[]> buffer(new char[block]);
  for (off_t at = copy.begin; at < copy.end;) {
    const auto n = static_cast<std::size_t>(std::min(static_cast<off_t>(block), copy.end - at));
    if (!readExactly(fs, fd, buffer.get(), n, at)) return std::nullopt;
    bytes.update({buffer.get(), n});
    at += static_cast<off_t>(n);
  }
  if (sealed(bytes, copy) != *checksum) return std::nullopt;
  return copy;
}

}  // namespace

void Checksum::mix(std::uint64_t word) {
  // Multiplication carries bits only upwards; the rotation brings the high ones down before the
  // second one. Changed constants would invalidate records already in files.
  hash_ = std::rotl((hash_ ^ word) * 0x9e3779b97f4a7c15ULL, 31) * 0xbf58476d1ce4e5b9ULL;
}

void Checksum::update(std::string_view bytes) {
  length_ += bytes.size();
  std::size_t i = 0;
  // Completes the word that an earlier call left open. After "abc", the piece "defghij" gives five
  // bytes to that word and leaves "ij" pending, just as "abcdefghij" in one piece would.
  while (pendingBytes_ != 0 && i < bytes.size()) {
    pending_ |= std::uint64_t{static_cast<unsigned char>(bytes[i++])} << (8 * pendingBytes_);
    if (++pendingBytes_ == 8) {
      mix(pending_);
      pending_ = 0;
      pendingBytes_ = 0;
    }
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    // pending_ holds the first byte lowest, so a word loaded whole must match that order.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    mix(word);
  }
  for (; i < bytes.size(); ++i) {
    pending_ |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * pendingBytes_);
    ++pendingBytes_;
  }
}

std::uint64_t Checksum::value() const {
  // Finishing a copy lets the stream go on afterwards. The length tells apart streams whose padded
  // last words are equal, such as "a" and "a" followed by a NUL.
  Checksum last = *this;
  last.mix(pending_);
  last.mix(length_);
  return last.hash_;
}

std::string copyRecord(Extent copy, const Checksum& bytes) {
  char record[copyRecordSize + 1];
  formatCopyRecord(record, static_cast<std::uint64_t>(copy.begin), static_cast<std::uint64_t>(copy.size()),
                   sealed(bytes, copy));
  return record;
}

Layout layoutOf(FileSystem& fs, int fd, off_t size) {
  // The copy is tried first because, while a valid one exists, the file's start may be half
  // rewritten.
  if (const std::optional<Extent> copy = findCopy(fs, fd, size)) return {*copy, true};
  return {{0, size}, false};
}

}  // namespace tolva::ledger
