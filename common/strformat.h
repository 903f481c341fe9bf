#pragma once

#include <string>

namespace tolva {

// printf into a string of whatever length the result needs.
[[nodiscard, gnu::format(printf, 1, 2)]] std::string strformat(const char* format, ...);

}  // namespace tolva
