// The map file on disk. The path is resolved once, into a directory held
// open and a name in it; the file read, locked and replaced is the one under
// that name, and every later step works relative to the directory, so that
// no change of a symbolic link in between redirects a save.
//
// A save writes the new content into a new file beside the map and renames
// it over the map: a reader, a crash or an error sees the old content or the
// new one whole. Where the directory refuses the new file or the rename, or
// the map has more than one name, it rewrites the map in place instead.

#include "map_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "line_format.h"
#include "map.h"

namespace tolva::ledger {
namespace {

// ---------------------------------------------------------------------------
// Finding the file

UniqueFd openDirectory(FileSystem& fs, int at, const char* name) {
  const int fd = fs.openAt(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) throwIoError();
  return {fs, fd};
}

// Where a map file lives: its directory, held open, and its name there,
// which is no symbolic link (or does not exist yet).
struct Place {
  UniqueFd directory;
  std::string name;
};

constexpr int linkLimit = 40;  // links followed in one path, as the kernel allows

// Anyone may put a link into a sticky directory that anyone can write (/tmp),
// pointing anywhere: such a link is followed only when it belongs to this
// process's user or to the directory's owner, whatever the kernel's own
// setting for that is.
void checkLinkMayBeFollowed(FileSystem& fs, int directory, const struct stat& link) {
  struct stat holder {};
  if (fs.stat(directory, holder) != 0) throwIoError();
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  if ((holder.st_mode & shared) != shared || link.st_uid == holder.st_uid || link.st_uid == ::geteuid()) return;
  throwIoError(EACCES);
}

std::string readLink(FileSystem& fs, int directory, const std::string& name, off_t sizeHint) {
  std::string target(static_cast<std::size_t>(std::max<off_t>(sizeHint, 64)) + 1, '\0');
  for (;;) {
    const ssize_t n = fs.readLinkAt(directory, name.c_str(), target.data(), target.size());
    if (n < 0) throwIoError();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Walks the path one name at a time through directory descriptors, following
// symbolic links as the kernel would, but by the rule above.
Place resolve(FileSystem& fs, std::string_view path) {
  if (path.empty()) throwIoError(ENOENT);
  std::string rest(path);
  UniqueFd directory = openDirectory(fs, AT_FDCWD, rest.front() == '/' ? "/" : ".");
  for (int links = 0;;) {
    const std::size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) throwIoError(EISDIR);  // the path names a directory
    const std::size_t stop = std::min(rest.find('/', start), rest.size());
    std::string name = rest.substr(start, stop - start);
    rest.erase(0, stop);
    const bool last = rest.find_first_not_of('/') == std::string::npos;
    if (last && !rest.empty()) throwIoError(EISDIR);  // "name/" names a directory
    if (name == "." || name == "..") {
      if (last) throwIoError(EISDIR);
      directory = openDirectory(fs, directory.get(), name.c_str());
      continue;
    }
    struct stat status {};
    if (fs.statAt(directory.get(), name.c_str(), status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) return {std::move(directory), std::move(name)};
      throwIoError();
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > linkLimit) throwIoError(ELOOP);
      checkLinkMayBeFollowed(fs, directory.get(), status);
      const std::string target = readLink(fs, directory.get(), name, status.st_size);
      if (target.empty()) throwIoError(ENOENT);
      if (target.front() == '/') directory = openDirectory(fs, AT_FDCWD, "/");
      rest.insert(0, target);
      continue;
    }
    if (last) return {std::move(directory), std::move(name)};
    directory = openDirectory(fs, directory.get(), name.c_str());
  }
}

// ---------------------------------------------------------------------------
// Opening and locking it

// Only a regular file is a map file: a FIFO or a device could block for
// ever, read without end, or be replaced by a regular file.
void requireRegular(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) throwIoError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the place's name still refers to the file.
bool namesFile(FileSystem& fs, const Place& place, const struct stat& file) {
  struct stat named {};
  if (fs.statAt(place.directory.get(), place.name.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0)
    return sameFile(file, named);
  if (errno != ENOENT) throwIoError();
  return false;
}

// Opens the map file, creating it when flags hold O_CREAT, and refuses
// anything but a regular file: what the name refers to is checked before it
// is opened (a device is not even opened), and what was opened after,
// without waiting on it (O_NONBLOCK, cleared once it is known to be a file).
// Leaves the file's status in status.
UniqueFd openRegular(FileSystem& fs, const Place& place, int flags, struct stat& status) {
  if (fs.statAt(place.directory.get(), place.name.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0) {
    requireRegular(status);
    flags &= ~O_CREAT;  // an existing file is opened as it is, wherever it lies
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    throwIoError();
  }
  const int fd = fs.openAt(place.directory.get(), place.name.c_str(),
                           flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) throwIoError();
  UniqueFd file(fs, fd);
  if (fs.stat(fd, status) != 0) throwIoError();
  requireRegular(status);
  // Of the flags that F_SETFL changes, none is wanted, O_NONBLOCK least.
  if (fs.setStatusFlags(fd, 0) != 0) throwIoError();
  return file;
}

// Opens the map file and waits for its exclusive lock. While this process
// waited, the holder may have renamed a new file over the name; the lock on
// the old file then guards nothing, so the new one is opened and locked
// instead. A signal that interrupts the wait ends it (EINTR), so that a
// caller can bound the wait with alarm(). Leaves the locked file's status in
// locked.
UniqueFd openLocked(FileSystem& fs, const Place& place, int flags, struct stat& locked) {
  for (;;) {
    UniqueFd file = openRegular(fs, place, flags, locked);
    if (fs.lock(file.get()) != 0) throwIoError();
    if (fs.stat(file.get(), locked) != 0) throwIoError();
    if (namesFile(fs, place, locked)) return file;
  }
}

// ---------------------------------------------------------------------------
// Reading a map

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

  // Room for about count entries at once, so that the index does not
  // grow, and move every key, step by step.
  void expect(std::size_t count) { static_cast<void>(reserve(*map_, count)); }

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

// How many of the map's lines a file of the given size holds, judged by the
// lines read ahead: the share of the map's lines there, over the whole file.
std::size_t expectedEntries(std::string_view ahead, const std::string& tag, off_t fileSize) {
  if (ahead.empty()) return 0;
  std::size_t lines = ahead.starts_with(tag) ? 1 : 0;
  const std::string lineStart = "\n" + tag;
  for (std::size_t at = ahead.find(lineStart); at != std::string_view::npos; at = ahead.find(lineStart, at + 1))
    ++lines;
  return static_cast<std::size_t>(static_cast<double>(lines) / static_cast<double>(ahead.size()) *
                                  static_cast<double>(fileSize));
}

Ledger* loadMap(FileSystem& fs, const char* fileName, const std::string& tag, std::string_view header, bool doLock) {
  const Place place = resolve(fs, fileName);
  struct stat status {};
  const UniqueFd file = doLock ? openLocked(fs, place, O_RDONLY, status) : openRegular(fs, place, O_RDONLY, status);
  LoadingMap map;
  LineReader reader(fs, file.get(), ioBlockSize(status.st_size));
  if (!reader.consume(header)) throwIoError(EINVAL);
  // The first block read tells how many entries to expect.
  if (!reader.nextLine()) return map.release();
  map.expect(expectedEntries(reader.readAhead(), tag, status.st_size));
  do {
    if (reader.peek(tag.size()).starts_with(tag)) {
      reader.advance(tag.size());
      if (const std::optional<ParsedEntry> entry = parseEntry(reader)) map.put(entry->key, entry->value);
    }
    reader.skipRest();
  } while (reader.nextLine());
  return map.release();
}

// ---------------------------------------------------------------------------
// Writing the new content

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

struct Content {
  std::string_view header;
  const std::string& tag;
  std::string_view entries;

  // At most what the new content of a file of the given size holds.
  [[nodiscard]] off_t sizeAfter(off_t oldSize) const {
    return oldSize + static_cast<off_t>(header.size() + entries.size() + 1);
  }
};

// The header, the lines of other maps in their order (when the old content
// begins with the header) and then this map's entry lines. Every byte is
// written after the byte of the old content at its position was read, which
// is what lets the same file be both the old content and the output.
template <typename Out>
void writeContent(Out& out, LineReader& old, const Content& content) {
  out.write(content.header);
  bool lineOpen = false;  // the last line kept has no line end
  if (old.consume(content.header)) {
    while (old.nextLine()) {
      if (old.peek(content.tag.size()).starts_with(content.tag)) {
        old.skipRest();
        continue;
      }
      lineOpen = !old.copyRest(out);
    }
  }
  // Without this, the first entry would join the last line and be lost.
  if (lineOpen && !content.entries.empty()) out.write("\n");
  out.write(content.entries);
}

// Counts what writeContent writes.
struct Counter {
  off_t size = 0;
  void write(std::string_view text) { size += static_cast<off_t>(text.size()); }
};

// Writes a file from its start, gathering small pieces into blocks.
class FileWriter {
 public:
  FileWriter(FileSystem& fs, int fd, std::size_t capacity)
      : fs_(fs), fd_(fd), buffer_(new char[capacity]), capacity_(capacity) {}

  void write(std::string_view text) {
    if (used_ + text.size() > capacity_ || text.size() >= capacity_ / 2) flush();
    if (text.size() >= capacity_ / 2) {
      writeOut(text);
      return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  void flush() {
    writeOut({buffer_.get(), used_});
    used_ = 0;
  }

  [[nodiscard]] off_t written() const { return offset_; }

 private:
  void writeOut(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = fs_.writeAt(fd_, text.data(), text.size(), offset_);
      if (n < 0) {
        if (errno == EINTR) continue;
        throwIoError();
      }
      offset_ += n;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  FileSystem& fs_;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  off_t offset_ = 0;
};

// The failures with which a directory refuses a new file, its name or the
// rename, or a disk the room for a second copy of the map: the rewrite in
// place still serves then.
bool refusedHere(int error) {
  return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT || error == ENAMETOOLONG ||
         error == EEXIST;
}

// Whether the failure of the last call is one of those, or else throws it.
bool refusedOrThrow() {
  if (refusedHere(errno)) return true;
  throwIoError();
}

// The new content, written beside the map and renamed over it once complete
// and on stable storage. It is made unnamed (O_TMPFILE) where the file
// system can, and named only just before the rename; elsewhere it has the
// temporary name from the start. A crash can leave only that name, which
// the next save removes while it holds the lock.
class Replacement {
 public:
  Replacement(FileSystem& fs, const Place& place, std::string name) : fs_(fs), place_(place), name_(std::move(name)) {}
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() {
    if (!named_) return;
    const int saved = errno;
    fs_.unlinkAt(place_.directory.get(), name_.c_str());
    errno = saved;
  }

  // False when the directory refuses a new file.
  bool create() {
    const int directory = place_.directory.get();
    int fd = fs_.openAt(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {  // no unnamed files here
      fd = fs_.openAt(directory, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      named_ = fd >= 0;
    }
    if (fd < 0) return !refusedOrThrow();
    file_ = UniqueFd(fs_, fd);
    return true;
  }

  [[nodiscard]] int fd() const { return file_.get(); }

  // Gives the new file the group and mode of the old one, and its owner
  // where this process may (a privileged one, or the owner itself). False
  // when not even the group can be kept.
  bool keepAttributes(const struct stat& old) {
    struct stat made {};
    if (fs_.stat(fd(), made) != 0) throwIoError();
    bool ownerKept = made.st_uid == old.st_uid;
    if (!ownerKept || made.st_gid != old.st_gid) {
      if (fs_.changeOwner(fd(), old.st_uid, old.st_gid) == 0) {
        ownerKept = true;
      } else if (errno != EPERM) {
        throwIoError();
      } else if (made.st_gid != old.st_gid && fs_.changeOwner(fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        if (errno != EPERM) throwIoError();
        return false;
      }
    }
    // A file that changes hands loses its set-ID bits, as the kernel clears
    // them when another user writes a file.
    const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
    if (fs_.changeMode(fd(), mode) != 0) throwIoError();
    return true;
  }

  // Syncs the new file, names it and renames it over the map, if the map's
  // name still refers to the locked file. False when the directory refuses.
  bool renameOver(const struct stat& locked) {
    const int directory = place_.directory.get();
    if (fs_.sync(fd()) != 0) return !refusedOrThrow();
    if (!named_) {
      if (fs_.linkUnnamed(fd(), directory, name_.c_str()) != 0) return !refusedOrThrow();
      named_ = true;
    }
    // Someone who does not take the lock replaced the map: this content is
    // no longer the map's next one.
    if (!namesFile(fs_, place_, locked)) throwIoError(EAGAIN);
    if (fs_.renameAt(directory, name_.c_str(), place_.name.c_str()) != 0) return !refusedOrThrow();
    named_ = false;
    file_.close();
    return true;
  }

 private:
  FileSystem& fs_;
  const Place& place_;
  std::string name_;
  bool named_ = false;
  UniqueFd file_;
};

// The rename is only durable once the directory is. A directory that this
// process may not read is synced with its whole file system; some file
// systems cannot sync a directory at all (EINVAL), and that is no error.
void syncDirectory(FileSystem& fs, const Place& place, int file) {
  const int fd = fs.openAt(place.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno != EACCES || fs.syncFileSystem(file) != 0) throwIoError();
    return;
  }
  const UniqueFd directory(fs, fd);
  if (fs.sync(fd) != 0 && errno != EINVAL) throwIoError();
}

// Replaces the map by a new file; false, with nothing changed, when the
// directory or the disk refuses.
bool replaceByRename(FileSystem& fs, const Place& place, int file, const struct stat& locked,
                     const std::string& temporary, const Content& content) {
  Replacement replacement(fs, place, temporary);
  if (!replacement.create() || !replacement.keepAttributes(locked)) return false;
  try {
    FileWriter out(fs, replacement.fd(), ioBlockSize(content.sizeAfter(locked.st_size)));
    LineReader old(fs, file, ioBlockSize(locked.st_size));
    writeContent(out, old, content);
    out.flush();
  } catch (const IoError& error) {
    if (refusedHere(error.error)) return false;
    throw;
  }
  if (!replacement.renameOver(locked)) return false;
  syncDirectory(fs, place, file);
  return true;
}

// The rewrite in place: the map keeps its inode, and with it every name, its
// owner, group and mode. It is not atomic: a crash while writing leaves a mix
// of the old and the new content. The room is reserved first, so that a
// full disk fails the save before anything is written.
void rewriteInPlace(FileSystem& fs, int file, const struct stat& locked, const Content& content) {
  Counter counter;
  {
    LineReader old(fs, file, ioBlockSize(locked.st_size));
    writeContent(counter, old, content);
  }
  if (counter.size > locked.st_size && fs.allocate(file, counter.size) != 0 && errno != EOPNOTSUPP) throwIoError();
  FileWriter out(fs, file, ioBlockSize(counter.size));
  LineReader old(fs, file, ioBlockSize(locked.st_size));
  writeContent(out, old, content);
  out.flush();
  if (fs.truncate(file, out.written()) != 0 || fs.sync(file) != 0) throwIoError();
}

// A save that crashed between naming its new file and the rename left it
// behind; only the holder of the lock may remove it. A name that cannot be
// removed makes the save rewrite in place.
void removeLeftover(FileSystem& fs, const Place& place, const std::string& temporary) {
  static_cast<void>(fs.unlinkAt(place.directory.get(), temporary.c_str()));
}

void saveMap(FileSystem& fs, const Ledger& map, const char* fileName, const std::string& tag, std::string_view header) {
  const std::optional<std::string> entries = entryLines(map, tag);
  if (!entries) throwIoError(EINVAL);
  const Place place = resolve(fs, fileName);
  struct stat locked {};
  const UniqueFd file = openLocked(fs, place, O_RDWR | O_CREAT, locked);
  const std::string temporary = temporaryName(place.name, fs.nameMax(place.directory.get()));
  removeLeftover(fs, place, temporary);
  const Content content{header, tag, *entries};
  if (locked.st_nlink == 1 && replaceByRename(fs, place, file.get(), locked, temporary, content)) return;
  rewriteInPlace(fs, file.get(), locked, content);
}

// 64-bit FNV-1a: a short, stable digest of a name.
std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

std::string temporaryName(const std::string& name, long nameMax) {
  constexpr std::string_view mark = ".ledger-new";
  const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
  std::string temporary = ".";
  if (1 + name.size() + mark.size() <= limit) return temporary.append(name).append(mark);
  // A long name keeps its start, and a digest of the whole tells it from
  // other names with the same start; the result is as long as the name.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(digest(name)));
  const std::size_t added = 1 + 16 + mark.size();
  return temporary.append(name, 0, name.size() > added ? name.size() - added : 0).append(hash).append(mark);
}

}  // namespace tolva::ledger

// The exported entry points: failures that the code expects become the
// failure result, with their errno; anything else is a fault and ends the
// program.

namespace tolva::ledger {

Ledger* loadLedger(FileSystem& fs, const char* fileName, const char* prefix, const char* header, int doLock) {
  if (fileName == nullptr || prefix == nullptr || header == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    if (tag) return loadMap(fs, fileName, *tag, header, doLock != 0);
    errno = EINVAL;
  } catch (const IoError& error) {
    errno = error.error;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return nullptr;
}

int saveLedger(FileSystem& fs, const Ledger* map, const char* fileName, const char* prefix, const char* header) {
  if (map == nullptr || fileName == nullptr || prefix == nullptr || header == nullptr) {
    errno = EINVAL;
    return -1;
  }
  try {
    const std::optional<std::string> tag = lineTag(prefix);
    if (tag) {
      saveMap(fs, *map, fileName, *tag, header);
      return 0;
    }
    errno = EINVAL;
  } catch (const IoError& error) {
    errno = error.error;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return -1;
}

}  // namespace tolva::ledger

Ledger* Ledger_load(const char* fileName, const char* prefix, const char* header, int doLock) {
  return tolva::ledger::loadLedger(tolva::ledger::systemFileSystem(), fileName, prefix, header, doLock);
}

int Ledger_save(const Ledger* map, const char* fileName, const char* prefix, const char* header) {
  return tolva::ledger::saveLedger(tolva::ledger::systemFileSystem(), map, fileName, prefix, header);
}
