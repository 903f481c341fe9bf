#pragma once

// The replacement of a map file's content by a save: the new content goes
// into a new file that is renamed over the map, or, where that cannot serve,
// over the map's own bytes.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "file_system.h"
#include "place.h"

namespace tolva::ledger {

// A save's new content: the header, the lines of other maps kept from the
// old content (when it begins with the header), and the map's entry lines.
struct Content {
  std::string_view header;
  const std::string& tag;
  std::string_view entries;

  // At most what the new content of a file of the given size holds.
  [[nodiscard]] off_t sizeAfter(off_t oldSize) const {
    return oldSize + static_cast<off_t>(header.size() + entries.size() + 1);
  }
};

// Replaces the content of the locked map file at the place with the new
// content, made from the file's old content.
void replaceContent(FileSystem& fs, const Place& place, int file, const struct stat& locked, const Content& content);

// The name under which a save writes the map's new content beside it: made
// from the map's name, never longer than nameMax when the map's is not.
std::string temporaryName(const std::string& name, long nameMax);

}  // namespace tolva::ledger
