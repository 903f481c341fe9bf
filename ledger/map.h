#pragma once

// The map's layout, shared by the map's own operations (map.cpp) and the
// map file, which walks the buckets to write them and stores what it reads.
//
// The map keeps 256 buckets, chosen by the exclusive-or of a key's four low
// bytes, each an array that doubles when full; enumeration and the file list
// the keys bucket by bucket, and removal moves a bucket's last entry into the
// gap. That order is what callers and stored files see. Finding a key goes
// through an index beside the buckets (key_index.h), so that no operation
// scans a bucket: keys that differ only in their upper half all share one.

#include <tolva/ledger.h>

#include <cstddef>
#include <cstdint>

#include "key_index.h"

namespace tolva::ledger {

constexpr int bucketCount = 256;

// One mapping that holds the arrays of all buckets, made when a load learns
// how many entries are coming (reserve): a million entries fill it at
// random places, which large memory makes cheap (large_memory.h). A bucket
// that outgrows its part moves to an array of its own.
struct BucketArena {
  void* memory;
  std::size_t bytes;

  [[nodiscard]] bool holds(const void* array) const {
    const auto at = reinterpret_cast<std::uintptr_t>(array), start = reinterpret_cast<std::uintptr_t>(memory);
    return at >= start && at - start < bytes;
  }
};

}  // namespace tolva::ledger

struct LedgerEntry {
  std::uint32_t magic;  // entryMagic while the slot is live, 0 after
  std::uint64_t key;
  char* value;  // never null in a live slot
};

// Allocated zero-filled; every field is valid in that state but the buckets.
struct Ledger {
  std::uint32_t magic;
  LedgerEntry* buckets[tolva::ledger::bucketCount];
  int counts[tolva::ledger::bucketCount];
  int capacities[tolva::ledger::bucketCount];
  int size;
  tolva::ledger::KeyIndex index;  // key -> value and position in the key's bucket
  tolva::ledger::BucketArena arena;
};

namespace tolva::ledger {

// Stores the value (not null) under the key and sets before to the value it
// displaces (null if the key was new). False, with the map unchanged, when
// memory runs out or the map holds as many keys as an int counts.
bool store(Ledger& map, std::uint64_t key, char* value, char*& before);

// Makes room for about count keys in all, so that a load that can tell how
// many keys are coming does not grow the index and the buckets step by
// step. Only advice: false when memory runs out, and the map works as
// before.
bool reserve(Ledger& map, std::size_t count);

template <typename Visit>
void forEachEntry(const Ledger& map, Visit visit) {
  for (int bucket = 0; bucket < bucketCount; ++bucket)
    for (int i = 0; i < map.counts[bucket]; ++i) visit(map.buckets[bucket][i]);
}

}  // namespace tolva::ledger
