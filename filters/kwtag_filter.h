#pragma once

#include <cstddef>
#include <string_view>

#include "keyword_table.h"

namespace tolva::kwtag {

// Where the filter reads its text from.
class Input {
 public:
  virtual ~Input() = default;
  // Fills the buffer with up to size bytes and returns how many it put
  // there; 0 means the end of the input. A source that fails returns 0 too
  // and keeps the error for its owner to report.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Where the filtered text goes, in pieces of any size.
class Sink {
 public:
  virtual ~Sink() = default;
  // False when the text could not be written, and nothing more should be.
  virtual bool write(std::string_view text) = 0;
};

// Copies the input to the sink, writing the suffix directly after every
// identifier that is a keyword, once for each time it was listed. Literals,
// comments and preprocessor lines are copied untouched. Everything read is
// written: the end of the input, wherever it comes, ends the copy there. A
// write that fails ends it too, before any more is read.
void suffixKeywords(Input& in, Sink& out, const KeywordTable& keywords, std::string_view suffix);

}  // namespace tolva::kwtag
