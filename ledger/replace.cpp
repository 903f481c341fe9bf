// How a save replaces a map file's content. It writes the new content into
// a new file beside the map and renames it over the map: a reader, a crash
// or an error sees the old content or the new one whole. Where the directory
// refuses the new file or the rename, or the map has more than one name, it
// rewrites the map in place instead.

#include "replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "line_reader.h"

namespace tolva::ledger {
namespace {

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

// 64-bit FNV-1a: a short, stable digest of a name.
std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

void replaceContent(FileSystem& fs, const Place& place, int file, const struct stat& locked, const Content& content) {
  const std::string temporary = temporaryName(place.name, fs.nameMax(place.directory.get()));
  removeLeftover(fs, place, temporary);
  if (locked.st_nlink == 1 && replaceByRename(fs, place, file, locked, temporary, content)) return;
  rewriteInPlace(fs, file, locked, content);
}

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
