#pragma once

// Whether this program is built with AddressSanitizer, whose runtime needs
// what some tests take away (an address space without a cap, /proc).

namespace tolva::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
inline constexpr bool sanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool sanitized = false;
#endif

}  // namespace tolva::test
