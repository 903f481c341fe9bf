#pragma once

// The replacement of a map file's content by a save: the new content goes
// into a new file that is renamed over the map, or, where that cannot serve,
// over the map's own bytes, in an order that a crash cannot break.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "entry_lines.h"
#include "file_system.h"
#include "place.h"

namespace tolva::ledger {

// A save's new content: the header, the lines of other maps kept from the
// old content (when it begins with the header), and the map's entry lines.
struct Content {
  std::string_view header;
  const std::string& tag;
  const EntryLines& entries;
};

// Replaces the content of the locked map file at the place with the new
// content, made from the file's old content. False, with the file's content
// as it was, when the place's name no longer refers to the locked file (a
// process that does not take the lock replaced it): the save starts over.
bool replaceContent(FileSystem& fs, const Place& place, int file, const struct stat& locked, const Content& content);

// The start of the names under which a save writes the map's new content
// beside it: made from the map's name, and with the random part that follows
// never longer than nameMax when the map's name is not.
std::string temporaryStem(const std::string& name, long nameMax);

// Whether a name in the map's directory is one of the map's temporary names.
bool isTemporaryName(std::string_view name, std::string_view stem);

}  // namespace tolva::ledger
