#pragma once

// The index beside a map's buckets: from a key to the key's value and to its
// position in its bucket, so that finding a key costs the same however the
// keys fall into buckets, and a lookup touches the index alone. Open addressing with linear probing and backward-shift
// deletion (no tombstones, so a long life of puts and removes never slows lookups).
//
// A zero-filled KeyIndex is a valid empty index: the map that holds it is
// allocated zero-filled, and the index allocates its slots on first use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "large_memory.h"

namespace tolva::ledger {

class KeyIndex {
 public:
  static constexpr std::size_t absent = SIZE_MAX;

  // The slot that holds the key, or else the free slot where it would go;
  // absent while the table is not allocated.
  [[nodiscard]] std::size_t probe(std::uint64_t key) const {
    if (slots_ == nullptr) return absent;
    std::size_t i = home(key);
    while (slots_[i].place != freePlace && slots_[i].key != key) i = next(i);
    return i;
  }

  [[nodiscard]] bool holds(std::size_t slot) const { return slot != absent && slots_[slot].place != freePlace; }

  // The slot that holds the key, or absent.
  [[nodiscard]] std::size_t find(std::uint64_t key) const {
    const std::size_t slot = probe(key);
    return holds(slot) ? slot : absent;
  }

  // The slot where the key's probe run starts, mixed from all of its bits,
  // so that keys that differ only in a few (sequential keys, keys that
  // differ only in their upper half) spread over the whole table. Keys added
  // in the order of their home slots fill it nearly in sequence.
  [[nodiscard]] std::size_t home(std::uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & mask_;
  }

  // How many slots the table has (a power of two), and whether they take
  // large memory (large_memory.h).
  [[nodiscard]] std::size_t capacity() const { return slots_ == nullptr ? 0 : mask_ + 1; }
  [[nodiscard]] bool isLargeTable() const { return isLarge(capacity() * sizeof(Slot)); }

  [[nodiscard]] char* value(std::size_t slot) const { return slots_[slot].value; }
  void setValue(std::size_t slot, char* value) { slots_[slot].value = value; }
  [[nodiscard]] std::uint32_t position(std::size_t slot) const { return slots_[slot].place - 1; }
  void setPosition(std::size_t slot, std::uint32_t position) { slots_[slot].place = position + 1; }

  [[nodiscard]] bool hasRoomForOne() const { return (used_ + 1) * 4 <= capacity() * 3; }

  // Makes room for one more key; false (and the index unchanged) when memory
  // runs out. A slot that probe() found before is no longer valid after.
  [[nodiscard]] bool reserveOne() {
    if (hasRoomForOne()) return true;
    return rehash(capacity() == 0 ? minCapacity : capacity() * 2);
  }

  // Makes room for count keys in all at once; false (and the index
  // unchanged) when memory runs out.
  [[nodiscard]] bool reserve(std::size_t count) {
    std::size_t wanted = capacity() == 0 ? minCapacity : capacity();
    while (wanted / 4 * 3 < count) wanted *= 2;
    return wanted == capacity() || rehash(wanted);
  }

  // Adds an absent key in the free slot that probe() found for it, in a
  // table with room for one more.
  void fill(std::size_t slot, std::uint64_t key, char* value, std::uint32_t position) {
    slots_[slot] = {key, value, position + 1};
    ++used_;
  }

  // Empties the slot and moves later keys of its probe run back, so that no
  // run is broken by the gap.
  void erase(std::size_t slot) {
    std::size_t gap = slot;
    for (std::size_t i = next(gap); slots_[i].place != freePlace; i = next(i)) {
      const std::size_t want = home(slots_[i].key);
      // The key at i may fill the gap when its home does not lie in (gap, i].
      const bool homeAfterGap = gap <= i ? (want > gap && want <= i) : (want > gap || want <= i);
      if (!homeAfterGap) {
        slots_[gap] = slots_[i];
        gap = i;
      }
    }
    slots_[gap].place = freePlace;
    --used_;
  }

  void release() {
    freeSlots(slots_, capacity());
    *this = KeyIndex{};
  }

 private:
  struct Slot {
    std::uint64_t key;
    char* value;
    std::uint32_t place;  // position + 1; freePlace marks a free slot
  };
  static constexpr std::uint32_t freePlace = 0;
  static constexpr std::size_t minCapacity = 16;

  // Adds a key that is absent, in a table with room for it.
  void insert(std::uint64_t key, char* value, std::uint32_t position) {
    std::size_t i = home(key);
    while (slots_[i].place != freePlace) i = next(i);
    slots_[i] = {key, value, position + 1};
    ++used_;
  }

  [[nodiscard]] std::size_t next(std::size_t i) const { return (i + 1) & mask_; }

  // A lookup lands anywhere in the table: a large one is mapped apart.
  static Slot* allocateSlots(std::size_t count) {
    if (!isLarge(count * sizeof(Slot))) return static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    return static_cast<Slot*>(mapLarge(count * sizeof(Slot)));
  }

  static void freeSlots(Slot* slots, std::size_t count) {
    if (slots != nullptr && isLarge(count * sizeof(Slot)))
      unmapLarge(slots, count * sizeof(Slot));
    else
      std::free(slots);
  }

  bool rehash(std::size_t newCapacity) {
    Slot* fresh = allocateSlots(newCapacity);
    if (fresh == nullptr) return false;
    Slot* old = slots_;
    const std::size_t oldCapacity = capacity();
    slots_ = fresh;
    mask_ = newCapacity - 1;
    used_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i)
      if (old[i].place != freePlace) insert(old[i].key, old[i].value, old[i].place - 1);
    freeSlots(old, oldCapacity);
    return true;
  }

  Slot* slots_;
  std::size_t mask_;
  std::size_t used_;
};

}  // namespace tolva::ledger
