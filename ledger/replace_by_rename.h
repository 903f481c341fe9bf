#pragma once

// A map file replaced by a new file renamed over it: a reader, a crash or an
// error sees the old content or the new one whole.

#include <string>
#include <string_view>

#include "file_system.h"
#include "place.h"
#include "replace.h"

namespace tolva::ledger {

enum class RenameOutcome {
  renamed,
  refused,   // the directory refuses the new file or the rename, or the new
             // file cannot get the map's group or mode: nothing changed
  replaced,  // the map's name no longer refers to the locked file
};

// Writes the new content beside the map and renames it over the map, while
// the map's name still refers to the locked file.
RenameOutcome replaceByRename(FileSystem& fs, const Place& place, int file, const FileStatus& locked,
                              const NewContent& content);

// Removes what a save that crashed between naming its new file and the
// rename left beside the map; only the holder of the lock may.
void removeLeftovers(FileSystem& fs, const Place& place);

// The start of the names under which a save writes the map's new content
// beside it: made from the map's name, and with the random part that follows
// never longer than nameMax when the map's name is not.
std::string temporaryStem(const std::string& name, long nameMax);

// Whether a name in the map's directory is one of the map's temporary names.
bool isTemporaryName(std::string_view name, std::string_view stem);

}  // namespace tolva::ledger
