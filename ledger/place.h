#pragma once

// Where a map file lives, and opening and locking it. The path is resolved
// once, into a directory held open and a name in it; the file read, locked
// and replaced is the one under that name, and every later step works
// relative to the directory, so that no change of a symbolic link in between
// redirects a save.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "file_system.h"

namespace tolva::ledger {

// A map file's directory, held open, and its name there, which is no
// symbolic link (or does not exist yet).
struct Place {
  UniqueFd directory;
  std::string name;
};

// Walks the path one name at a time through directory descriptors,
// following symbolic links as the kernel would, except a link in a sticky
// directory that anyone may write that belongs neither to this process's
// user nor to the directory's owner (EACCES).
Place resolve(FileSystem& fs, std::string_view path);

bool sameFile(const struct stat& a, const struct stat& b);

// Whether the place's name still refers to the file.
bool namesFile(FileSystem& fs, const Place& place, const struct stat& file);

// How a map file is opened: to read, or to write and create when it does
// not exist.
enum class Opening { read, create };

// Opens the map file (with Opening::create, setting created, when given, to
// whether this call made it); only a regular file is a map file. Leaves the
// file's status in status.
UniqueFd openRegular(FileSystem& fs, const Place& place, Opening opening, struct stat& status, bool* created = nullptr);

// Opens the map file as openRegular does and waits for its exclusive lock,
// on the file that the name refers to once the lock is held. Leaves its
// status in locked.
UniqueFd openLocked(FileSystem& fs, const Place& place, Opening opening, struct stat& locked, bool* created = nullptr);

}  // namespace tolva::ledger
