/*
 * Builds and parses the marker lines that stand around a masked copy of a file's content, and
 * masks and unmasks the copy's lines. Masker takes content in pieces of any size, lets lineStart()
 * find each line's tag, inserts a mask after it and feeds the masked bytes both to the sink and to
 * CopySums, which keeps one Checksum per tag. Its finish() must come last, since it writes the
 * record that holds those sums. Unmasker takes the masks out again, byte by byte and without the
 * sums. The build and parse functions are pairs: the builders end a line with '\n', and the
 * parsers expect it without.
 */
#include "marks.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "hex_text.h"

namespace tolva::ledger {
namespace {

// White space of the "C" locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where a tag's text ends: no tag holds a colon, a NUL or a line end, and
// it ends at its first space.
bool endsTagText(char c) { return c == ' ' || c == ':' || c == '\n' || c == '\0'; }

std::optional<std::uint64_t> hexField(std::string_view text) {
  std::uint64_t value = 0;
  if (text.size() < 16) return std::nullopt;
  // from_chars() stops without an error at the first character that is no digit, so the end is
  // compared too: "0x" and fourteen digits would otherwise pass as 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + 16, value, 16);
  if (error != std::errc() || end != text.data() + 16) return std::nullopt;
  return value;
}

// Reads the fields of a mark line, each a space and sixteen hexadecimal
// digits, in turn.
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {}

  // A field that does not parse is not consumed, so once one call fails, each later call fails as
  // well; parseRecord() relies on this.
  std::optional<std::uint64_t> next() {
    if (text_.empty() || text_.front() != ' ') return std::nullopt;
    const std::optional<std::uint64_t> value = hexField(text_.substr(1));
    if (value) text_.remove_prefix(17);
    return value;
  }
  [[nodiscard]] std::string_view rest() const { return text_; }

 private:
  std::string_view text_;
};

void appendField(std::string& text, std::uint64_t value) { text.append(" ").append(sixteenDigits(value)); }

}  // namespace

constexpr std::string_view ownedLineEnd = " open";

// When the file does not end a line, the fence brings its own '\n' in front and says so with "
// open", by which ownsLineEndBefore() tells that this line end is not the file's.
std::string fenceAfter(bool fileEndsALine) {
  std::string fence = fileEndsALine ? "" : "\n";
  fence.append(fenceText);
  if (!fileEndsALine) fence.append(ownedLineEnd);
  return fence.append("\n");
}

bool ownsLineEndBefore(std::string_view fence) {
  return fence.size() == fenceText.size() + ownedLineEnd.size() && fence.starts_with(fenceText) &&
         fence.ends_with(ownedLineEnd);
}

// A line that breaks off within the fence's text, at its end or at a NUL, counts as a fence too;
// an empty line, or one that starts with a NUL, does not.
bool isFence(std::string_view line) {
  if (line.starts_with(fenceText)) return true;
  const std::string_view written = line.substr(0, line.find('\0'));
  return !written.empty() && fenceText.starts_with(written);
}

// Judges a line by its first bytes, which may be all that has come so far: unless whole is set, a
// start that could still become a tag is left undecided. For "ab : x", space is 2 and tag is 5,
// the length with " : "; "ab :" is undecided, and "ab:" is decided as having no tag.
LineStart lineStart(std::string_view bytes, bool whole) {
  const std::size_t limit = std::min(bytes.size(), longestTag);
  std::size_t space = 0;
  while (space < limit && !endsTagText(bytes[space])) ++space;
  if (space == limit) return {whole || limit == longestTag};
  // The tag's text does not begin or end with white space, and " : " follows it.
  if (bytes[space] != ' ' || (space > 0 && (isSpace(bytes.front()) || isSpace(bytes[space - 1])))) return {true};
  const std::size_t tag = space + 3;
  const std::size_t held = std::min(bytes.size(), tag);
  // Only the part of " : " that is held is compared, so a mismatch decides at once, without
  // waiting for more bytes.
  if (bytes.substr(space, held - space) != std::string_view(" : ").substr(0, held - space)) return {true};
  if (bytes.size() < tag) return {whole};
  // The tag is complete, but the byte after it belongs to the answer, so the decision waits for it
  // unless the line ends here.
  if (bytes.size() == tag) return {whole, whole ? tag : 0};
  if (bytes[tag] == '\n') return {true, tag};
  return {true, tag, static_cast<unsigned char>(bytes[tag])};
}

void Checksum::mix(std::uint64_t word) {
  // Each step can be undone (the multipliers are odd), so two different words mixed into the same
  // state leave different states.
  hash_ = std::rotl((hash_ ^ word) * 0x9e3779b97f4a7c15ULL, 31) * 0xbf58476d1ce4e5b9ULL;
}

// The result does not depend on how the bytes are split over calls: up to seven bytes wait in
// pending_, lowest first, until later ones complete the word.
void Checksum::update(std::string_view bytes) {
  length_ += bytes.size();
  std::size_t i = 0;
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
    // Words read from memory must equal those put together in pending_, which takes the first byte
    // as the lowest.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    mix(word);
  }
  for (; i < bytes.size(); ++i) {
    pending_ |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * pendingBytes_);
    ++pendingBytes_;
  }
}

void Checksum::update(std::uint64_t word) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  update({bytes, sizeof bytes});
}

// Works on a copy, so that more bytes can follow. The length tells apart inputs that leave the
// same pending word, such as "a" and "a" with a NUL after it.
std::uint64_t Checksum::value() const {
  Checksum last = *this;
  last.mix(pending_);
  last.mix(length_);
  return last.hash_;
}

std::uint64_t Checksum::of(std::string_view bytes) {
  Checksum sum;
  sum.update(bytes);
  return sum.value();
}

std::uint64_t CopySums::groupOf(std::string_view tag) { return Checksum::of(tag); }

void CopySums::startLine(std::string_view tag) {
  // Lines of one tag often follow each other, and this spares them the hash and the lookup. The
  // check for no groups matters because lastTag_ starts out equal to the empty tag of a line of no
  // map.
  if (!groups_.empty() && tag == lastTag_) return;
  lastTag_ = tag;
  const std::uint64_t group = groupOf(tag);
  const auto [found, added] = index_.try_emplace(group, groups_.size());
  if (added) {
    // Each group's sum is its own: no line of one copy passes for another's.
    Checksum sum;
    sum.update(id_);
    sum.update(group);
    groups_.emplace_back(group, sum);
  }
  current_ = found->second;
}

CopySums::Groups CopySums::values() const {
  Groups values;
  for (const auto& [group, sum] : groups_) values.emplace_back(group, sum.value());
  return values;
}

std::string copyStartLine(const CopyStart& start) {
  std::string line(copyStartMark.substr(0, copyStartMark.size() - 1));
  appendField(line, start.id);
  line += ' ';
  // As hexadecimal digits, a header that contains line ends still fits on one line.
  for (const char c : start.header) {
    line += hexDigits[static_cast<unsigned char>(c) >> 4];
    line += hexDigits[static_cast<unsigned char>(c) & 15];
  }
  return line + "\n";
}

std::optional<CopyStart> parseCopyStart(std::string_view line) {
  if (!line.starts_with(copyStartMark)) return std::nullopt;
  Fields fields(line.substr(copyStartMark.size() - 1));
  const std::optional<std::uint64_t> id = fields.next();
  std::string_view hex = fields.rest();
  // What is left is a space and two digits for each header byte, so its length is odd: "ab" gives
  // " 6162", five characters, and an empty header just the space.
  if (!id || !hex.starts_with(' ') || hex.size() % 2 != 1) return std::nullopt;
  hex.remove_prefix(1);
  CopyStart start{*id, std::string(hex.size() / 2, '\0')};
  for (std::size_t i = 0; i < start.header.size(); ++i) {
    unsigned value = 0;
    const char* digits = hex.data() + 2 * i;
    const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
    if (error != std::errc() || end != digits + 2) return std::nullopt;
    start.header[i] = static_cast<char>(value);
  }
  return start;
}

// The record's text, and last the checksum of all of it before.
std::string recordLine(const CopyRecord& record) {
  std::string line(recordMark.substr(0, recordMark.size() - 1));
  appendField(line, record.id);
  appendField(line, record.headerSum);
  appendField(line, record.lastLineOpen ? 1 : 0);
  appendField(line, record.lastGroup);
  appendField(line, record.groups.size());
  for (const auto& [group, sum] : record.groups) {
    appendField(line, group);
    appendField(line, sum);
  }
  Checksum self;
  self.update(line);
  appendField(line, self.value());
  return line + "\n";
}

std::optional<CopyRecord> parseRecord(std::string_view line) {
  if (!line.starts_with(recordMark) || line.size() < 17) return std::nullopt;
  // The seal is the last field, a space and sixteen digits; it covers all before it, the mark
  // included.
  const std::string_view sealed = line.substr(0, line.size() - 17);
  Checksum self;
  self.update(sealed);
  Fields seal(line.substr(sealed.size()));
  if (seal.next() != self.value() || !seal.rest().empty()) return std::nullopt;
  Fields fields(sealed.substr(recordMark.size() - 1));
  const std::optional<std::uint64_t> id = fields.next(), sum = fields.next(), open = fields.next(),
                                     lastGroup = fields.next(), count = fields.next();
  // Testing count covers the four fields before it, as none parses after a failure. A group takes
  // two fields of 17 characters, so three groups need 102; dividing the length, rather than
  // multiplying a count read from the file, cannot overflow.
  if (!count || *open > 1 || *count != (fields.rest().size() / 34) || fields.rest().size() % 34 != 0)
    return std::nullopt;
  CopyRecord record{*id, *sum, *open == 1, *lastGroup, {}};
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint64_t> group = fields.next(), groupSum = fields.next();
    record.groups.emplace_back(*group, *groupSum);
  }
  return record;
}

Masker::Masker(Sink& out, std::string_view header, std::uint64_t id) : out_(out), header_(header), id_(id), sums_(id) {
  start();
}

void Masker::start() {
  written_ = 0;
  emit("\n");
  emit(copyStartLine({id_, header_}));
  linesBegin_ = written_;
  headerLeft_ = header_.size();
  contentSize_ = 0;
  pending_.clear();
  inLine_ = false;
}

void Masker::rewind() {
  out_.rewind();
  // start() leaves the sums alone, so they are renewed here; otherwise the lines written before
  // the rewind would count twice.
  sums_ = CopySums(id_);
  start();
}

void Masker::emit(std::string_view bytes) {
  out_.write(bytes);
  written_ += static_cast<off_t>(bytes.size());
}

// The mask, then the line's first bytes: its tag with a ':' after it, or
// "::" before a line of no map.
void Masker::maskLineStart(const LineStart& start) {
  const std::string_view line = pending_;
  const std::string_view tag = line.substr(0, start.tag);
  // Chooses the group for the whole line: the pieces that write() adds later, up to the line end,
  // go to the same sum.
  sums_.startLine(tag);
  const std::string_view mask = start.tag == 0 ? "::" : ":";
  for (const std::string_view piece : {tag, mask, line.substr(tag.size())}) {
    sums_.add(piece);
    emit(piece);
  }
  // Only now, since line and tag are views into pending_.
  pending_.clear();
}

void Masker::write(std::string_view text) {
  contentSize_ += static_cast<off_t>(text.size());
  // The header's bytes are counted off, not compared or written: the copy's start line already
  // holds them.
  const std::size_t header = std::min(headerLeft_, text.size());
  headerLeft_ -= header;
  text.remove_prefix(header);
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view piece = text.substr(0, length);
    text.remove_prefix(length);
    if (inLine_) {
      sums_.add(piece);
      emit(piece);
    } else {
      pending_.append(piece);
      const LineStart start = lineStart(pending_, false);
      // An undecided piece never holds a '\n', so it was the last of this text; it stays in
      // pending_ for the next write() or finish().
      if (!start.decided) continue;
      maskLineStart(start);
    }
    inLine_ = !piece.ends_with('\n');
  }
}

void Masker::finish() {
  if (!pending_.empty()) {
    maskLineStart(lineStart(pending_, true));
    inLine_ = true;
  }
  const bool open = inLine_;
  const std::uint64_t lastGroup = open ? sums_.currentGroup() : 0;
  // Taken before the '\n' added below, which is not part of the content; the record's open flag
  // tells of it.
  linesEnd_ = written_;
  if (open) {
    sums_.add("\n");
    emit("\n");
  }
  emit(recordLine({id_, Checksum::of(header_), open, lastGroup, sums_.values()}));
}

// Works in place, as kept never passes i, and keeps its state between calls, so a read may end
// anywhere in a line. "ab : :x" becomes "ab : x", and "::foo" becomes "foo".
std::size_t Unmasker::unmask(char* bytes, std::size_t size) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    bool keep = true;
    switch (state_) {
      case State::lineStart:
        keep = c != ':';
        state_ = c == ':' ? State::secondColon : c == ' ' ? State::tagSpace : State::tagText;
        break;
      case State::secondColon:
        keep = false;
        state_ = State::rest;
        break;
      case State::tagText:
        if (c == ' ') state_ = State::tagSpace;
        break;
      case State::tagSpace: state_ = State::tagColon; break;
      case State::tagColon: state_ = State::tagEnd; break;
      case State::tagEnd:
        keep = false;
        state_ = State::rest;
        break;
      case State::rest: break;
    }
    // Comes after the switch so that a kept line end starts a new line from whichever state the
    // line was in.
    if (c == '\n' && keep) state_ = State::lineStart;
    if (keep) bytes[kept++] = c;
  }
  return kept;
}

}  // namespace tolva::ledger
