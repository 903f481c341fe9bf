// The map in memory: 256 buckets of entries, in the order that callers and
// stored files see, and the index that finds a key without a scan.

#include "map.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "large_memory.h"

namespace tolva::ledger {
namespace {

constexpr std::uint32_t ledgerMagic = 0x8693bd21;
constexpr std::uint32_t entryMagic = 0xf73130fa;
constexpr int firstCapacity = 8;

int bucketOf(std::uint64_t key) {
  const auto low = static_cast<std::uint32_t>(key);
  return static_cast<int>((low ^ (low >> 8) ^ (low >> 16) ^ (low >> 24)) & 0xff);
}

LedgerEntry& entryIn(const Ledger& map, std::uint64_t key, std::size_t slot) {
  return map.buckets[bucketOf(key)][map.index.position(slot)];
}

// Gives a bucket an array of the given capacity for its entries; false, with
// the array as it was, when memory runs out. An array in the arena is left
// there.
bool resize(Ledger& map, int bucket, int capacity) {
  const std::size_t bytes = sizeof(LedgerEntry) * static_cast<std::size_t>(capacity);
  LedgerEntry* old = map.buckets[bucket];
  void* array = nullptr;
  if (map.arena.holds(old)) {
    array = std::malloc(bytes);
    if (array != nullptr) std::memcpy(array, old, sizeof(LedgerEntry) * static_cast<std::size_t>(map.counts[bucket]));
  } else {
    array = std::realloc(old, bytes);
  }
  if (array == nullptr) return false;
  map.buckets[bucket] = static_cast<LedgerEntry*>(array);
  map.capacities[bucket] = capacity;
  return true;
}

// Doubles a full bucket's array.
bool makeRoom(Ledger& map, int bucket) {
  if (map.counts[bucket] < map.capacities[bucket]) return true;
  return resize(map, bucket, map.capacities[bucket] > INT_MAX / 2 ? INT_MAX : map.capacities[bucket] * 2);
}

// Moves every bucket into an arena where each has the capacity given; false,
// with the buckets as they were, when the arena cannot be had.
bool moveIntoArena(Ledger& map, int capacity) {
  const std::size_t share = sizeof(LedgerEntry) * static_cast<std::size_t>(capacity);
  const std::size_t bytes = share * bucketCount;
  auto* memory = static_cast<char*>(mapLarge(bytes));
  if (memory == nullptr) return false;
  for (int bucket = 0; bucket < bucketCount; ++bucket) {
    auto* array = reinterpret_cast<LedgerEntry*>(memory + share * static_cast<std::size_t>(bucket));
    std::memcpy(array, map.buckets[bucket], sizeof(LedgerEntry) * static_cast<std::size_t>(map.counts[bucket]));
    std::free(map.buckets[bucket]);
    map.buckets[bucket] = array;
    map.capacities[bucket] = capacity;
  }
  map.arena = {memory, bytes};
  return true;
}

// One field of every entry, in enumeration order, in a malloc'd array (of
// one element at least, so that an empty map does not give null).
template <typename T>
T* collect(const Ledger& map, T LedgerEntry::*field) {
  auto* array = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(map.size > 0 ? map.size : 1)));
  if (array == nullptr) return nullptr;
  T* next = array;
  forEachEntry(map, [&](const LedgerEntry& entry) { *next++ = entry.*field; });
  return array;
}

// Stores the value (not null) under the key and sets before to the value it
// displaces (null if the key was new). False, with the map unchanged, when
// memory runs out or the map holds as many keys as an int counts.
bool store(Ledger& map, std::uint64_t key, char* value, char*& before) {
  std::size_t slot = map.index.probe(key);
  if (map.index.holds(slot)) {
    before = map.index.value(slot);
    map.index.setValue(slot, value);
    entryIn(map, key, slot).value = value;
    return true;
  }
  const int bucket = bucketOf(key);
  if (map.size == INT_MAX || !makeRoom(map, bucket)) return false;
  if (!map.index.hasRoomForOne()) {
    if (!map.index.reserveOne()) return false;
    slot = map.index.probe(key);  // in the grown table
  }
  const int position = map.counts[bucket]++;
  map.buckets[bucket][position] = {entryMagic, key, value};
  map.index.fill(slot, key, value, static_cast<std::uint32_t>(position));
  ++map.size;
  before = nullptr;
  return true;
}

// An appended entry on its way into the index: its key, its value and its
// position in its bucket.
struct Appended {
  std::uint64_t key;
  char* value;
  std::uint32_t position;
};

// Passes every appended entry to visit(), bucket by bucket.
template <typename Visit>
void forEachAppended(const Ledger& map, Visit visit) {
  for (int bucket = 0; bucket < bucketCount; ++bucket)
    for (int i = 0; i < map.counts[bucket]; ++i) {
      const LedgerEntry& entry = map.buckets[bucket][i];
      visit(Appended{entry.key, entry.value, static_cast<std::uint32_t>(i)});
    }
}

// The index falls into regions of this many slots (48 KiB on a 64-bit
// machine), which the cache holds while the keys whose home lies there go
// in.
constexpr int regionShift = 11;

// Passes every appended entry to visit(), region by region of the index
// where their home slots lie, and in the order of the buckets within a
// region: the entries of one key keep their order. They are sorted into
// memory of their own first (a pass to count each region's entries, one to
// place them). False, having passed none, when the index is small enough
// for any order to serve, or that memory cannot be had.
template <typename Visit>
bool forEachAppendedInHomeOrder(const Ledger& map, Visit visit) {
  const KeyIndex& index = map.index;
  if (!index.isLargeTable()) return false;
  const std::size_t regions = index.capacity() >> regionShift;
  const auto count = static_cast<std::size_t>(map.size);
  auto* starts = static_cast<std::size_t*>(std::calloc(regions + 1, sizeof(std::size_t)));
  auto* sorted = static_cast<Appended*>(mapLarge(count * sizeof(Appended)));
  if (starts == nullptr || sorted == nullptr) {
    std::free(starts);
    if (sorted != nullptr) unmapLarge(sorted, count * sizeof(Appended));
    return false;
  }
  const auto regionOf = [&](std::uint64_t key) { return index.home(key) >> regionShift; };
  forEachAppended(map, [&](const Appended& entry) { ++starts[regionOf(entry.key) + 1]; });
  for (std::size_t region = 0; region < regions; ++region) starts[region + 1] += starts[region];
  forEachAppended(map, [&](const Appended& entry) { sorted[starts[regionOf(entry.key)]++] = entry; });
  for (std::size_t i = 0; i < count; ++i) visit(sorted[i]);
  std::free(starts);
  unmapLarge(sorted, count * sizeof(Appended));
  return true;
}

// Indexes an appended entry; true when an earlier entry, indexed before it,
// holds its key: that entry takes its value, and this one is left dead (a
// null value) for dropDeadEntries().
bool indexAppendedEntry(Ledger& map, const Appended& entry, void (*discard)(char* value)) {
  KeyIndex& index = map.index;
  const std::size_t slot = index.probe(entry.key);
  if (!index.holds(slot)) {
    index.fill(slot, entry.key, entry.value, entry.position);
    return false;
  }
  discard(index.value(slot));
  index.setValue(slot, entry.value);
  LedgerEntry* entries = map.buckets[bucketOf(entry.key)];
  entries[index.position(slot)].value = entry.value;
  entries[entry.position] = {0, entry.key, nullptr};
  return true;
}

// Takes a bucket's dead entries out, the others kept in their order, and
// tells the index where each one moved.
void dropDeadEntries(Ledger& map, int bucket) {
  LedgerEntry* entries = map.buckets[bucket];
  const int count = map.counts[bucket];
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (entries[i].value == nullptr) continue;
    if (kept != i) {
      entries[kept] = entries[i];
      map.index.setPosition(map.index.find(entries[kept].key), static_cast<std::uint32_t>(kept));
    }
    ++kept;
  }
  for (int i = kept; i < count; ++i) entries[i].magic = 0;
  map.counts[bucket] = kept;
  map.size -= count - kept;
}

}  // namespace

// Each bucket gets the capacity that doubling from 8 would reach for its
// share of the keys, so that a load does not copy every array a few times.
bool reserveBuckets(Ledger& map, std::size_t count) {
  const std::size_t share = count / bucketCount;
  int capacity = firstCapacity;
  while (static_cast<std::size_t>(capacity) < share && capacity <= INT_MAX / 2) capacity *= 2;
  const bool inArena = map.arena.memory == nullptr && map.size == 0 &&
                       isLarge(sizeof(LedgerEntry) * static_cast<std::size_t>(capacity) * bucketCount) &&
                       moveIntoArena(map, capacity);
  for (int bucket = 0; !inArena && bucket < bucketCount; ++bucket)
    if (map.capacities[bucket] < capacity && !resize(map, bucket, capacity)) return false;
  return true;
}

bool appendUnindexed(Ledger& map, std::uint64_t key, char* value) {
  const int bucket = bucketOf(key);
  if (map.size == INT_MAX || !makeRoom(map, bucket)) return false;
  map.buckets[bucket][map.counts[bucket]++] = {entryMagic, key, value};
  ++map.size;
  return true;
}

bool indexAppended(Ledger& map, void (*discard)(char* value)) {
  if (!map.index.reserve(static_cast<std::size_t>(map.size))) return false;
  bool dead[bucketCount] = {};
  const auto index = [&](const Appended& entry) {
    if (indexAppendedEntry(map, entry, discard)) dead[bucketOf(entry.key)] = true;
  };
  if (!forEachAppendedInHomeOrder(map, index)) forEachAppended(map, index);
  for (int bucket = 0; bucket < bucketCount; ++bucket)
    if (dead[bucket]) dropDeadEntries(map, bucket);
  return true;
}

}  // namespace tolva::ledger

using tolva::ledger::bucketCount;
using tolva::ledger::KeyIndex;

Ledger* initLedger(void) {
  auto* map = static_cast<Ledger*>(std::calloc(1, sizeof(Ledger)));
  if (map == nullptr) return nullptr;
  map->magic = tolva::ledger::ledgerMagic;
  for (int bucket = 0; bucket < bucketCount; ++bucket) {
    map->buckets[bucket] = static_cast<LedgerEntry*>(std::malloc(sizeof(LedgerEntry) * tolva::ledger::firstCapacity));
    if (map->buckets[bucket] == nullptr) {
      Ledger_dispose(map);
      return nullptr;
    }
    map->capacities[bucket] = tolva::ledger::firstCapacity;
  }
  return map;
}

void Ledger_dispose(Ledger* map) {
  if (map == nullptr) return;
  tolva::ledger::forEachEntry(*map, [](LedgerEntry& entry) { entry.magic = 0; });
  for (LedgerEntry* array : map->buckets)
    if (!map->arena.holds(array)) std::free(array);
  if (map->arena.memory != nullptr) tolva::ledger::unmapLarge(map->arena.memory, map->arena.bytes);
  map->index.release();
  std::free(map);
}

int Ledger_size(const Ledger* map) { return map->size; }

uint64_t* Ledger_keyArray(const Ledger* map) { return tolva::ledger::collect(*map, &LedgerEntry::key); }

char** Ledger_valueArray(const Ledger* map) { return tolva::ledger::collect(*map, &LedgerEntry::value); }

char* Ledger_get(const Ledger* map, uint64_t key) {
  const std::size_t slot = map->index.find(key);
  return slot == KeyIndex::absent ? nullptr : map->index.value(slot);
}

char* Ledger_put(Ledger* map, uint64_t key, char* value) {
  if (value == nullptr) return Ledger_remove(map, key);
  char* before = nullptr;
  return tolva::ledger::store(*map, key, value, before) ? before : nullptr;
}

char* Ledger_remove(Ledger* map, uint64_t key) {
  const std::size_t slot = map->index.find(key);
  if (slot == KeyIndex::absent) return nullptr;
  const int bucket = tolva::ledger::bucketOf(key);
  const std::uint32_t position = map->index.position(slot);
  LedgerEntry* entries = map->buckets[bucket];
  char* removed = map->index.value(slot);
  map->index.erase(slot);
  const int last = --map->counts[bucket];
  if (static_cast<int>(position) != last) {
    entries[position].key = entries[last].key;
    entries[position].value = entries[last].value;
    map->index.setPosition(map->index.find(entries[position].key), position);
  }
  entries[last].magic = 0;
  --map->size;
  return removed;
}
