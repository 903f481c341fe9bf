#pragma once

#include <cstdio>
#include <string_view>

#include "diagnostics.h"

namespace tolva {

// The one channel through which a tool writes its standard output. It
// remembers the first write error, so that a header cut short by a full disk
// or a closed descriptor becomes a failed run instead of a truncated file that
// the build would go on to compile.
//
// Every Output must end in finish(), which gives the run's verdict on what
// was written, or, in a run that wrote nothing, in closeUnwritten(). One that
// is destroyed otherwise could have lost an error unseen: that is a fault of
// the program, and it aborts.
class Output {
 public:
  // Takes over the stream; finish() or closeUnwritten() closes it.
  explicit Output(std::FILE* stream) : stream_(stream) {}
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
  // False once any write has failed, this one or an earlier one: a caller
  // with more to write can stop there.
  bool write(std::string_view text);

  // Flushes and closes the stream. On any error seen so far or now, reports
  // it as "<tool>: write error: <reason>" and returns exitFailure; otherwise
  // returns exitSuccess.
  [[nodiscard]] int finish(const Diagnostics& diagnostics);

  // Closes the stream of a run that ends before writing anything (a refused
  // command line, a file that cannot be read), where there is nothing whose
  // loss an error could hide, and passes on the run's status.
  [[nodiscard]] int closeUnwritten(int status);

 private:
  void noteError();

  std::FILE* stream_;  // null once closed
  bool written_ = false;
  int firstError_ = 0;
};

}  // namespace tolva
