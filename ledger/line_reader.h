#pragma once

// A reader that hands out a map file's content in bounded memory: the header
// bytes, then lines, of which a line is held only as far as its reader asks.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "file_system.h"
#include "layout.h"
#include "marks.h"

namespace tolva::ledger {

class LineReader {
 public:
  // Reads the content of a map file of the given size. The reader takes the
  // file for plain (layout.h) until the first line that begins with ':', or
  // a header that does not match, makes it look for the file's layout; when
  // the content lies elsewhere than it was read from, the reader ends it
  // there, and startOver() tells the caller to read it again.
  LineReader(FileSystem& fs, int fd, off_t size);
  // Reads what the layout gives, and looks for no other.
  LineReader(FileSystem& fs, int fd, Layout layout);

  // Consumes the next text.size() bytes; true when they equal the text.
  bool consume(std::string_view text);

  // Starts the next line; false at the end of the content. The previous line
  // must have been skipped or copied.
  bool nextLine();

  // Whether the content turned out to lie elsewhere than where the reader
  // has read it from (true once): the caller drops what it made of what it
  // read, and reads the content from its start again.
  bool startOver();

  // Where in the file the read position lies (raw and plain reading).
  [[nodiscard]] off_t position() const { return offset_ - static_cast<off_t>(end_ - begin_); }

  // The current line from the read position: at least count bytes of it, or
  // the whole rest when that is shorter (with its '\n', if it has one). Valid
  // until the next call.
  std::string_view peek(std::size_t count);
  void advance(std::size_t count) { begin_ += count; }

  // What the current line's first bytes tell of it (marks.h), from the read
  // position.
  LineStart lineStartHere();

  // The rest of the current line when the reader holds all of it.
  [[nodiscard]] std::optional<std::string_view> heldRest() const {
    if (lineEnd_ == unknown) return std::nullopt;
    return std::string_view(buffer_.get() + begin_, lineEnd_ - begin_);
  }

  // The bytes read ahead of the read position, the current line's first;
  // eight more bytes can be read after them, for parsers that read words.
  [[nodiscard]] std::string_view readAhead() const { return {buffer_.get() + begin_, end_ - begin_}; }

  // Passes the rest of the line but its line end to out.write() in pieces;
  // true when the line ended with '\n'.
  template <typename Out>
  bool copyRest(Out& out) {
    for (;;) {
      if (lineEnd_ != unknown) {
        std::string_view rest = take(lineEnd_);
        const bool ended = rest.ends_with('\n');
        if (ended) rest.remove_suffix(1);
        out.write(rest);
        return ended;
      }
      out.write(take(end_));
      readLineFurther(0);
    }
  }

  void skipRest();

  // From the start of a line, the bytes read ahead, where every line is
  // content as it stands (plain or unmasked reading), so that lines may be
  // passed over in bulk (line_format.h); where only some lines are content,
  // none. Eight more bytes can be read after them.
  [[nodiscard]] std::string_view linesAhead() const {
    if (reading_ == Reading::entries || reading_ == Reading::raw) return {};
    return readAhead();
  }

 private:
  static constexpr std::size_t unknown = SIZE_MAX;
  static constexpr std::size_t slack = 8;  // bytes after the buffer, for readAhead()

  void start();
  void enterSegment(std::size_t index);
  void settle(off_t from, bool onlyACopy);
  std::string_view take(std::size_t stop);
  bool fill(std::size_t room);
  void grow(std::size_t wanted);
  void readLineFurther(std::size_t room);
  void findLineEnd(std::size_t from);

  FileSystem& fs_;
  int fd_;
  off_t size_;  // the file's
  Layout layout_;
  bool settled_;  // the layout is the file's
  bool restart_ = false;
  std::size_t segment_ = 0;
  Reading reading_ = Reading::plain;
  Unmasker unmasker_;
  off_t offset_ = 0;  // where the next read starts
  off_t limit_ = 0;   // the end of the segment
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t block_;              // what one read asks for, at least
  std::size_t begin_ = 0;          // the read position
  std::size_t end_ = 0;            // the end of the bytes read
  std::size_t lineEnd_ = unknown;  // the end of the current line, when read
};

}  // namespace tolva::ledger
