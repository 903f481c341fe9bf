#pragma once

// The lines that are the module's own: what a rewrite in place
// (rewrite_in_place.cpp) writes beside the content before it overwrites
// anything, and what a crash can leave behind it (layout.h reads them).
//
//   - The fence, ":ledger-fence 5b2e9d07c14f6a83", on a line of its own
//     after the old content.
//   - The copy of the new content: a line ":ledger-copy ID HEADER" (a random
//     ID, the header in hexadecimal), the content's lines masked, and the
//     record ":ledger-end ID ..." whose checksums seal them.
//
// A masked line is the content's line with a ':' after its map's tag
// ("p :  1 : a" is "p : : 1 : a"), or with "::" before it when it begins
// with no map's tag. By the rules of this release and of the releases
// before it, no masked line is an entry, and each one still begins with its
// map's tag: a save by a program of an earlier release, which drops its
// map's lines wherever they lie and keeps every other line, drops that map's
// lines from the copy as a whole and appends the map's new lines after
// everything. The record sums up the copy's lines map by map, so that the
// copy checks out without the lines of such a map and tells which maps they
// were.
//
// Every line that begins with ':' is the module's own: never content.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sink.h"

namespace tolva::ledger {

inline constexpr std::string_view fenceText = ":ledger-fence 5b2e9d07c14f6a83";

// The fence as written at the end of a file: on a line of its own. After a
// last line without a line end, it brings its own, and says so; a reader
// then leaves that line end out of the content.
std::string fenceAfter(bool fileEndsALine);

// Whether a line (without its line end) is a fence, whole or cut short by a
// crash (zeros may follow what was written of it).
bool isFence(std::string_view line);
// Whether it is the whole fence that brought the line end before it.
bool ownsLineEndBefore(std::string_view fence);

// The longest tag that a line is read for: a prefix's longest.
inline constexpr std::size_t longestTag = 1048565;

// What the first bytes of a line tell of it.
struct LineStart {
  bool decided = false;  // false: more of the line is needed
  std::size_t tag = 0;   // the length of the map's tag it begins with; 0 for none
  int next = -1;         // the byte after the tag; -1 where the line ends there
};

// The start of the line that begins the bytes: whole is true when they hold
// all of it (a line end among them ends it too).
LineStart lineStart(std::string_view bytes, bool whole);

// Whether the line begins as a save writes a map's entries: a tag and a
// space. Lines after a fence or a copy are content only in this form, which
// a program of an earlier release writes there (a crash cannot leave it).
inline bool beginsAnEntry(const LineStart& start) { return start.tag != 0 && start.next == ' '; }
inline bool isMasked(const LineStart& start) { return start.tag != 0 && start.next == ':'; }

// A checksum of a byte stream that does not depend on how the stream is cut
// into pieces, nor on the byte order of the machine.
class Checksum {
 public:
  void update(std::string_view bytes);
  void update(std::uint64_t word);  // its eight bytes, the lowest first
  [[nodiscard]] std::uint64_t value() const;
  // The sum of the bytes alone.
  static std::uint64_t of(std::string_view bytes);

 private:
  void mix(std::uint64_t word);

  std::uint64_t hash_ = 0x6a09e667f3bcc908ULL;
  std::uint64_t pending_ = 0;  // the bytes of an unfinished word, the first lowest
  unsigned pendingBytes_ = 0;
  std::uint64_t length_ = 0;
};

// The lines of a copy, summed up map by map: a group of lines for each tag,
// and one for the lines of no map.
class CopySums {
 public:
  using Groups = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // the group, its checksum

  explicit CopySums(std::uint64_t id) : id_(id) {}

  // The group of the lines of a tag (empty: of no map).
  static std::uint64_t groupOf(std::string_view tag);

  // Starts a line of the tag's group; add() sums up its bytes.
  void startLine(std::string_view tag);
  void add(std::string_view bytes) { groups_[current_].second.update(bytes); }
  [[nodiscard]] std::uint64_t currentGroup() const { return groups_[current_].first; }

  // In the order in which they first came.
  [[nodiscard]] Groups values() const;

 private:
  std::uint64_t id_;
  std::vector<std::pair<std::uint64_t, Checksum>> groups_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::string lastTag_;
  std::size_t current_ = 0;
};

// The line that starts a copy: its ID and the new content's header.
struct CopyStart {
  std::uint64_t id;
  std::string header;
};
std::string copyStartLine(const CopyStart& start);
std::optional<CopyStart> parseCopyStart(std::string_view line);  // without its line end

// The record that ends a copy.
struct CopyRecord {
  std::uint64_t id;
  std::uint64_t headerSum;  // Checksum of the header
  bool lastLineOpen;        // the content's last line has no line end: the copy added one
  std::uint64_t lastGroup;  // the group of that line
  CopySums::Groups groups;
};
std::string recordLine(const CopyRecord& record);
std::optional<CopyRecord> parseRecord(std::string_view line);  // without its line end

inline constexpr std::string_view copyStartMark = ":ledger-copy ";
inline constexpr std::string_view recordMark = ":ledger-end ";

// Writes a copy of the content that it is given (the header first, as a
// save writes a map file) into out: a line end that parts it from what lies
// before, its start line, the masked lines, and, at finish(), the record.
class Masker final : public Sink {
 public:
  Masker(Sink& out, std::string_view header, std::uint64_t id);

  void write(std::string_view text) override;
  void rewind() override;
  void finish();

  // The content's size as given, the header's bytes among them.
  [[nodiscard]] off_t contentSize() const { return contentSize_; }
  // Where, from the copy's start, its masked lines begin and end (the line
  // end added to an open last line left out), and the copy's end.
  [[nodiscard]] off_t linesBegin() const { return linesBegin_; }
  [[nodiscard]] off_t linesEnd() const { return linesEnd_; }
  [[nodiscard]] off_t size() const { return written_; }

 private:
  void start();
  void emit(std::string_view bytes);
  void maskLineStart(const LineStart& start);

  Sink& out_;
  std::string header_;
  std::uint64_t id_;
  CopySums sums_;
  std::size_t headerLeft_ = 0;
  std::string pending_;  // the first bytes of a line, until they tell its tag
  bool inLine_ = false;  // past a line's masked start, before its end
  off_t contentSize_ = 0;
  off_t linesBegin_ = 0;
  off_t linesEnd_ = 0;
  off_t written_ = 0;
};

// Takes the mask out of a copy's lines, as they stream past.
class Unmasker {
 public:
  // Unmasks the next bytes in place; returns how many are left of them.
  std::size_t unmask(char* bytes, std::size_t size);

 private:
  enum class State { lineStart, secondColon, tagText, tagSpace, tagColon, tagEnd, rest };
  State state_ = State::lineStart;
};

}  // namespace tolva::ledger
