#pragma once

// Where a map file's content lies. A file holds it plainly: the header, then
// lines. A rewrite in place that was cut short leaves its own lines behind
// (marks.h), and a save by a program of an earlier release may have written
// after them since; what a reader takes for the content is then:
//
//   1. the last copy in the file whose record checks out: its header and its
//      lines unmasked, without the maps whose lines such a save dropped from
//      it, and after it the lines past the record that begin with a tag and
//      a space (what such a save appends);
//   2. else, the lines before the first fence, and after them the lines past
//      the fence of that same form;
//   3. else, every line of the file.
//
// Lines that begin with ':' are never content.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace tolva::ledger {

// A range of bytes in a file.
struct Extent {
  off_t begin;
  off_t end;

  [[nodiscard]] off_t size() const { return end - begin; }
  bool operator==(const Extent&) const = default;
};

// How the lines of a part of the file are read.
enum class Reading {
  plain,     // every line but those that begin with ':'
  unmasked,  // a copy's lines, with their mask taken out
  entries,   // only the lines that begin with a tag and a space
  raw,       // every line as it is
};

struct Segment {
  Extent extent;
  Reading reading;
  bool operator==(const Segment&) const = default;
};

struct Layout {
  std::optional<std::string> header;  // a copy's header, read before its lines; none: the file's first bytes
  std::vector<Segment> segments;

  // A plain file of the given size, its lines read as they stand.
  static Layout whole(off_t size) { return {std::nullopt, {{{0, size}, Reading::plain}}}; }
  bool operator==(const Layout&) const = default;
};

// The layout of a file of the given size, judged by its lines from the
// offset on (a line's start: the first line that begins with ':', or the
// file's start).
Layout findLayout(FileSystem& fs, int fd, off_t size, off_t from);

}  // namespace tolva::ledger
