// A process that uses a map file the way the ledger's clients do, for the
// tests that need several real processes, a process to kill, or a process
// with limits of its own.
//
//   ledger_client cycle FILE HEADER PREFIX ROUNDS   load with the lock, put, save; check the own lines survive
//   ledger_client read FILE HEADER PREFIX STOPFILE  load without the lock until STOPFILE exists
//   ledger_client save-sample FILE WHICH COUNT      save one of the sample maps once
//   ledger_client save-pattern FILE HEADER PREFIX KIND COUNT WIDTH   save a pattern map once
//   ledger_client save-loop FILE COUNT              save the two sample maps in turn until killed
//   ledger_client save-limited FILE COUNT BYTES     save a sample map under a file-size limit
//   ledger_client replace-loop FILE STOPFILE MICROSECONDS   rename a copy over FILE, without the lock, every
//                                                   MICROSECONDS until STOPFILE exists
//   ledger_client load FILE                         load the sample map with the lock; print its size
//   ledger_client dump FILE HEADER PREFIX           load a map with the lock; print its entries, sorted
//   ledger_client bounded FILE                      load and save with little memory to spare
//   ledger_client exhaust BIGFILE FILE              load, put and save with the address space nearly used up
//
// (save-limited, bounded and exhaust set limits of POSIX processes: a Windows
// build has no such commands.)
//
// Prints the results that the test checks; exits non-zero on a broken
// expectation.

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "ledger_support.h"
#include "sanitizers.h"

namespace tolva::test {
namespace {

constexpr std::uint64_t roundKey = 0xffff;

int cycle(const std::string& file, const char* header, const char* prefix, int rounds) {
  BuiltMap expected;
  for (int round = 0; round < rounds; ++round) {
    const LoadedMap map = load(file, prefix, header, 1);
    if (map == nullptr) return 2;
    if (entriesOf(map.get()) != entriesOf(expected.get())) return 3;  // an own line was lost
    const std::string value = "v" + std::to_string(round), latest = "round" + std::to_string(round);
    expected.put(static_cast<std::uint64_t>(round), value);
    expected.put(roundKey, latest);
    if (Ledger_save(expected.get(), file.c_str(), prefix, header) != 0) return 4;
  }
  return 0;
}

int read(const std::string& file, const char* header, const char* prefix, const std::string& stopFile) {
  long loads = 0;
  while (!std::filesystem::exists(stopFile)) {
    const LoadedMap map = load(file, prefix, header, 0);
    if (map == nullptr) {
      std::printf("load %ld failed\n", loads);
      return 1;
    }
    ++loads;
  }
  std::printf("%ld\n", loads);
  return 0;
}

int saveEntries(const std::string& file, const Entries& entries, const char* prefix, const char* header) {
  const BuiltMap map(entries);
  if (Ledger_save(map.get(), file.c_str(), prefix, header) == 0) return 0;
  std::fprintf(stderr, "ledger_client: save: %s\n", std::strerror(errno));
  return 1;
}

int loadSample(const std::string& file) {
  const LoadedMap map = load(file, "sample", "", 1);
  if (map == nullptr) {
    std::printf("null: %s\n", std::strerror(errno));
    return 0;
  }
  std::printf("loaded %d\n", Ledger_size(map.get()));
  return 0;
}

int dump(const std::string& file, const char* header, const char* prefix) {
  const LoadedMap map = load(file, prefix, header, 1);
  if (map == nullptr) {
    std::printf("null: %s\n", std::strerror(errno));
    return 0;
  }
  Entries entries = entriesOf(map.get());
  std::sort(entries.begin(), entries.end());
  for (const auto& [key, value] : entries)
    std::printf("%llx %s\n", static_cast<unsigned long long>(key), value.c_str());
  return 0;
}

[[noreturn]] void saveLoop(const std::string& file, int count) {
  const BuiltMap maps[2] = {BuiltMap(sampleMap(0, count)), BuiltMap(sampleMap(1, count))};
  for (int turn = 0;; turn ^= 1)
    if (Ledger_save(maps[turn].get(), file.c_str(), "sample", "") != 0) std::_Exit(1);
}

int replaceLoop(const std::string& file, const std::string& stopFile, int microseconds) {
  const std::string copy = file + ".copy";
  long replaced = 0;
  for (; !std::filesystem::exists(stopFile); ++replaced) {
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (out == nullptr || std::fputs("other :  1 : copy\n", out) < 0 || std::fclose(out) != 0) return 1;
    try {
      renameOver(copy, file);
    } catch (const std::exception&) {
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  }
  std::printf("%ld\n", replaced);
  return 0;
}

// Limits of POSIX processes: the largest file, the address space.
#ifndef _WIN32
int saveLimited(const std::string& file, int count, long bytes) {
  // The save must see the error of the write, not die of the signal.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
  const BuiltMap map(sampleMap(0, count));
  std::printf("%d\n", Ledger_save(map.get(), file.c_str(), "sample", ""));
  return 0;
}

long addressSpaceKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmSize: %ld kB", &kib) == 1) break;
  if (status != nullptr) std::fclose(status);
  return kib;
}

// Caps the address space at the given MiB above what the process uses.
// Where no cap can hold, it prints "no cap: " and why, and the test is
// skipped: under the sanitizers, whose shadow memory needs an address space
// without a cap, and under an emulator (qemu-user) that takes the limit
// without applying it to the memory it maps for the program, as a block past
// the cap shows.
enum class Cap { holds, cannotHold, failed };

Cap capAddressSpace(long mib) {
  if (sanitized) {
    std::printf("no cap: the sanitizers need an address space without a cap\n");
    return Cap::cannotHold;
  }
  const long used = addressSpaceKib();
  const rlim_t cap = static_cast<rlim_t>(used + mib * 1024) * 1024;
  const rlimit limit{cap, cap};
  if (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0) return Cap::failed;
  void* const beyond = std::malloc(static_cast<std::size_t>(mib + 1) << 20);
  std::free(beyond);
  if (beyond == nullptr) return Cap::holds;
  std::printf("no cap: the limit on the address space is not applied here\n");
  return Cap::cannotHold;
}

// The exit status of a run whose cap does not hold.
int withoutCap(Cap cap) { return cap == Cap::cannotHold ? 0 : 2; }

// With the address space capped at 48 MiB above what the process uses: a
// load too large for it fails as a whole; puts go on until one fails, and the
// map holds exactly the keys stored before; with no memory left at all, a
// save fails and leaves the file as it was. Prints one line per step.
int exhaust(const std::string& bigFile, const std::string& file) {
  if (const Cap cap = capAddressSpace(48); cap != Cap::holds) return withoutCap(cap);

  std::printf("load %s\n", load(bigFile, "sample", "") == nullptr ? "null" : "succeeded");

  static char value[] = "v";
  Ledger* map = initLedger();
  if (map == nullptr) return 3;
  std::uint64_t stored = 0;
  while (Ledger_put(map, stored << 32, value) == nullptr && Ledger_get(map, stored << 32) == value) ++stored;
  bool intact = static_cast<std::uint64_t>(Ledger_size(map)) == stored && Ledger_get(map, stored << 32) == nullptr;
  for (std::uint64_t key = 0; key < stored; ++key) intact = intact && Ledger_get(map, key << 32) == value;
  std::printf("put %s\n", stored > 0 && intact ? "stopped, map intact" : "broken");

  // Whatever the map's growth left over goes too.
  std::vector<void*> blocks;
  for (void* block = std::malloc(4096); block != nullptr; block = std::malloc(4096)) blocks.push_back(block);
  std::printf("save %d\n", Ledger_save(map, file.c_str(), "sample", ""));
  for (void* block : blocks) std::free(block);
  Ledger_dispose(map);
  return 0;
}

// With the address space capped at 16 MiB above what the process uses, loads
// the value of key 1 under prefix "p" and saves a map of one entry, from and
// into a file whose lines are far longer than that: neither may hold a line
// of another prefix, nor more of its own lines than the value.
int bounded(const std::string& file) {
  if (const Cap cap = capAddressSpace(16); cap != Cap::holds) return withoutCap(cap);
  const LoadedMap loaded = load(file, "p", "", 1);
  std::printf("load %s\n", loaded == nullptr ? std::strerror(errno) : Ledger_get(loaded.get(), 1));
  const BuiltMap map({{2, "two"}});
  std::printf("save %d\n", Ledger_save(map.get(), file.c_str(), "p", ""));
  return 0;
}

#endif

int usage() {
  std::fprintf(stderr, "ledger_client: unknown command line\n");
  return 64;
}

}  // namespace
}  // namespace tolva::test

int main(int argc, char** argv) {
  using namespace tolva::test;
  if (argc < 3) return usage();
  const std::string command = argv[1], file = argv[2];
  if (command == "cycle" && argc == 6) return cycle(file, argv[3], argv[4], std::atoi(argv[5]));
  if (command == "read" && argc == 6) return read(file, argv[3], argv[4], argv[5]);
  if (command == "save-sample" && argc == 5)
    return saveEntries(file, sampleMap(std::atoi(argv[3]), std::atoi(argv[4])), "sample", "");
  if (command == "save-pattern" && argc == 8)
    return saveEntries(file, patternMap(argv[5], std::atoi(argv[6]), std::atoi(argv[7])), argv[4], argv[3]);
  if (command == "save-loop" && argc == 4) saveLoop(file, std::atoi(argv[3]));
  if (command == "replace-loop" && argc == 5) return replaceLoop(file, argv[3], std::atoi(argv[4]));
  if (command == "load" && argc == 3) return loadSample(file);
  if (command == "dump" && argc == 5) return dump(file, argv[3], argv[4]);
#ifndef _WIN32
  if (command == "save-limited" && argc == 5) return saveLimited(file, std::atoi(argv[3]), std::atol(argv[4]));
  if (command == "bounded" && argc == 3) return bounded(file);
  if (command == "exhaust" && argc == 4) return exhaust(file, argv[3]);
#endif
  return usage();
}
