#include "entry_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "file_system.h"
#include "hex_text.h"

namespace tolva::ledger {
namespace {

// The most a line holds besides its value: the tag, a space, sixteen
// digits, " : " and the line end; and room to write the start of a short
// tag as a block.
std::size_t lineFrame(const std::string& tag) { return std::max<std::size_t>(tag.size() + 1, 32) + 16 + 3 + 1; }

// Values lie anywhere in memory: fetching a few entries ahead keeps the walk
// from waiting on each one in turn.
constexpr int lookahead = 64;

// The values of a batch of entries, each copied into a slot of its own
// before their lines are written. Reading a value, the walk cannot tell
// where its line ends until the value's last byte came from memory; gathered
// first, the values come in together, and the lines are written from slots
// of one size, whatever each value's length.
class ShortValues {
 public:
  static constexpr int batch = 32;
  static constexpr std::size_t slot = 16;  // a short value and its end

  // Copies the values of the first entries, up to wanted of them (a batch
  // at most), while each is shorter than a slot; returns how many. The
  // entries number count from the first. A value that holds a line end would
  // add lines to other maps: it fails the save (EINVAL).
  int gather(const LedgerEntry* entries, int wanted, int count) {
    for (int i = 0; i < wanted; ++i) {
      if (i + lookahead < count) __builtin_prefetch(entries[i + lookahead].value);
      const char* value = entries[i].value;
      std::size_t length = 0;
      // Copied a byte at a time: values are short, and each byte is looked
      // at anyway.
      for (; length < slot && value[length] != '\0'; ++length) {
        if (value[length] == '\n') throwIoError(EINVAL);
        slots_[i][length] = value[length];
      }
      if (length == slot) return i;
      lengths_[i] = static_cast<std::uint8_t>(length);
    }
    return wanted;
  }

  // Writes the value of the slot, and a slot's worth of bytes in all, at
  // out; returns the value's end.
  char* writeTo(char* out, int i) const {
    std::memcpy(out, slots_[i], slot);
    return out + lengths_[i];
  }

 private:
  char slots_[batch][slot];
  std::uint8_t lengths_[batch];
};

// The two hexadecimal digits of each byte value, in lowercase.
constexpr std::array<std::array<char, 2>, 256> digitPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t byte = 0; byte < pairs.size(); ++byte) pairs[byte] = {hexDigits[byte >> 4], hexDigits[byte & 15]};
  return pairs;
}();

// The key in lowercase hexadecimal without leading zeros (as "%lx" prints
// it), then " : ". Sixteen digits are written, two a byte, the key shifted
// so that its first digit leads; the line goes on after its last.
[[gnu::always_inline]] inline char* writeKey(char* out, std::uint64_t key) {
  const int digits = (64 - std::countl_zero(key | 1) + 3) / 4;
  key <<= 4 * (16 - digits);
  for (std::size_t byte = 0; byte < 8; ++byte)
    std::memcpy(out + 2 * byte, digitPairs[(key >> (56 - 8 * byte)) & 0xff].data(), 2);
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
  // The tag and a space, then the key.
  const auto writeLineStart = [&](std::uint64_t key) {
    if (startSize <= sizeof startBlock)
      std::memcpy(out, startBlock, sizeof startBlock);
    else
      std::memcpy(out, start, startSize);
    out = writeKey(out + startSize, key);
  };
  ShortValues values;
  for (; bucket < bucketCount; ++bucket, index = 0) {
    const LedgerEntry* entries = map_.buckets[bucket];
    const int count = map_.counts[bucket];
    while (index < count) {
      // As many short lines as the block has room for, a batch at most.
      const std::size_t fit = static_cast<std::size_t>(end - out) / (frame + ShortValues::slot);
      const int wanted = static_cast<int>(std::min<std::size_t>({fit, ShortValues::batch, std::size_t(count - index)}));
      const int gathered = values.gather(entries + index, wanted, count - index);
      for (int i = 0; i < gathered; ++i) {
        writeLineStart(entries[index + i].key);
        out = values.writeTo(out, i);
        *out++ = '\n';
      }
      index += gathered;
      if (gathered > 0 && gathered == wanted) continue;
      if (static_cast<std::size_t>(end - out) < frame + 1) return done();
      // A long value, or a short one where the block has no room for a
      // slot: copied as far as the block goes.
      writeLineStart(entries[index].key);
      const char* value = entries[index].value;
      for (char* const last = end - 1; *value != '\0' && out < last; ++value) {
        if (*value == '\n') throwIoError(EINVAL);
        *out++ = *value;
      }
      ++index;
      if (*value != '\0') {
        longValue_ = value;
        if (longValue_.find('\n') != std::string_view::npos) throwIoError(EINVAL);
        lineEndDue_ = true;
        return done();
      }
      *out++ = '\n';
    }
  }
  return done();
}

}  // namespace tolva::ledger
