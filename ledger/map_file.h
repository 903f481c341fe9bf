#pragma once

// The map file on disk: finding it, opening and locking it, reading a map
// from it and replacing its content, all through one file system (the real
// one, or a test's).

#include <tolva/ledger.h>

#include <string>
#include <string_view>

#include "file_system.h"

namespace tolva::ledger {

// Ledger_load and Ledger_save over the given file system, with the same
// results and errno.
Ledger* loadLedger(FileSystem& fs, const char* fileName, const char* prefix, const char* header, int doLock);
int saveLedger(FileSystem& fs, const Ledger* map, const char* fileName, const char* prefix, const char* header);

// The name under which a save writes the map's new content beside it: made
// from the map's name, never longer than nameMax when the map's is not.
std::string temporaryName(const std::string& name, long nameMax);

}  // namespace tolva::ledger
