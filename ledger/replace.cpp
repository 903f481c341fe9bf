// The choice between the two ways of replacing a map file's content: a new
// file renamed over the map, where the directory allows it and the map has
// no other name; else the rewrite in place.

#include "replace.h"

#include "replace_by_rename.h"
#include "rewrite_in_place.h"

namespace tolva::ledger {

bool replaceContent(FileSystem& fs, const Place& place, int file, const FileStatus& locked, const NewContent& content) {
  removeLeftovers(fs, place);
  if (locked.links == 1) {
    const RenameOutcome outcome = replaceByRename(fs, place, file, locked, content);
    if (outcome != RenameOutcome::refused) return outcome == RenameOutcome::renamed;
  }
  rewriteInPlace(fs, file, locked.size, content);
  return namesFile(fs, place, locked);
}

}  // namespace tolva::ledger
