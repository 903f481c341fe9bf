#pragma once

// Memory for a table of some megabytes that is written all over: a load
// fills the key index and the buckets of a million entries at random
// places. Held in small pages, nearly every access would miss the cache of
// address translations, and every page would cost a fault of its own while
// the table is new; so a large table is mapped apart, aligned, with huge
// pages asked for (the request is advice: without it, small pages serve).
// Fresh mappings read as zeros.

#include <cstddef>

namespace tolva::ledger {

inline constexpr std::size_t hugePage = std::size_t{2} << 20;

// Whether a table of the given size is worth mapping apart.
constexpr bool isLarge(std::size_t bytes) { return bytes >= 2 * hugePage; }

// A new mapping of the given size, zero-filled; null when it cannot be had.
void* mapLarge(std::size_t bytes);
void unmapLarge(void* memory, std::size_t bytes);

}  // namespace tolva::ledger
