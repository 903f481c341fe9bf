#pragma once

namespace tolva {

// The statuses every tool ends with. Builds test for exactly these: a failed
// run exits with -1, which a shell sees as 255.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 255;

}  // namespace tolva
