#pragma once

// A map file rewritten over its own bytes, in an order that a crash at any
// point cannot break: the map keeps its inode, and with it every name, its
// owner, group and mode.

#include <sys/types.h>

#include "file_system.h"
#include "replace.h"

namespace tolva::ledger {

// Rewrites the locked map file of the given size with the new content. On a
// failure before the new content is safe, the file is cut back to its size,
// which leaves it as it was.
void rewriteInPlace(FileSystem& fs, int file, off_t size, const NewContent& content);

}  // namespace tolva::ledger
