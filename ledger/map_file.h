#pragma once

// The map file on disk: reading a map from it and writing a map into it,
// through one file system (the real one, or a test's).

#include <tolva/ledger.h>

#include "file_system.h"

namespace tolva::ledger {

// Ledger_load and Ledger_save over the given file system, with the same
// results and errno.
Ledger* loadLedger(FileSystem& fs, const char* fileName, const char* prefix, const char* header, int doLock);
int saveLedger(FileSystem& fs, const Ledger* map, const char* fileName, const char* prefix, const char* header);

}  // namespace tolva::ledger
