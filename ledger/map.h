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

// A load fills a new map in two steps. Each entry read is appended to its
// bucket as it comes, unindexed; once the lines are read, the index takes
// them all at once, in the order of their home slots: a million keys stored
// one at a time would each wait for a random place of a table of tens of
// megabytes. Until then the map is only fit to be disposed of.

// Makes room in the buckets for about count keys in all, so that a load
// that can tell how many keys are coming does not grow them step by step.
// Only advice: false when memory runs out, and the map works as before.
bool reserveBuckets(Ledger& map, std::size_t count);

// Appends the value (not null) under the key, after its bucket's entries,
// whether or not an earlier entry holds the key. False, with the map
// unchanged, when memory runs out or the map holds as many entries as an
// int counts.
bool appendUnindexed(Ledger& map, std::uint64_t key, char* value);

// Indexes the appended entries. A key appended more than once keeps the
// place of its first entry and the value of its last, as storing them in
// turn would give; the values it displaces go to discard(). False, with the
// entries appended and unindexed, when memory runs out.
bool indexAppended(Ledger& map, void (*discard)(char* value));

template <typename Visit>
void forEachEntry(const Ledger& map, Visit visit) {
  for (int bucket = 0; bucket < bucketCount; ++bucket)
    for (int i = 0; i < map.counts[bucket]; ++i) visit(map.buckets[bucket][i]);
}

}  // namespace tolva::ledger
