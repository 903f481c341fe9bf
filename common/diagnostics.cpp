/*
 * Writes each message piece by piece to one stream through put, and returns exitFailure from every
 * report so that a caller can end its run with it.
 */
#include "diagnostics.h"

#include <cstring>

#include "exit_status.h"

namespace tolva {

// Writes by length, since a view need not end in a NUL.
void Diagnostics::put(std::string_view text) const { std::fwrite(text.data(), 1, text.size(), stream_); }

int Diagnostics::usage(std::string_view text) const {
  static constexpr std::string_view marker = "%s";
  // The search resumes after each marker, so a "%s" inside the invoked name is not expanded again.
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker)) {
    put(text.substr(0, at));
    put(invokedAs_);
    text.remove_prefix(at + marker.size());
  }
  put(text);
  return exitFailure;
}

int Diagnostics::cannotOpen(std::string_view path) const {
  put("Cannot open ");
  put(path);
  put("\n");
  return exitFailure;
}

int Diagnostics::failed(std::string_view subject, int error) const { return failed(subject, std::strerror(error)); }

int Diagnostics::failed(std::string_view subject, std::string_view reason) const {
  put(tool_);
  put(": ");
  put(subject);
  put(": ");
  put(reason);
  put("\n");
  return exitFailure;
}

}  // namespace tolva
