#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::kwtag {

// The keywords whose identifiers get the suffix, with the number of times
// each was listed: a keyword listed n times appends the suffix n times, and
// the filter asks for that count once per identifier it reads, so the lookup
// is an open-addressing hash table instead of a scan of the list.
class KeywordTable {
 public:
  KeywordTable();

  // Adds one listing of the keyword. Empty and repeated keywords count like
  // any other; an empty one can never match, since identifiers are not empty.
  void add(std::string_view keyword);

  // How many times the word was listed; 0 when it was not.
  [[nodiscard]] int timesListed(std::string_view word) const { return mayBeListed(word) ? lookUp(word) : 0; }

  // Listings added, repeats included.
  [[nodiscard]] int listings() const { return listings_; }
  // The length of the longest keyword: no longer identifier can match one.
  [[nodiscard]] std::size_t longestKeyword() const { return longest_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    int count = 0;  // 0 marks an empty slot
    std::string text;
  };

  // Most identifiers of a source are not keywords. A bit for each
  // combination of first byte, last byte and length that some keyword has
  // turns most of them away before any hashing; the bitmap is small enough
  // to stay in the fastest cache.
  static constexpr int quickBits = 16;
  [[nodiscard]] static std::uint32_t quickIndex(std::string_view word) {
    if (word.empty()) return 0;
    const std::uint32_t key = static_cast<unsigned char>(word.front()) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(word.back())) << 8 |
                              static_cast<std::uint32_t>(word.size() & 0xff) << 16;
    return (key * 0x9e3779b1U) >> (32 - quickBits);
  }
  [[nodiscard]] bool mayBeListed(std::string_view word) const {
    const std::uint32_t index = quickIndex(word);
    return (quick_[index / 64] >> (index % 64) & 1) != 0;
  }

  [[nodiscard]] int lookUp(std::string_view word) const;
  [[nodiscard]] std::size_t slotFor(std::string_view word, std::uint64_t hash) const;
  void grow();

  // A power of two, at least twice the number of distinct keywords, so that
  // a probe always reaches an empty slot.
  std::vector<Slot> slots_;
  std::array<std::uint64_t, (1U << quickBits) / 64> quick_{};
  int listings_ = 0;
  std::size_t distinct_ = 0;
  std::size_t longest_ = 0;
};

// The keywords of a keyword file, one per line. Only the line terminator is
// removed ("\n", or "\r\n" from a file edited elsewhere), so a last line
// without a newline keeps all its characters and a line of any length is one
// keyword; an empty line adds an empty keyword.
[[nodiscard]] KeywordTable keywordsFromLines(std::string_view text);

}  // namespace tolva::kwtag
