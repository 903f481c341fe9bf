#pragma once

#include <cstdio>
#include <string_view>

namespace tolva {

// The one channel through which a tool writes its standard output. It
// remembers the first write error, so that a header cut short by a full disk
// or a closed descriptor becomes a failed run instead of a truncated file that
// the build would go on to compile.
class Output {
 public:
  // Takes over the stream: it is closed by finish(), or on destruction when a
  // run ends without output (the usage path).
  explicit Output(std::FILE* stream) : stream_(stream) {}
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
  void write(std::string_view text);

  // Flushes and closes the stream. On any error seen so far or now, reports it
  // on err as "<tool>: write error: <reason>" and returns exitFailure;
  // otherwise returns exitSuccess.
  [[nodiscard]] int finish(const char* tool, std::FILE* err = stderr);

 private:
  void noteError();

  std::FILE* stream_;  // null once closed
  int firstError_ = 0;
};

}  // namespace tolva
