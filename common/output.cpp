/*
 * Wraps a stdio stream so that a failed write decides the run's status. print and write clear
 * errno, write, and hand a failure to noteError; finish flushes, closes and reports the first
 * error. Closing sets stream_ to null, which is how the destructor tells a finished output from a
 * dropped one.
 */
#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "exit_status.h"
#include "host.h"

namespace tolva {

Output::~Output() {
  if (stream_ == nullptr) return;
  std::fputs("internal error: an output was dropped without a check of its errors\n", stderr);
  std::abort();
}

void Output::noteError() {
  // Later errors do not replace the first, and an errno of 0 becomes EIO, so that firstError_
  // still marks the failure.
  if (firstError_ == 0) firstError_ = errno != 0 ? writeErrorReason(errno) : EIO;
}

void Output::print(const char* format, ...) {
  written_ = true;
  std::va_list args;
  va_start(args, format);
  errno = 0;
  // Some C runtimes count the text as written when the write under it
  // failed, and only the stream's error flag tells.
  if (std::vfprintf(stream_, format, args) < 0 || std::ferror(stream_) != 0) noteError();
  va_end(args);
}

bool Output::write(std::string_view text) {
  written_ = true;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() || std::ferror(stream_) != 0) noteError();
  return firstError_ == 0;
}

int Output::finish(const Diagnostics& diagnostics) {
  errno = 0;
  // Buffered text may reach the system only here, so a full disk can first show at this flush.
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) noteError();
  errno = 0;
  if (std::fclose(stream_) != 0) noteError();
  stream_ = nullptr;
  return firstError_ == 0 ? exitSuccess : diagnostics.failed("write error", firstError_);
}

int Output::closeUnwritten(int status) {
  if (written_) {
    std::fputs("internal error: an output with text in it was closed unchecked\n", stderr);
    std::abort();
  }
  std::fclose(stream_);
  stream_ = nullptr;
  return status;
}

}  // namespace tolva
