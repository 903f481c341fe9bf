#pragma once

// The map file that the replacement tests save over, and the save they make.

#include <string>

#include "ledger_support.h"
#include "map_file.h"

namespace tolva::test {

inline const char* const header = "HDR1\n";
inline const std::string oldContent = "HDR1\nforeign line\np :  1 : old\n";
// More than the old content, so that the rewrite in place must grow the file.
inline const Entries newEntries = {{1, "new"}, {2, "two"}, {3, "three"}};
inline const std::string newContent = "HDR1\nforeign line\np :  1 : new\np :  2 : two\np :  3 : three\n";

inline int save(ledger::FileSystem& files, const std::string& file, const Entries& entries = newEntries) {
  const BuiltMap map(entries);
  return ledger::saveLedger(files, map.get(), file.c_str(), "p", header);
}

}  // namespace tolva::test
