#pragma once

// How a save replaces a map file's content: the new content goes into a new
// file that is renamed over the map (replace_by_rename.h), or, where that
// cannot serve, over the map's own bytes, in an order that a crash cannot
// break (rewrite_in_place.h). ledger(3) gives the rules that callers see.

#include <functional>
#include <string_view>

#include "file_system.h"
#include "place.h"
#include "sink.h"

namespace tolva::ledger {

// A save's new content, which its writer makes from the map file's old
// content: the header, then lines.
struct NewContent {
  std::string_view header;
  // Writes the whole content into the sink, the header first; it may start
  // over (Sink::rewind) once it finds where the old content lies.
  std::function<void(Sink&)> write;
};

// Replaces the content of the locked map file at the place with the new
// content. False, with the file's content as it was, when the place's name
// no longer refers to the locked file (a process that does not take the lock
// replaced it): the save starts over.
bool replaceContent(FileSystem& fs, const Place& place, int file, const FileStatus& locked, const NewContent& content);

}  // namespace tolva::ledger
