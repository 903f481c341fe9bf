// Arbitrary bytes as a map file, loaded under several prefixes and headers,
// saved back and loaded again: the map must come back equal, and the maps of
// the other prefixes must not change. The rounds run on the real file
// system, again with reads and writes cut into pieces of a few bytes, so
// that lines and values cross the reader's blocks (the entries read both
// ways must be the same), and again on a file with a second name, which
// every save rewrites in place.

#include <tolva/ledger.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "map_file.h"
#include "test_file_system.h"

namespace {

using Entries = std::vector<std::pair<std::uint64_t, std::string>>;

// Saves sync the file: a file system in memory keeps the runs fast.
class WorkFile {
 public:
  explicit WorkFile(bool linked = false) {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "ledger-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory_ = pattern;
    path_ = (directory_ / "map").string();
    if (!linked) return;
    constexpr std::uint8_t none = 0;
    write(&none, 0);
    std::filesystem::create_hard_link(path_, directory_ / "link");
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile() { std::filesystem::remove_all(directory_); }

  [[nodiscard]] const char* path() const { return path_.c_str(); }

  // Through the same inode, which keeps a second name.
  void write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();
  }

 private:
  std::filesystem::path directory_;
  std::string path_;
};

tolva::ledger::FileSystem* files = &tolva::ledger::systemFileSystem();

// The entries of the map, or none when the load fails; the map is freed.
std::pair<bool, Entries> loadEntries(const char* file, const char* prefix, const char* header, Ledger** keep) {
  Ledger* map = tolva::ledger::loadLedger(*files, file, prefix, header, 1);
  if (map == nullptr) return {false, {}};
  Entries entries;
  std::uint64_t* keys = Ledger_keyArray(map);
  char** values = Ledger_valueArray(map);
  for (int i = 0; i < Ledger_size(map); ++i) entries.emplace_back(keys[i], values[i]);
  std::free(keys);
  if (keep != nullptr) {
    *keep = map;
  } else {
    for (int i = 0; i < Ledger_size(map); ++i) std::free(values[i]);
    Ledger_dispose(map);
  }
  std::free(values);
  return {true, entries};
}

void freeMap(Ledger* map) {
  char** values = Ledger_valueArray(map);
  for (int i = 0; i < Ledger_size(map); ++i) std::free(values[i]);
  std::free(values);
  Ledger_dispose(map);
}

// Their tags differ, and none begins with another.
constexpr const char* prefixes[] = {" sin: avx2 ", "", "cos", "a b\t"};
constexpr const char* headers[] = {"", "HDR1\n", "H"};

void roundTrips(const WorkFile& work, const std::uint8_t* data, std::size_t size,
                const std::vector<const char*>& headerSet) {
  for (const char* header : headerSet) {
    for (std::size_t p = 0; p < std::size(prefixes); ++p) {
      const char* prefix = prefixes[p];
      const char* other = prefixes[(p + 1) % std::size(prefixes)];
      work.write(data, size);
      Ledger* map = nullptr;
      const auto [loaded, first] = loadEntries(work.path(), prefix, header, &map);
      if (!loaded) continue;
      const auto [otherLoaded, otherBefore] = loadEntries(work.path(), other, header, nullptr);
      if (!otherLoaded) std::abort();  // same header, same file
      if (tolva::ledger::saveLedger(*files, map, work.path(), prefix, header) != 0) std::abort();
      freeMap(map);
      if (loadEntries(work.path(), prefix, header, nullptr) != std::pair{true, first}) std::abort();
      if (loadEntries(work.path(), other, header, nullptr) != std::pair{true, otherBefore}) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkFile work, linked(true);
  static tolva::test::TestFileSystem piecemeal;
  files = &tolva::ledger::systemFileSystem();
  roundTrips(work, data, size, {std::begin(headers), std::end(headers)});
  roundTrips(linked, data, size, {headers[(size + 1) % std::size(headers)]});
  // In pieces, with one of the headers: a few bytes per call are slow.
  piecemeal.readLimit = piecemeal.writeLimit = size == 0 ? 1 : 1 + data[0] % 7;
  files = &piecemeal;
  roundTrips(work, data, size, {headers[size % std::size(headers)]});
  // Lines read whole and lines read in pieces go different ways through the
  // parser; both must read the same entries.
  for (const char* prefix : prefixes) {
    work.write(data, size);
    files = &tolva::ledger::systemFileSystem();
    const auto whole = loadEntries(work.path(), prefix, "", nullptr);
    files = &piecemeal;
    if (loadEntries(work.path(), prefix, "", nullptr) != whole) std::abort();
  }
  return 0;
}
