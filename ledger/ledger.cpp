// ledger: a map from 64-bit keys to caller-owned strings, and the text file
// that several maps share.
//
// The map keeps 256 buckets, chosen by the exclusive-or of a key's four low
// bytes, each an array that doubles when full; enumeration and the file list
// the keys bucket by bucket, and removal moves a bucket's last entry into the
// gap. That order is what callers and stored files see. Finding a key goes
// through an index beside the buckets (key_index.h), so that no operation
// scans a bucket: keys that differ only in their upper half all share one.

#include "tolva/ledger.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "file_io.h"
#include "key_index.h"

namespace {

constexpr std::uint32_t ledgerMagic = 0x8693bd21;
constexpr std::uint32_t entryMagic = 0xf73130fa;
constexpr int bucketCount = 256;
constexpr int firstCapacity = 8;

}  // namespace

struct LedgerEntry {
  std::uint32_t magic;  // entryMagic while the slot is live, 0 after
  std::uint64_t key;
  char* value;  // never null in a live slot
};

// Allocated zero-filled; every field is valid in that state but the buckets.
struct Ledger {
  std::uint32_t magic;
  LedgerEntry* buckets[bucketCount];
  int counts[bucketCount];
  int capacities[bucketCount];
  int size;
  tolva::ledger::KeyIndex index;  // key -> value and position in the key's bucket
};

namespace {

using tolva::ledger::KeyIndex;
using tolva::ledger::LineReader;
using tolva::ledger::throwIoError;
using tolva::ledger::UniqueFd;

// ---------------------------------------------------------------------------
// The map

int bucketOf(std::uint64_t key) {
  const auto low = static_cast<std::uint32_t>(key);
  return static_cast<int>((low ^ (low >> 8) ^ (low >> 16) ^ (low >> 24)) & 0xff);
}

LedgerEntry& entryIn(const Ledger& map, std::uint64_t key, std::size_t slot) {
  return map.buckets[bucketOf(key)][map.index.position(slot)];
}

// Doubles a full bucket's array; false, with the array as it was, when memory
// runs out.
bool makeRoom(Ledger& map, int bucket) {
  if (map.counts[bucket] < map.capacities[bucket]) return true;
  const int grown = map.capacities[bucket] > INT_MAX / 2 ? INT_MAX : map.capacities[bucket] * 2;
  void* array = std::realloc(map.buckets[bucket], sizeof(LedgerEntry) * static_cast<std::size_t>(grown));
  if (array == nullptr) return false;
  map.buckets[bucket] = static_cast<LedgerEntry*>(array);
  map.capacities[bucket] = grown;
  return true;
}

// Stores the value (not null) under the key and sets before to the value it
// displaces (null if the key was new). False, with the map unchanged, when
// memory runs out or the map holds as many keys as an int counts.
bool store(Ledger& map, std::uint64_t key, char* value, char*& before) {
  const std::size_t slot = map.index.find(key);
  if (slot != KeyIndex::absent) {
    before = map.index.value(slot);
    map.index.setValue(slot, value);
    entryIn(map, key, slot).value = value;
    return true;
  }
  const int bucket = bucketOf(key);
  if (map.size == INT_MAX || !makeRoom(map, bucket) || !map.index.reserveOne()) return false;
  const int position = map.counts[bucket]++;
  map.buckets[bucket][position] = {entryMagic, key, value};
  map.index.insert(key, value, static_cast<std::uint32_t>(position));
  ++map.size;
  before = nullptr;
  return true;
}

template <typename Visit>
void forEachEntry(const Ledger& map, Visit visit) {
  for (int bucket = 0; bucket < bucketCount; ++bucket)
    for (int i = 0; i < map.counts[bucket]; ++i) visit(map.buckets[bucket][i]);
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

}  // namespace

Ledger* initLedger(void) {
  auto* map = static_cast<Ledger*>(std::calloc(1, sizeof(Ledger)));
  if (map == nullptr) return nullptr;
  map->magic = ledgerMagic;
  for (int bucket = 0; bucket < bucketCount; ++bucket) {
    map->buckets[bucket] = static_cast<LedgerEntry*>(std::malloc(sizeof(LedgerEntry) * firstCapacity));
    if (map->buckets[bucket] == nullptr) {
      Ledger_dispose(map);
      return nullptr;
    }
    map->capacities[bucket] = firstCapacity;
  }
  return map;
}

void Ledger_dispose(Ledger* map) {
  if (map == nullptr) return;
  forEachEntry(*map, [](LedgerEntry& entry) { entry.magic = 0; });
  for (LedgerEntry* array : map->buckets) std::free(array);
  map->index.release();
  std::free(map);
}

int Ledger_size(const Ledger* map) { return map->size; }

uint64_t* Ledger_keyArray(const Ledger* map) { return collect(*map, &LedgerEntry::key); }

char** Ledger_valueArray(const Ledger* map) { return collect(*map, &LedgerEntry::value); }

char* Ledger_get(const Ledger* map, uint64_t key) {
  const std::size_t slot = map->index.find(key);
  return slot == KeyIndex::absent ? nullptr : map->index.value(slot);
}

char* Ledger_put(Ledger* map, uint64_t key, char* value) {
  if (value == nullptr) return Ledger_remove(map, key);
  char* before = nullptr;
  return store(*map, key, value, before) ? before : nullptr;
}

char* Ledger_remove(Ledger* map, uint64_t key) {
  const std::size_t slot = map->index.find(key);
  if (slot == KeyIndex::absent) return nullptr;
  const int bucket = bucketOf(key);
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

// ---------------------------------------------------------------------------
// The map file

namespace {

// White space of the "C" locale, whatever locale the calling program set.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text that begins every line of a prefix's map: the prefix trimmed of
// white space, ':' made ';' and ' ' made '_' (so no tag begins with another
// map's tag), and " : " after it. None when the trimmed prefix holds a line
// end, which would split every line of the map in two.
std::optional<std::string> lineTag(std::string_view prefix) {
  while (!prefix.empty() && isSpace(prefix.front())) prefix.remove_prefix(1);
  while (!prefix.empty() && isSpace(prefix.back())) prefix.remove_suffix(1);
  if (prefix.find('\n') != std::string_view::npos) return std::nullopt;
  std::string tag(prefix);
  for (char& c : tag) {
    if (c == ':') c = ';';
    if (c == ' ') c = '_';
  }
  return tag + " : ";
}

// The value of each byte as a hexadecimal digit, -1 for the other bytes.
constexpr std::array<std::int8_t, 256> hexDigits = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (int i = 0; i < 16; ++i) {
    digits[static_cast<unsigned char>("0123456789abcdef"[i])] = static_cast<std::int8_t>(i);
    digits[static_cast<unsigned char>("0123456789ABCDEF"[i])] = static_cast<std::int8_t>(i);
  }
  return digits;
}();

int hexDigit(char c) { return hexDigits[static_cast<unsigned char>(c)]; }

void skipSpace(std::string_view& text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
}

// A key as "%lx" reads it, like strtoull in base 16: white space, an
// optional sign, an optional "0x" before a digit, the digits; a number too
// large for 64 bits reads as the largest key.
std::optional<std::uint64_t> readKey(std::string_view& text) {
  skipSpace(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hexDigit(text[2]) >= 0)
    text.remove_prefix(2);
  if (text.empty() || hexDigit(text.front()) < 0) return std::nullopt;
  std::uint64_t key = 0;
  bool overflow = false;
  for (int digit = 0; !text.empty() && (digit = hexDigit(text.front())) >= 0; text.remove_prefix(1)) {
    overflow = overflow || key > UINT64_MAX >> 4;
    key = key << 4 | static_cast<std::uint64_t>(digit);
  }
  if (overflow) return UINT64_MAX;
  return negative ? 0 - key : key;
}

struct ParsedEntry {
  std::uint64_t key;
  std::string_view value;
};

// The text after the tag, read as "%lx : %s\n" reads it: the key, a colon
// with optional white space around it, and the value up to the first white
// space. Only a key with a value of one character at least is an entry. A
// NUL byte ends the text, as it ends a C string.
std::optional<ParsedEntry> parseEntry(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const std::optional<std::uint64_t> key = readKey(text);
  if (!key) return std::nullopt;
  skipSpace(text);
  if (text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  skipSpace(text);
  std::size_t length = 0;
  while (length < text.size() && !isSpace(text[length])) ++length;
  if (length == 0) return std::nullopt;
  return ParsedEntry{*key, text.substr(0, length)};
}

UniqueFd openFile(const char* path, int flags, mode_t mode) {
  for (;;) {
    const int fd = ::open(path, flags | O_CLOEXEC, mode);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EINTR) throwIoError();
  }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the path and waits for the exclusive lock on the file. While this
// process waited, the holder may have renamed a new file over the path; the
// lock on the old file then guards nothing, so the new one is opened and
// locked instead. Leaves the locked file's status in locked.
UniqueFd openLocked(const char* path, int flags, mode_t mode, struct stat& locked) {
  for (;;) {
    UniqueFd fd = openFile(path, flags, mode);
    while (::flock(fd.get(), LOCK_EX) != 0)
      if (errno != EINTR) throwIoError();
    if (::fstat(fd.get(), &locked) != 0) throwIoError();
    struct stat named {};
    if (::stat(path, &named) == 0) {
      if (sameFile(locked, named)) return fd;
    } else if (errno != ENOENT) {
      throwIoError();
    }
  }
}

// A map being filled by a load: owns the map and its values until released,
// so that a load that fails leaves nothing allocated. Each entry is stored a
// few lines after it was read, so that the index memory it needs is fetched
// while the lines in between are parsed.
class LoadingMap {
 public:
  LoadingMap() : map_(initLedger()) {
    if (map_ == nullptr) throw std::bad_alloc();
  }
  LoadingMap(const LoadingMap&) = delete;
  LoadingMap& operator=(const LoadingMap&) = delete;
  ~LoadingMap() {
    for (std::size_t i = 0; i < pendingCount_; ++i) std::free(pending_[(first_ + i) % pendingLimit].value);
    if (map_ == nullptr) return;
    forEachEntry(*map_, [](const LedgerEntry& entry) { std::free(entry.value); });
    Ledger_dispose(map_);
  }

  void put(std::uint64_t key, std::string_view value) {
    if (pendingCount_ == pendingLimit) storeOldest();
    auto* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    pending_[(first_ + pendingCount_++) % pendingLimit] = {key, copy};
    map_->index.prefetch(key);
  }

  Ledger* release() {
    while (pendingCount_ > 0) storeOldest();
    return std::exchange(map_, nullptr);
  }

 private:
  static constexpr std::size_t pendingLimit = 16;

  struct Pending {
    std::uint64_t key;
    char* value;
  };

  // In the order of the lines: a later line wins over an earlier one with
  // the same key.
  void storeOldest() {
    const Pending& oldest = pending_[first_];
    char* before = nullptr;
    if (!store(*map_, oldest.key, oldest.value, before)) throw std::bad_alloc();
    std::free(before);
    first_ = (first_ + 1) % pendingLimit;
    --pendingCount_;
  }

  Ledger* map_;
  Pending pending_[pendingLimit];
  std::size_t first_ = 0;
  std::size_t pendingCount_ = 0;
};

Ledger* loadMap(const char* fileName, const std::string& tag, std::string_view header, bool doLock) {
  struct stat locked {};
  const UniqueFd file = doLock ? openLocked(fileName, O_RDONLY, 0, locked) : openFile(fileName, O_RDONLY, 0);
  LoadingMap map;
  LineReader reader(file.get());
  if (!reader.consume(header)) return nullptr;
  std::string_view line;
  while (reader.nextLine(line)) {
    if (!line.starts_with(tag)) continue;
    if (const std::optional<ParsedEntry> entry = parseEntry(line.substr(tag.size()))) map.put(entry->key, entry->value);
  }
  return map.release();
}

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The new content of a map file, written beside it and renamed over it only
// once complete and on stable storage. Removed unless it was renamed.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& target) : path_(target + ".XXXXXX") {
    UniqueFd fd(::mkostemp(path_.data(), O_CLOEXEC));
    if (!fd) throwIoError();
    stream_.reset(::fdopen(fd.get(), "w"));
    if (stream_ == nullptr) {
      ::unlink(path_.c_str());  // the destructor does not run for a constructor that throws
      throwIoError();
    }
    static_cast<void>(fd.release());
    created_ = true;
    // The entries go in one piece; the other maps' lines, one by one,
    // through a buffer of some blocks.
    std::setvbuf(stream_.get(), nullptr, _IOFBF, 1 << 16);
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() {
    stream_.reset();
    if (created_) ::unlink(path_.c_str());
  }

  [[nodiscard]] std::FILE* stream() const { return stream_.get(); }

  // Gives the file the owner (where this process may) and the permission
  // bits of the file that it replaces.
  void takeAttributes(const struct stat& old) const {
    const int fd = ::fileno(stream_.get());
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give a file away: the new file stays
        // this process's own, as a file it writes anew would.
      }
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) throwIoError();
  }

  void renameOver(const std::string& target) {
    std::FILE* stream = stream_.get();
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0 || ::fsync(::fileno(stream)) != 0) throwIoError();
    if (std::fclose(stream_.release()) != 0) throwIoError();
    if (::rename(path_.c_str(), target.c_str()) != 0) throwIoError();
    created_ = false;
  }

 private:
  std::string path_;
  bool created_ = false;
  std::unique_ptr<std::FILE, FileCloser> stream_;
};

void write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// An entry line as "%s %lx : %s\n" prints it from the tag, the key and the
// value, put together piece by piece: formatted printing of a million lines
// would take most of the time of a save.
void appendEntryLine(std::string& lines, const std::string& tag, std::uint64_t key, std::string_view value) {
  char digits[16];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), key, 16).ptr;
  lines.append(tag).append(1, ' ').append(digits, end).append(" : ").append(value).append(1, '\n');
}

// The map's entry lines, in enumeration order; none when a value holds a
// line end (it would add lines to other maps). Made before the file is
// touched, so that such a value changes nothing, and outside the lock.
std::optional<std::string> entryLines(const Ledger& map, const std::string& tag) {
  // Values lie anywhere in memory: fetching a few entries ahead keeps the
  // walk from waiting on each one in turn.
  constexpr int lookahead = 8;
  std::string lines;
  lines.reserve(static_cast<std::size_t>(map.size) * (tag.size() + 32));
  for (int bucket = 0; bucket < bucketCount; ++bucket) {
    const LedgerEntry* entries = map.buckets[bucket];
    for (int i = 0; i < map.counts[bucket]; ++i) {
      if (i + lookahead < map.counts[bucket]) __builtin_prefetch(entries[i + lookahead].value);
      const std::string_view value = entries[i].value;
      if (value.find('\n') != std::string_view::npos) return std::nullopt;
      appendEntryLine(lines, tag, entries[i].key, value);
    }
  }
  return lines;
}

// The header, the lines of other maps in their order (when the old content
// begins with the header) and then this map's entry lines.
void writeContent(std::FILE* out, int oldFile, std::string_view header, const std::string& tag,
                  std::string_view entries) {
  write(out, header);
  LineReader old(oldFile);
  bool lineOpen = false;  // the last line kept has no line end
  if (old.consume(header)) {
    std::string_view line;
    while (old.nextLine(line)) {
      if (line.starts_with(tag)) continue;
      write(out, line);
      lineOpen = !line.ends_with('\n');
    }
  }
  // Without this, the first entry would join the last line and be lost.
  if (lineOpen && !entries.empty()) std::fputc('\n', out);
  write(out, entries);
}

// The path with its symbolic links resolved, so that replacing the file
// replaces the file that a link names and not the link.
std::string resolvedPath(const char* path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
  if (resolved == nullptr) throwIoError();
  return resolved.get();
}

std::string directoryOf(const std::string& absolutePath) {
  const std::size_t slash = absolutePath.rfind('/');
  return slash == 0 ? "/" : absolutePath.substr(0, slash);
}

int saveMap(const Ledger& map, const char* fileName, const std::string& tag, std::string_view header) {
  const std::optional<std::string> entries = entryLines(map, tag);
  if (!entries) return -1;
  struct stat locked {};
  const UniqueFd file = openLocked(fileName, O_RDWR | O_CREAT, 0666, locked);
  const std::string target = resolvedPath(fileName);
  const UniqueFd directory = openFile(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY, 0);
  ReplacementFile replacement(target);
  replacement.takeAttributes(locked);
  writeContent(replacement.stream(), file.get(), header, tag, *entries);
  replacement.renameOver(target);
  // The rename is only durable once the directory is; some file systems
  // cannot sync a directory at all (EINVAL), and that is no error.
  if (::fsync(directory.get()) != 0 && errno != EINVAL) return -1;
  return 0;
}

}  // namespace

Ledger* Ledger_load(const char* fileName, const char* prefix, const char* header, int doLock) {
  if (fileName == nullptr || prefix == nullptr || header == nullptr) return nullptr;
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    return tag ? loadMap(fileName, *tag, header, doLock != 0) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

int Ledger_save(const Ledger* map, const char* fileName, const char* prefix, const char* header) {
  if (map == nullptr || fileName == nullptr || prefix == nullptr || header == nullptr) return -1;
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    return tag ? saveMap(*map, fileName, *tag, header) : -1;
  } catch (...) {
    return -1;
  }
}
