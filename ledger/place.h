#pragma once

// Opening and locking a map file at its place (file_system.h: resolve): the
// file read, locked and replaced is the one under the place's name.

#include "file_system.h"

namespace tolva::ledger {

// Whether the place's name still refers to the file.
bool namesFile(FileSystem& fs, const Place& place, const FileStatus& file);

// How a map file is opened: to read, or to write and create when it does
// not exist.
enum class Opening { read, create };

// Opens the map file (with Opening::create, setting created, when given, to
// whether this call made it); only a regular file is a map file. Leaves the
// file's status in status.
UniqueFd openRegular(FileSystem& fs, const Place& place, Opening opening, FileStatus& status, bool* created = nullptr);

// Opens the map file as openRegular does and waits for its exclusive lock,
// on the file that the name refers to once the lock is held. Leaves its
// status in locked.
UniqueFd openLocked(FileSystem& fs, const Place& place, Opening opening, FileStatus& locked, bool* created = nullptr);

}  // namespace tolva::ledger
