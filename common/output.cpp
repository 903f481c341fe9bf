#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "exit_status.h"

namespace tolva {

Output::~Output() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void Output::noteError() {
  if (firstError_ == 0) firstError_ = errno != 0 ? errno : EIO;
}

void Output::print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  errno = 0;
  if (std::vfprintf(stream_, format, args) < 0) noteError();
  va_end(args);
}

void Output::write(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) noteError();
}

int Output::finish(const char* tool, std::FILE* err) {
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) noteError();
  errno = 0;
  if (std::fclose(stream_) != 0) noteError();
  stream_ = nullptr;
  if (firstError_ == 0) return exitSuccess;
  std::fprintf(err, "%s: write error: %s\n", tool, std::strerror(firstError_));
  return exitFailure;
}

}  // namespace tolva
