#include "entry_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "file_system.h"

namespace tolva::ledger {
namespace {

// The most a line holds besides its value: the tag, a space, sixteen
// digits, " : " and the line end; and room to write the start of a short
// tag as a block.
std::size_t lineFrame(const std::string& tag) { return std::max<std::size_t>(tag.size() + 1, 32) + 16 + 3 + 1; }

// Values lie anywhere in memory: fetching a few entries ahead keeps the walk
// from waiting on each one in turn.
constexpr int lookahead = 64;

// The eight hexadecimal digits of 32 bits, the first digit in the first
// byte of memory, a byte of each digit at once.
[[gnu::always_inline]] inline std::uint64_t hexDigits(std::uint32_t half) {
  std::uint64_t x = half;
  x = (x | x << 16) & 0x0000FFFF0000FFFFULL;
  x = (x | x << 8) & 0x00FF00FF00FF00FFULL;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0FULL;  // the last digit in the lowest byte
  const std::uint64_t letters = ((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
  x += 0x3030303030303030ULL + letters * ('a' - '0' - 10);
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

// The key in lowercase hexadecimal without leading zeros (as "%lx" prints
// it), then " : ". Sixteen digits are written, the key shifted so that its
// first digit leads; the line goes on after its last.
[[gnu::always_inline]] inline char* writeKey(char* out, std::uint64_t key) {
  const int digits = (64 - std::countl_zero(key | 1) + 3) / 4;
  key <<= 4 * (16 - digits);
  const std::uint64_t words[2] = {hexDigits(static_cast<std::uint32_t>(key >> 32)),
                                  hexDigits(static_cast<std::uint32_t>(key))};
  std::memcpy(out, words, sizeof words);
  out += digits;
  constexpr char separator[3] = {' ', ':', ' '};
  std::memcpy(out, separator, sizeof separator);
  return out + sizeof separator;
}

}  // namespace

EntryLines::EntryLines(const Ledger& map, const std::string& tag) : map_(map), tag_(tag) {}

EntryLines::Blocks::Blocks(const EntryLines& lines)
    : map_(lines.map_),
      tag_(lines.tag_),
      start_(lines.tag_ + " "),
      size_(std::max<std::size_t>(std::size_t{1} << 18, 2 * lineFrame(lines.tag_))),
      block_(new char[size_]) {
  std::memcpy(startBlock_, start_.data(), std::min(start_.size(), sizeof startBlock_));
}

std::string_view EntryLines::Blocks::next() {
  if (!longValue_.empty()) return std::exchange(longValue_, {});
  char* const first = block_.get();
  char* const end = first + size_;
  char* out = first;
  if (std::exchange(lineEndDue_, false)) *out++ = '\n';
  // Kept in locals while the block fills: a store through a char pointer
  // could change any member, as far as the compiler knows.
  const std::size_t frame = lineFrame(tag_);
  const std::size_t startSize = start_.size();
  const char* const start = start_.data();
  char startBlock[sizeof startBlock_];
  std::memcpy(startBlock, startBlock_, sizeof startBlock);
  int bucket = bucket_, index = index_;
  const auto done = [&] {
    bucket_ = bucket;
    index_ = index;
    return std::string_view(first, static_cast<std::size_t>(out - first));
  };
  for (; bucket < bucketCount; ++bucket, index = 0) {
    const LedgerEntry* entries = map_.buckets[bucket];
    const int count = map_.counts[bucket];
    for (; index < count; ++index) {
      if (static_cast<std::size_t>(end - out) < frame + 1) return done();
      if (index + lookahead < count) __builtin_prefetch(entries[index + lookahead].value);
      // The tag and a space, then the key.
      if (startSize <= sizeof startBlock)
        std::memcpy(out, startBlock, sizeof startBlock);
      else
        std::memcpy(out, start, startSize);
      out = writeKey(out + startSize, entries[index].key);
      const char* value = entries[index].value;
      // Copied a byte at a time: values are short, and each byte is looked
      // at anyway.
      for (char* const last = end - 1; *value != '\0' && out < last; ++value) {
        if (*value == '\n') throwIoError(EINVAL);
        *out++ = *value;
      }
      if (*value != '\0') {
        longValue_ = value;
        if (longValue_.find('\n') != std::string_view::npos) throwIoError(EINVAL);
        lineEndDue_ = true;
        ++index;
        return done();
      }
      *out++ = '\n';
    }
  }
  return done();
}

}  // namespace tolva::ledger
