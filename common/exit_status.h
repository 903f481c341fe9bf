#pragma once

namespace tolva {

// The statuses every tool ends with. The tools have always exited with -1 on
// failure, which a shell sees as 255; builds test for exactly that.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 255;

}  // namespace tolva
