#pragma once

// Memory for a table of some megabytes that is written all over: a load
// fills the key index and the buckets of a million entries at random
// places. Held in small pages, nearly every access would miss the cache of
// address translations, and every page would cost a fault of its own while
// the table is new; so a large table is mapped apart, aligned, with huge
// pages asked for where the system has them (mapLarge, in the system seam).
// Fresh mappings read as zeros.

#include <cstddef>

#include "file_system.h"

namespace tolva::ledger {

inline constexpr std::size_t hugePage = std::size_t{2} << 20;

// Whether a table of the given size is worth mapping apart.
constexpr bool isLarge(std::size_t bytes) { return bytes >= 2 * hugePage; }

}  // namespace tolva::ledger
