#pragma once

// Maps for the ledger tests: built from a list of entries that owns the
// value strings, read back into such a list, and released with their values.

#include <tolva/ledger.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolva::test {

using Entries = std::vector<std::pair<std::uint64_t, std::string>>;

// A map over values that the object owns; the values outlive the map.
class BuiltMap {
 public:
  explicit BuiltMap(const Entries& entries = {}) : map_(initLedger()) {
    for (const auto& [key, value] : entries) put(key, value);
  }
  BuiltMap(const BuiltMap&) = delete;
  BuiltMap& operator=(const BuiltMap&) = delete;
  ~BuiltMap() { Ledger_dispose(map_); }

  char* put(std::uint64_t key, const std::string& value) {
    return Ledger_put(map_, key, values_.emplace_back(value).data());
  }
  [[nodiscard]] Ledger* get() const { return map_; }

 private:
  std::deque<std::string> values_;
  Ledger* map_;
};

// The entries in enumeration order.
inline Entries entriesOf(const Ledger* map) {
  Entries entries;
  const std::unique_ptr<std::uint64_t, decltype(&std::free)> keys(Ledger_keyArray(map), &std::free);
  const std::unique_ptr<char*, decltype(&std::free)> values(Ledger_valueArray(map), &std::free);
  for (int i = 0; i < Ledger_size(map); ++i) entries.emplace_back(keys.get()[i], values.get()[i]);
  return entries;
}

// A map made by Ledger_load, freed with its values.
struct LoadedMapDeleter {
  void operator()(Ledger* map) const {
    char** values = Ledger_valueArray(map);
    for (int i = 0; i < Ledger_size(map); ++i) std::free(values[i]);
    std::free(values);
    Ledger_dispose(map);
  }
};
using LoadedMap = std::unique_ptr<Ledger, LoadedMapDeleter>;

inline LoadedMap load(const std::string& file, const char* prefix, const char* header, int doLock = 1) {
  return LoadedMap(Ledger_load(file.c_str(), prefix, header, doLock));
}

// The names in a directory, sorted: what a save leaves beside the map.
inline std::vector<std::string> filesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One of two large maps, told apart by every value, for the processes that
// save them over each other.
inline Entries sampleMap(int which, int count) {
  Entries entries;
  for (int i = 0; i < count; ++i) {
    const auto key = static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL;
    entries.emplace_back(key, "map" + std::to_string(which) + "-" + std::to_string(i) + "-" + std::string(32, 'x'));
  }
  return entries;
}

// A map of count entries whose values are told apart by their kind and are
// width characters long (longer when the kind and the number need more).
inline Entries patternMap(const std::string& kind, int count, int width) {
  Entries entries;
  for (int i = 0; i < count; ++i) {
    std::string value = kind + "-" + std::to_string(i) + "-";
    if (static_cast<int>(value.size()) < width) value.append(static_cast<std::size_t>(width) - value.size(), 'x');
    entries.emplace_back(static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL, value);
  }
  return entries;
}

}  // namespace tolva::test
