/*
 * Maps large tables at a huge page boundary by asking for one huge page too many and giving back
 * the ends.
 */
#include "large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace tolva::ledger {

void* mapLarge(std::size_t bytes) {
  void* mapped = ::mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* base = static_cast<char*>(mapped);
  // The outer remainder keeps an aligned base in place. A base at 5 MiB gives a start at 6 MiB;
  // for 4 MiB of table, 1 MiB is cut off at either end.
  char* start = base + (hugePage - reinterpret_cast<std::uintptr_t>(base) % hugePage) % hugePage;
  if (start > base) ::munmap(base, static_cast<std::size_t>(start - base));
  ::munmap(start + bytes, static_cast<std::size_t>(base + bytes + hugePage - (start + bytes)));
  ::madvise(start, bytes, MADV_HUGEPAGE);
  return start;
}

void unmapLarge(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }

}  // namespace tolva::ledger
