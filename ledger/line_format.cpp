#include "line_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "hex_text.h"

namespace tolva::ledger {
namespace {

// What each byte is to the parser, by a table (a load parses a million
// lines): a hexadecimal digit's value, another character of a value, white
// space of the "C" locale (whatever locale the calling program set), or the
// NUL byte, which ends the text as it ends a C string.
constexpr std::uint8_t otherClass = 16, spaceClass = 17, endClass = 18;
constexpr std::array<std::uint8_t, 256> charClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  classes.fill(otherClass);
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[static_cast<unsigned char>(c)] = spaceClass;
  for (std::uint8_t i = 0; i < 16; ++i) {
    classes[static_cast<unsigned char>(hexDigits[i])] = i;
    classes[static_cast<unsigned char>("0123456789ABCDEF"[i])] = i;
  }
  classes[0] = endClass;
  return classes;
}();

std::uint8_t classOf(char c) { return charClasses[static_cast<unsigned char>(c)]; }
bool isSpace(char c) { return classOf(c) == spaceClass; }
bool isHexDigit(char c) { return classOf(c) < 16; }
bool isValueChar(char c) { return classOf(c) <= otherClass; }

// The text of a line from the read position: a line that the reader holds
// whole is parsed in place; a longer one through the reader, which then
// holds no more of it than is parsed. Every step stops at a NUL byte, so that
// nothing after one counts.
class HeldText {
 public:
  explicit HeldText(std::string_view line) : rest_(line) {}
  [[nodiscard]] std::string_view peek(std::size_t /*count*/) const { return rest_; }
  void advance(std::size_t count) { rest_.remove_prefix(count); }

 private:
  std::string_view rest_;
};

class StreamedText {
 public:
  explicit StreamedText(LineReader& reader) : reader_(reader) {}
  [[nodiscard]] std::string_view peek(std::size_t count) const { return reader_.peek(count); }
  void advance(std::size_t count) { reader_.advance(count); }

 private:
  LineReader& reader_;
};

// The flags (bit 7 of each byte) of the bytes of x that lie strictly
// between low and high (low < 128, high <= 128), each byte on its own.
constexpr std::uint64_t bytesBetween(std::uint64_t x, std::uint64_t low, std::uint64_t high) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, sevenBits = ones * 127, highBits = ones * 128;
  const std::uint64_t seven = x & sevenBits;
  return (ones * (127 + high) - seven) & ~x & (seven + ones * (127 - low)) & highBits;
}

// Reads the hexadecimal digits among the eight bytes at text, up to the
// first byte that is none, onto the end of key; returns how many there were.
// A key has sixteen digits: eight at a time is what makes a million of them
// quick to read.
[[gnu::always_inline]] inline std::size_t appendEightDigits(const char* text, std::uint64_t& key) {
  if constexpr (std::endian::native != std::endian::little) {
    return 0;  // the byte at a time loop reads them
  } else {
    std::uint64_t x = 0;
    std::memcpy(&x, text, sizeof x);
    // With bit 5 set, 'A' to 'F' are 'a' to 'f', and no other byte is.
    const std::uint64_t digits =
        bytesBetween(x, '0' - 1, '9' + 1) | bytesBetween(x | 0x2020202020202020ULL, 'a' - 1, 'f' + 1);
    const std::uint64_t others = ~digits & 0x8080808080808080ULL;
    const std::size_t count = others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
    if (count == 0) return 0;
    // Each digit's value in its byte ('a' to 'f' and 'A' to 'F' have bit 6
    // set and 1 to 6 in their low half), the first digit in the top byte,
    // then the digits' half bytes packed together.
    std::uint64_t values = (x & 0x0F0F0F0F0F0F0F0FULL) + 9 * ((x >> 6) & 0x0101010101010101ULL);
    values = __builtin_bswap64(values) >> (8 * (8 - count));
    values = (values | values >> 4) & 0x00FF00FF00FF00FFULL;
    values = (values | values >> 8) & 0x0000FFFF0000FFFFULL;
    values = (values | values >> 16) & 0x00000000FFFFFFFFULL;
    key = (key << (4 * count)) | values;
    return count;
  }
}

template <typename Text>
void skipSpace(Text& text) {
  for (;;) {
    const std::string_view rest = text.peek(1);
    std::size_t n = 0;
    while (n < rest.size() && isSpace(rest[n])) ++n;
    text.advance(n);
    if (n < rest.size() || rest.empty()) return;
  }
}

// A key as "%lx" reads it, like strtoull in base 16: white space, an
// optional sign, an optional "0x" before a digit, the digits; a number too
// large for 64 bits reads as the largest key.
template <typename Text>
std::optional<std::uint64_t> readKey(Text& text) {
  skipSpace(text);
  const std::string_view start = text.peek(4);  // sign, "0x" and a digit
  std::size_t i = 0;
  const bool negative = !start.empty() && start[0] == '-';
  if (!start.empty() && (start[0] == '-' || start[0] == '+')) ++i;
  if (start.size() > i + 2 && start[i] == '0' && (start[i + 1] == 'x' || start[i + 1] == 'X') &&
      isHexDigit(start[i + 2]))
    i += 2;
  text.advance(i);
  std::uint64_t key = 0;
  std::size_t significant = 0;  // the digits after the leading zeros
  bool found = false;
  for (;;) {
    const std::string_view digits = text.peek(1);
    const std::size_t size = digits.size();
    std::size_t n = 0;
    if (significant == 0)
      while (n < size && digits[n] == '0') ++n;
    const std::size_t zeros = n;
    for (std::size_t run = 8; run == 8 && size - n >= 8; n += run) run = appendEightDigits(digits.data() + n, key);
    for (std::uint8_t value = 0; n < size && (value = classOf(digits[n])) < 16; ++n) key = key << 4 | value;
    significant += n - zeros;
    text.advance(n);
    found = found || n > 0;
    if (n < size || size == 0) break;
  }
  if (!found) return std::nullopt;
  if (significant > 16) return UINT64_MAX;
  return negative ? 0 - key : key;
}

template <typename Text>
std::optional<ParsedEntry> parse(Text& text) {
  const std::optional<std::uint64_t> key = readKey(text);
  if (!key) return std::nullopt;
  skipSpace(text);
  const std::string_view colon = text.peek(1);
  if (colon.empty() || colon.front() != ':') return std::nullopt;
  text.advance(1);
  skipSpace(text);
  // The value is held whole; the line around it need not be.
  for (std::size_t want = 64;;) {
    const std::string_view rest = text.peek(want);
    std::size_t length = 0;
    while (length < rest.size() && isValueChar(rest[length])) ++length;
    if (length < rest.size() || rest.size() < want) {
      if (length == 0) return std::nullopt;
      return ParsedEntry{*key, rest.substr(0, length)};
    }
    want = rest.size() * 2;
  }
}

// The flags (bit 7 of each byte) of the bytes of x below 0x21, and maybe of
// bytes above the lowest such one: all white space and NUL are among them.
constexpr std::uint64_t bytesBelowBang(std::uint64_t x) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  return (x - ones * 0x21) & ~x & (ones * 0x80);
}

// The key and the " : " after it as a save writes them, at text, which
// holds size bytes (sixteen at least): where the value starts, or null.
const char* keyAsWritten(const char* text, std::size_t size, std::uint64_t& key) {
  std::size_t digits = appendEightDigits(text, key);
  if (digits == 8) digits += appendEightDigits(text + 8, key);
  if (digits == 0 || size < digits + 3 || (digits == 16 && isHexDigit(text[16])) ||
      std::memcmp(text + digits, " : ", 3) != 0)
    return nullptr;
  return text + digits + 3;
}

// The text after the tag as a save writes it: " ", one to sixteen digits,
// " : ", a value of characters that are neither white space nor NUL, and the
// line end. Such a line reads the same as parse() reads it, only faster, and
// nearly every line of a map is one; anything else is for parse().
std::optional<ParsedEntry> parseAsWritten(std::string_view line) {
  if (line.size() < 1 + 8 + 8 || line[0] != ' ') return std::nullopt;  // room for two blocks of digits
  std::uint64_t key = 0;
  const char* const valueStart = keyAsWritten(line.data() + 1, line.size() - 1, key);
  if (valueStart == nullptr) return std::nullopt;
  const std::string_view value(
      valueStart, static_cast<std::size_t>(line.data() + line.size() - valueStart) - (line.ends_with('\n') ? 1 : 0));
  if (value.empty() || !std::all_of(value.begin(), value.end(), isValueChar)) return std::nullopt;
  return ParsedEntry{key, value};
}

// The length of the value at text as a save writes it, up to the line end,
// when held is longer: a value is rarely longer than a word or two, and no
// byte of it is below '!' but where it ends.
std::optional<std::size_t> valueLength(const char* text, const char* held) {
  for (const char* word = text; word < held; word += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, word, sizeof x);
    const std::uint64_t low = bytesBelowBang(x);
    if (low == 0) continue;
    const char* end = word + std::countr_zero(low) / 8;
    if (end >= held || *end != '\n' || end == text) return std::nullopt;
    return static_cast<std::size_t>(end - text);
  }
  return std::nullopt;
}

// Whether text starts with the tag, which is compared a word or two at a
// time when it is no longer than two words; text must hold the tag, and
// eight bytes at least may be read there.
class TagStart {
 public:
  explicit TagStart(std::string_view tag) : tag_(tag) {
    std::memcpy(words_, tag.data(), std::min(tag.size(), sizeof words_));
    if (tag.size() > 8 && tag.size() <= 16) std::memcpy(&words_[1], tag.data() + tag.size() - 8, 8);
    // The word's first bytes in memory: its low ones on this machine, or its
    // high ones.
    if (tag.size() < 8 && std::endian::native == std::endian::little)
      mask_ = (std::uint64_t{1} << (8 * tag.size())) - 1;
    if (tag.size() < 8 && std::endian::native != std::endian::little)
      mask_ = ~std::uint64_t{0} << (8 * (8 - tag.size()));
  }

  [[nodiscard]] bool at(const char* text) const {
    std::uint64_t first = 0, last = 0;
    std::memcpy(&first, text, 8);
    if (tag_.size() <= 8) return ((first ^ words_[0]) & mask_) == 0;
    if (tag_.size() > 16) return std::memcmp(text, tag_.data(), tag_.size()) == 0;
    std::memcpy(&last, text + tag_.size() - 8, 8);
    return first == words_[0] && last == words_[1];
  }

 private:
  std::string_view tag_;
  std::uint64_t words_[2] = {};
  std::uint64_t mask_ = ~std::uint64_t{0};
};

}  // namespace

std::size_t readEntriesAsWritten(std::string_view held, std::string_view tag, ParsedEntry* entries,
                                 std::size_t& count) {
  const std::size_t limit = std::exchange(count, 0);
  if constexpr (std::endian::native != std::endian::little) return 0;  // the byte at a time parser reads them
  const char* const first = held.data();
  const char* const end = first + held.size();
  const TagStart tagStart(tag);
  const char* line = first;
  std::size_t read = 0;
  for (; read < limit; ++read) {
    // The tag, a space and two blocks of digits, at least.
    if (static_cast<std::size_t>(end - line) < tag.size() + 17 || !tagStart.at(line) || line[tag.size()] != ' ') break;
    const char* text = line + tag.size() + 1;
    std::uint64_t key = 0;
    const char* const value = keyAsWritten(text, static_cast<std::size_t>(end - text), key);
    if (value == nullptr) break;
    const std::optional<std::size_t> length = value < end ? valueLength(value, end) : std::nullopt;
    if (!length) break;
    entries[read] = {key, {value, *length}};
    line = value + *length + 1;
  }
  count = read;
  return static_cast<std::size_t>(line - first);
}

namespace {

// Lines passed over as passLines() passes them, one at a time.
class LinePasser {
 public:
  LinePasser(std::string_view tag, bool ofTheTag) : tag_(tag), tagStart_(tag), ofTheTag_(ofTheTag) {}

  // The start of the line after the one at line, which ends before end; null
  // when the line is not to be passed.
  [[nodiscard]] const char* next(const char* line, const char* end) const {
    if (line == end || *line == ':') return nullptr;
    // A tag holds no line end: a line that starts with one is no shorter.
    const bool tagged = static_cast<std::size_t>(end - line) >= tag_.size() && tagStart_.at(line);
    if (tagged != ofTheTag_) return nullptr;
    const char* text = line + (tagged ? tag_.size() : 0);
    const void* newline = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    return newline == nullptr ? nullptr : static_cast<const char*>(newline) + 1;
  }

 private:
  std::string_view tag_;
  TagStart tagStart_;
  bool ofTheTag_;
};

// Below this, held text is passed in one run.
constexpr std::size_t twoRunsFrom = 4096;

}  // namespace

// Each line's end is found only once the one before it is: a run of short
// lines waits on each search in turn. The text is passed in two runs side by
// side, from its start and from a line in its middle, whose searches do not
// wait on each other; the second one counts when the first reaches it.
std::size_t passLines(std::string_view held, std::string_view tag, bool ofTheTag) {
  const char* const first = held.data();
  const char* const end = first + held.size();
  const LinePasser passer(tag, ofTheTag);
  const char* middle = end;
  if (held.size() >= twoRunsFrom) {
    const void* newline = std::memchr(first + held.size() / 2, '\n', held.size() - held.size() / 2);
    if (newline != nullptr) middle = static_cast<const char*>(newline) + 1;
  }
  const char* line = first;     // the first run's, up to the middle
  const char* second = middle;  // the second run's, from there
  bool secondGoes = middle != end;
  while (line != middle) {
    const char* after = passer.next(line, middle);
    if (after == nullptr) return static_cast<std::size_t>(line - first);
    line = after;
    if (const char* secondAfter = secondGoes ? passer.next(second, end) : nullptr; secondAfter != nullptr)
      second = secondAfter;
    else
      secondGoes = false;
  }
  for (const char* after = secondGoes ? passer.next(second, end) : nullptr; after != nullptr;
       after = passer.next(second, end))
    second = after;
  return static_cast<std::size_t>(second - first);
}

std::optional<std::string> lineTag(std::string_view prefix) {
  while (!prefix.empty() && isSpace(prefix.front())) prefix.remove_prefix(1);
  while (!prefix.empty() && isSpace(prefix.back())) prefix.remove_suffix(1);
  if (prefix.find('\n') != std::string_view::npos) return std::nullopt;
  std::string tag(prefix);
  for (char& c : tag) {
    if (c == ':') c = ';';
    if (c == ' ') c = '_';
  }
  return tag + " : ";
}

std::optional<ParsedEntry> parseEntry(std::string_view rest) {
  if (const std::optional<ParsedEntry> entry = parseAsWritten(rest)) return entry;
  HeldText text(rest);
  return parse(text);
}

std::optional<ParsedEntry> parseEntry(LineReader& reader) {
  if (const std::optional<std::string_view> line = reader.heldRest()) return parseEntry(*line);
  StreamedText text(reader);
  return parse(text);
}

}  // namespace tolva::ledger
