#pragma once

// In-process runs of the filter, and a check of its output written
// independently of it: shared by the tests and the fuzz target.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "keyword_table.h"
#include "kwtag_filter.h"

namespace tolva::kwtag::check {

// A source that shows each rule of the filter once: keywords sin and cos,
// suffix _k.
inline constexpr const char* sampleKeywords = "sin\ncos\n";
inline constexpr const char* sampleInput =
    "#include \"sin.h\"\n"
    "double sin(double x); /* sin */\n"
    "const char *s = \"sin\", c = 's';\n"
    "r = sin(x)+cos (y); // cos\n"
    "x = y\n"
    "#define sin 1\n"
    "z/*cos*/\n";
inline constexpr const char* sampleOutput =
    "#include \"sin.h\"\n"
    "double sin_k(double x); /* sin */\n"
    "const char *s = \"sin\", c = 's';\n"
    "r = sin_k(x)+cos_k (y); // cos\n"
    "x = y\n"
    "#define sin_k 1\n"
    "z/*cos_k*/\n";

// Hands the text to the filter in pieces of at most `piece` bytes, so that
// any construct can be made to straddle two reads.
class TextInput final : public Input {
 public:
  TextInput(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, text_.size()});
    text_.copy(buffer, n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::size_t piece_;
};

class TextSink final : public Sink {
 public:
  bool write(std::string_view text) override {
    written.append(text);
    return true;
  }
  std::string written;
};

inline std::string filterText(std::string_view text, const KeywordTable& keywords, std::string_view suffix,
                              std::size_t piece = std::numeric_limits<std::size_t>::max()) {
  TextInput in(text, piece);
  TextSink out;
  suffixKeywords(in, out, keywords, suffix);
  return out.written;
}

using Listings = std::map<std::string, int, std::less<>>;

// How many times each line of a keyword file lists its keyword, counted
// here without the table: a line ends at "\n" or "\r\n", and a last line
// without either is taken whole.
inline Listings listingsOf(std::string_view keywordFile) {
  Listings listings;
  while (!keywordFile.empty()) {
    const std::size_t end = keywordFile.find('\n');
    std::string_view line = keywordFile.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    ++listings[std::string(line)];
    keywordFile.remove_prefix(end == std::string_view::npos ? keywordFile.size() : end + 1);
  }
  return listings;
}

inline bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Empty when the output is the input with, directly after some of the whole
// identifiers that are keywords and are followed by another byte, the
// suffix once for each listing of the keyword; otherwise where that fails.
// Whether a given identifier got its suffix is left open (a literal or a
// comment may hold it), so the check follows every way of reading the
// output as such an input.
inline std::string insertionOnlyViolation(std::string_view input, std::string_view output, const Listings& listings,
                                          std::string_view suffix) {
  std::set<std::size_t> offsets{0};  // where in the output the input so far may have ended
  std::size_t from = 0;              // input consumed so far
  auto matchInput = [&](std::size_t to) {
    const std::string_view piece = input.substr(from, to - from);
    std::set<std::size_t> next;
    for (std::size_t at : offsets)
      if (output.substr(at, piece.size()) == piece) next.insert(at + piece.size());
    offsets = std::move(next);
    from = to;
  };
  for (std::size_t end = 0; end < input.size(); ++end) {
    if (!isWordByte(input[end]) || (end + 1 < input.size() && isWordByte(input[end + 1]))) continue;
    std::size_t start = end;
    while (start > 0 && isWordByte(input[start - 1])) --start;
    const auto listed = listings.find(input.substr(start, end + 1 - start));
    if (listed == listings.end() || end + 1 == input.size()) continue;
    matchInput(end + 1);
    std::string suffixes;
    for (int i = 0; i < listed->second; ++i) suffixes += suffix;
    std::set<std::size_t> next = offsets;
    for (std::size_t at : offsets)
      if (output.substr(at, suffixes.size()) == suffixes) next.insert(at + suffixes.size());
    offsets = std::move(next);
    if (offsets.empty()) break;
  }
  if (!offsets.empty()) matchInput(input.size());
  if (offsets.contains(output.size())) return "";
  return "the output is not the input with suffixes after keywords; it departs by input offset " + std::to_string(from);
}

}  // namespace tolva::kwtag::check
