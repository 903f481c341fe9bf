/*
 * Counts keyword listings in a hash table with linear probing. keywordsFromLines() passes each
 * line to add(), which sets the keyword's bit in the quick bitmap and raises the count in its
 * slot. add() and lookUp() both go through slotFor(), so a word is looked for along the path on
 * which it was stored.
 */
#include "keyword_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolva::kwtag {
namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 32;
  x *= 0xd6e8feb86659fd93ULL;
  x ^= x >> 32;
  return x;
}

// Identifiers are short, so the hash takes them eight bytes at a time.
std::uint64_t hashOf(std::string_view word) {
  // Seeding with the length keeps "a" and "a\0" apart, whose zero-padded chunks are equal.
  std::uint64_t hash = word.size() * 0x9e3779b97f4a7c15ULL;
  const char* p = word.data();
  std::size_t left = word.size();
  for (; left >= 8; left -= 8, p += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    hash = mix(hash ^ chunk);
  }
  if (left > 0) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, left);
    hash = mix(hash ^ chunk);
  }
  return hash;
}

}  // namespace

KeywordTable::KeywordTable() : slots_(1) {}

// Returns the slot that holds the word, or else the empty one where it belongs; without an empty
// slot the probe for an absent word would never end.
std::size_t KeywordTable::slotFor(std::string_view word, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].count != 0 && (slots_[at].hash != hash || slots_[at].text != word)) at = (at + 1) & mask;
  return at;
}

void KeywordTable::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
  for (Slot& slot : old) {
    if (slot.count != 0) slots_[slotFor(slot.text, slot.hash)] = std::move(slot);
  }
}

void KeywordTable::add(std::string_view keyword) {
  ++listings_;
  longest_ = std::max(longest_, keyword.size());
  const std::uint32_t index = quickIndex(keyword);
  quick_[index / 64] |= std::uint64_t{1} << (index % 64);
  const std::uint64_t hash = hashOf(keyword);
  Slot* slot = &slots_[slotFor(keyword, hash)];
  if (slot->count == 0) {
    // Only a new keyword can grow the table: the first takes it from 1 slot to 2, the second to 4,
    // the third to 8.
    if (2 * (distinct_ + 1) > slots_.size()) {
      grow();
      // grow() replaced the slots, so the old pointer dangles and the position has changed.
      slot = &slots_[slotFor(keyword, hash)];
    }
    ++distinct_;
    slot->hash = hash;
    slot->text = keyword;
  }
  ++slot->count;
}

int KeywordTable::lookUp(std::string_view word) const { return slots_[slotFor(word, hashOf(word))].count; }

KeywordTable keywordsFromLines(std::string_view text) {
  KeywordTable keywords;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    // Text that ends in a newline never gets here: "a\n" adds one keyword, with no empty one after
    // it.
    if (newline == std::string_view::npos) {
      keywords.add(text);
      break;
    }
    std::string_view line = text.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    keywords.add(line);
    text.remove_prefix(newline + 1);
  }
  return keywords;
}

}  // namespace tolva::kwtag
