#include "kwtag_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace tolva::kwtag {
namespace {

// What a byte means to the filter, outside literals and comments. The
// classes are those of the "C" locale whatever the environment says:
// bytes 0x80 to 0xFF are neither word characters nor white space.
// The first three classes are plain: such a byte needs no more than an update
// of the line-start flag. A backslash is treated like any other plain byte,
// but it has a class of its own because it also marks the end of the bytes
// read (see sentinel), where the loop over plain bytes has to stop.
enum class CharClass : unsigned char { space, newline, other, backslash, word, slash, hash, quote };

constexpr std::array<CharClass, 256> charClasses = [] {
  std::array<CharClass, 256> classes{};
  classes.fill(CharClass::other);
  auto set = [&classes](std::string_view members, CharClass cls) {
    for (char c : members) classes[static_cast<unsigned char>(c)] = cls;
  };
  set(" \t\v\f\r", CharClass::space);
  set("\n", CharClass::newline);
  set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", CharClass::word);
  set("/", CharClass::slash);
  set("#", CharClass::hash);
  set("\"'", CharClass::quote);
  set("\\", CharClass::backslash);
  return classes;
}();

CharClass classOf(char c) { return charClasses[static_cast<unsigned char>(c)]; }

bool isPlain(CharClass cls) { return cls <= CharClass::other; }

// Sits just past the bytes read so far. It is not a word character and it
// stops the scan of a literal, so the inner loops of both need no bounds
// check of their own; they test for the end only where they stopped.
constexpr char sentinel = '\\';

// The output is the input with suffixes inserted, so the filter never copies
// bytes one by one: it remembers where the bytes read but not yet written
// begin (mark_), and writes that whole run when a suffix has to go in or the
// buffer is about to be refilled. Each scanning function consumes one
// construct and returns false when the input ended inside it, which ends the
// filtering with everything read already written.
class Filter {
 public:
  Filter(Input& in, Sink& out, const KeywordTable& keywords, std::string_view suffix)
      : in_(in), out_(out), keywords_(keywords), suffix_(suffix), wordLimit_(keywords.longestKeyword() + 1) {
    input_[0] = sentinel;
  }

  // filterAll returns only when the input has ended, and the refill that
  // found the end has written every byte read.
  void run() {
    filterAll();
    flushOutput();
  }

 private:
  static constexpr std::size_t inputSize = std::size_t{1} << 16;
  static constexpr std::size_t outputSize = std::size_t{1} << 16;

  void filterAll();
  void skipPlain();
  bool identifier();
  bool slash();
  bool blockComment();
  bool restOfLine();
  bool literal(char quote);
  // Writes the suffix once for each time the word was listed, directly
  // after the word, which ends at pos_.
  void suffixIfListed(std::string_view word) {
    if (const int times = keywords_.timesListed(word); times > 0) writeSuffix(times);
  }
  void writeSuffix(int times);

  // True when a byte is ready at pos_.
  bool more() { return pos_ < end_ || refill(); }
  // Called once every byte read has been consumed: writes them and reads the
  // next piece of input. False at the end of the input.
  bool refill();
  static const char* skipWord(const char* from) {
    while (classOf(*from) == CharClass::word) ++from;
    return from;
  }

  // Keeps the part of a straddling identifier that a keyword could match.
  void keepWordPart(const char* from, const char* to) {
    word_.append(from, std::min(static_cast<std::size_t>(to - from), wordLimit_ - word_.size()));
  }

  void emit(std::string_view text);
  void write(std::string_view text);
  void flushOutput();

  Input& in_;
  Sink& out_;
  const KeywordTable& keywords_;
  const std::string_view suffix_;

  std::unique_ptr<char[]> input_ = std::make_unique_for_overwrite<char[]>(inputSize + 1);
  const char* pos_ = input_.get();   // next byte to consume
  const char* end_ = input_.get();   // end of the bytes read
  const char* mark_ = input_.get();  // first byte consumed but not yet written
  bool inputEnded_ = false;

  std::unique_ptr<char[]> output_ = std::make_unique_for_overwrite<char[]>(outputSize);
  std::size_t outputUsed_ = 0;

  // An identifier that straddles two pieces of input, cut after one byte
  // more than the longest keyword: a longer one cannot match, so the cut
  // keeps the outcome and bounds the memory whatever the input.
  const std::size_t wordLimit_;
  std::string word_;
  bool lineStart_ = true;
  bool outputFailed_ = false;
};

void Filter::filterAll() {
  for (;;) {
    skipPlain();
    if (pos_ == end_) {
      if (!refill()) return;
      continue;
    }
    const char c = *pos_;
    switch (classOf(c)) {
      case CharClass::word:
        if (!identifier()) return;
        break;
      case CharClass::slash:
        ++pos_;
        if (!slash()) return;
        break;
      case CharClass::hash:
        // Only at the start of a line does # begin a preprocessor line, and
        // the flag stays set through it; elsewhere the flag is already clear.
        ++pos_;
        if (lineStart_ && !restOfLine()) return;
        break;
      case CharClass::quote:
        ++pos_;
        lineStart_ = false;
        if (!literal(c)) return;
        break;
      case CharClass::backslash:
        ++pos_;
        lineStart_ = false;
        break;
      default: break;  // the plain classes, consumed by skipPlain
    }
  }
}

// A newline sets the line-start flag, other white space leaves it, anything
// else clears it.
void Filter::skipPlain() {
  bool lineStart = lineStart_;
  const char* at = pos_;
  for (CharClass cls = classOf(*at); isPlain(cls); cls = classOf(*++at)) {
    lineStart = cls == CharClass::newline || (lineStart && cls == CharClass::space);
  }
  lineStart_ = lineStart;
  pos_ = at;
}

// The character that ends an identifier is copied without a look at what it
// is, so a comment or # right after an identifier is plain text and the
// line-start flag does not change; a quote there still opens a literal.
bool Filter::identifier() {
  const char* start = pos_;
  pos_ = skipWord(pos_);
  if (pos_ < end_) {
    suffixIfListed({start, pos_});
  } else {
    word_.clear();
    keepWordPart(start, pos_);
    do {
      if (!refill()) return false;  // the last word of the input gets no suffix
      start = pos_;
      pos_ = skipWord(pos_);
      keepWordPart(start, pos_);
    } while (pos_ == end_);
    suffixIfListed(word_);
  }
  const char ending = *pos_++;
  return classOf(ending) != CharClass::quote || literal(ending);
}

void Filter::writeSuffix(int times) {
  emit({mark_, pos_});
  mark_ = pos_;
  for (; times > 0; --times) emit(suffix_);
}

// After a slash: a comment, or a lone slash that clears the line-start flag
// and leaves the next character to the main loop.
bool Filter::slash() {
  if (!more()) return false;
  if (*pos_ == '*') {
    ++pos_;
    return blockComment();
  }
  if (*pos_ == '/') {
    ++pos_;
    return restOfLine();
  }
  lineStart_ = false;
  return true;
}

// Ends at the first "*/" after the opening "/*", so "/*/" does not close it.
bool Filter::blockComment() {
  for (;;) {
    const void* star = std::memchr(pos_, '*', static_cast<std::size_t>(end_ - pos_));
    if (star == nullptr) {
      pos_ = end_;
      if (!refill()) return false;
      continue;
    }
    pos_ = static_cast<const char*>(star) + 1;
    if (!more()) return false;
    if (*pos_ == '/') {
      ++pos_;
      return true;
    }
  }
}

// Up to and including the next newline; a backslash does not continue it.
bool Filter::restOfLine() {
  for (;;) {
    const void* newline = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
    if (newline != nullptr) {
      pos_ = static_cast<const char*>(newline) + 1;
      return true;
    }
    pos_ = end_;
    if (!refill()) return false;
  }
}

// The opening quote has been consumed. A backslash takes the next character
// with it, whatever that is, so an escaped quote does not end the literal.
bool Filter::literal(char quote) {
  for (;;) {
    while (*pos_ != quote && *pos_ != sentinel) ++pos_;
    if (pos_ == end_) {
      if (!refill()) return false;
      continue;
    }
    if (*pos_++ == quote) return true;
    if (!more()) return false;
    ++pos_;
  }
}

bool Filter::refill() {
  emit({mark_, end_});
  char* buffer = input_.get();
  const std::size_t got = inputEnded_ || outputFailed_ ? 0 : in_.read(buffer, inputSize);
  inputEnded_ = got == 0;
  buffer[got] = sentinel;
  pos_ = mark_ = buffer;
  end_ = buffer + got;
  return got > 0;
}

// Small pieces are gathered; a piece as large as the buffer goes straight
// through.
void Filter::emit(std::string_view text) {
  if (text.empty()) return;
  if (text.size() > outputSize - outputUsed_) {
    flushOutput();
    if (text.size() >= outputSize) {
      write(text);
      return;
    }
  }
  std::memcpy(output_.get() + outputUsed_, text.data(), text.size());
  outputUsed_ += text.size();
}

void Filter::flushOutput() {
  if (outputUsed_ > 0) write({output_.get(), outputUsed_});
  outputUsed_ = 0;
}

// After a failed write, nothing more is written, and the next refill ends
// the input.
void Filter::write(std::string_view text) {
  if (!outputFailed_) outputFailed_ = !out_.write(text);
}

}  // namespace

void suffixKeywords(Input& in, Sink& out, const KeywordTable& keywords, std::string_view suffix) {
  Filter(in, out, keywords, suffix).run();
}

}  // namespace tolva::kwtag
