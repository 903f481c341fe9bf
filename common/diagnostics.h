#pragma once

#include <cstdio>
#include <string_view>

namespace tolva {

// The standard error of one run of a tool. Every message a tool writes is
// formatted here, and each report returns the failure status, so that no
// failure is reported without ending the run as one.
class Diagnostics {
 public:
  // tool leads the tool's own messages; invokedAs, the zeroth argument, is
  // the name its usage text shows, the tool's name when it was not given.
  Diagnostics(std::FILE* stream, const char* tool, const char* invokedAs)
      : stream_(stream), tool_(tool), invokedAs_(invokedAs != nullptr ? invokedAs : tool) {}

  // The usage text, with every "%s" in it standing for the invoked name.
  [[nodiscard]] int usage(std::string_view text) const;
  // "Cannot open <path>", the message that build scripts look for.
  [[nodiscard]] int cannotOpen(std::string_view path) const;
  // "<tool>: <subject>: <reason>", the reason given as an errno value or as text.
  [[nodiscard]] int failed(std::string_view subject, int error) const;
  [[nodiscard]] int failed(std::string_view subject, std::string_view reason) const;

 private:
  void put(std::string_view text) const;

  std::FILE* stream_;
  const char* tool_;
  const char* invokedAs_;
};

}  // namespace tolva
