// How a save replaces a map file's content (ledger(3) gives the rules that
// callers see).
//
// It writes the new content into a new file beside the map and renames it
// over the map: a reader, a crash or an error sees the old content or the
// new one whole. Where that cannot serve (the directory refuses the new file
// or the rename, the new file cannot get the map's group or mode, or the map
// has more than one name), it rewrites the map in place, in an order that
// loses nothing either (rewriteInPlace).

#include "replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout.h"
#include "line_reader.h"

namespace tolva::ledger {
namespace {

// ---------------------------------------------------------------------------
// The new content

// The header, the lines of other maps in their order (when the old content
// begins with the header) and then this map's entry lines. A kept line is
// written without its line end, which follows when the next kept line does.
template <typename Out>
void writeContent(Out& out, LineReader& old, const Content& content) {
  out.write(content.header);
  bool written = false;  // a kept line was written up to its line end
  bool ended = false;    // ... which it has in the old content
  bool hasText = false;  // ... and it holds more than its line end
  if (old.consume(content.header)) {
    while (old.nextLine()) {
      if (old.peek(content.tag.size()).starts_with(content.tag)) {
        old.skipRest();
        old.forEachHeldLine([&](std::string_view line) { return line.starts_with(content.tag); });
        continue;
      }
      if (written) out.write("\n");
      hasText = old.peek(1) != "\n";
      ended = old.copyRest(out);
      written = true;
    }
  }
  // The line end just before a fence is the fence's: the line it ends was
  // the content's last, without a line end, and an empty line there was none.
  if (old.stoppedAtFence()) {
    ended = false;
    written = written && hasText;
  }
  // Without a line end, the first entry would join the last line and be lost.
  if (written && (ended || !content.entries.empty())) out.write("\n");
  content.entries.writeTo(out);
}

// Counts what writeContent writes.
struct Counter {
  off_t size = 0;
  void write(std::string_view text) { size += static_cast<off_t>(text.size()); }
};

// Writes a file from an offset on, gathering small pieces into blocks. What
// it has written goes out to the device while it writes on, so that the
// sync that follows has little left to wait for.
class FileWriter {
 public:
  FileWriter(FileSystem& fs, int fd, std::size_t capacity, off_t start = 0)
      : fs_(fs),
        fd_(fd),
        buffer_(new char[capacity]),
        capacity_(capacity),
        start_(start),
        offset_(start),
        writtenOut_(start) {}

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

  // What was written, the bytes still gathered left out.
  [[nodiscard]] off_t written() const { return offset_ - start_; }

 private:
  static constexpr off_t writebackStep = off_t{8} << 20;

  void writeOut(std::string_view text) {
    writeExactly(fs_, fd_, text, offset_);
    offset_ += static_cast<off_t>(text.size());
    // Only advice: a file system that cannot is synced as it is.
    if (offset_ - writtenOut_ < writebackStep) return;
    static_cast<void>(fs_.startWriteback(fd_, writtenOut_, offset_ - writtenOut_));
    writtenOut_ = offset_;
  }

  FileSystem& fs_;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  off_t start_;
  off_t offset_;
  off_t writtenOut_;  // how far writeback was started
};

// Passes the bytes on and sums them up.
struct SummingWriter {
  FileWriter& out;
  Checksum sum;
  void write(std::string_view text) {
    sum.update(text);
    out.write(text);
  }
};

// ---------------------------------------------------------------------------
// A new file renamed over the map

// The failures with which a directory refuses a new file, its name or the
// rename, or a quota the room for it (the map itself may belong to a user
// with room to spare): the rewrite in place still serves then. A full disk
// does not count: the rewrite in place needs more room than a new file.
bool refusedHere(int error) { return error == EACCES || error == EPERM || error == EDQUOT || error == ENAMETOOLONG; }

// Throws the failure of the last call unless it is one of those.
void throwUnlessRefused() {
  if (!refusedHere(errno)) throwIoError();
}

// The failures with which a file system refuses to set a file's owner or
// mode: the call is not allowed, or the file system keeps none.
bool attributesRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

constexpr std::string_view temporaryMark = ".ledger-";
constexpr std::size_t randomDigits = 16;

// Sixteen random hexadecimal digits, so that nobody can tell a save's
// temporary name in advance and take it first.
std::string randomDigitsText() {
  std::uint64_t value = 0;
  while (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
    if (errno != EINTR) throwIoError();
  char text[randomDigits + 1];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// A taken name is tried again under another random one, this many times.
constexpr int nameAttempts = 16;

// The new content, written beside the map and renamed over it once complete
// and on stable storage. It is made unnamed (O_TMPFILE) where the file
// system can, and named only just before the rename; elsewhere it has a
// temporary name from the start. A crash can leave only that name, which a
// later save removes while it holds the lock (removeLeftovers).
class Replacement {
 public:
  Replacement(FileSystem& fs, const Place& place, std::string stem) : fs_(fs), place_(place), stem_(std::move(stem)) {}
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
      claimName([&](const char* name) {
        fd = fs_.openAt(directory, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0;
      });
    }
    if (fd < 0) {
      throwUnlessRefused();
      return false;
    }
    file_ = UniqueFd(fs_, fd);
    return true;
  }

  [[nodiscard]] int fd() const { return file_.get(); }

  // Gives the new file the group and mode of the old one, and its owner
  // where this process may (a privileged one, or the owner itself). A file
  // system that keeps no owners or modes refuses to set them, which is no
  // error when the new file already has what the old one has. False when not
  // even the group and the mode can be kept.
  bool keepAttributes(const struct stat& old) {
    struct stat made {};
    if (fs_.stat(fd(), made) != 0) throwIoError();
    bool ownerKept = made.st_uid == old.st_uid;
    if (!ownerKept || made.st_gid != old.st_gid) {
      if (fs_.changeOwner(fd(), old.st_uid, old.st_gid) == 0) {
        ownerKept = true;
      } else if (!attributesRefused(errno)) {
        throwIoError();
      } else if (made.st_gid != old.st_gid && fs_.changeOwner(fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        if (!attributesRefused(errno)) throwIoError();
        return false;
      }
    }
    // A file that changes hands loses its set-ID bits, as the kernel clears
    // them when another user writes a file.
    const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
    if ((made.st_mode & 07777) == mode || fs_.changeMode(fd(), mode) == 0) return true;
    if (!attributesRefused(errno)) throwIoError();
    return false;
  }

  enum class Outcome { renamed, refused, replaced };

  // Syncs the new file, names it and renames it over the map, if the map's
  // name still refers to the locked file.
  Outcome renameOver(const struct stat& locked) {
    const int directory = place_.directory.get();
    if (fs_.sync(fd()) != 0 ||
        (!named_ && !claimName([&](const char* name) { return fs_.linkUnnamed(fd(), directory, name) == 0; }))) {
      throwUnlessRefused();
      return Outcome::refused;
    }
    // Someone who does not take the lock replaced the map: this content is
    // no longer the map's next one.
    if (!namesFile(fs_, place_, locked)) return Outcome::replaced;
    if (fs_.renameAt(directory, name_.c_str(), place_.name.c_str()) != 0) {
      throwUnlessRefused();
      return Outcome::refused;
    }
    named_ = false;
    file_.close();
    return Outcome::renamed;
  }

 private:
  // Gives the new file a temporary name that claim() takes (true) where it
  // is free; a taken name (EEXIST) is tried again under another. False, with
  // errno, when no name was taken.
  template <typename Claim>
  bool claimName(Claim claim) {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
      name_ = stem_ + randomDigitsText();
      if (claim(name_.c_str())) return named_ = true;
      if (errno != EEXIST) return false;
    }
    return false;
  }

  FileSystem& fs_;
  const Place& place_;
  std::string stem_;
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

// Replaces the map by a new file made from the old content.
Replacement::Outcome replaceByRename(FileSystem& fs, const Place& place, int file, const struct stat& locked,
                                     const std::string& stem, const Content& content, Extent old) {
  Replacement replacement(fs, place, stem);
  if (!replacement.create() || !replacement.keepAttributes(locked)) return Replacement::Outcome::refused;
  try {
    FileWriter out(fs, replacement.fd(), ioBlockSize(old.size() + static_cast<off_t>(content.header.size())));
    LineReader reader(fs, file, old);
    writeContent(out, reader, content);
    out.flush();
  } catch (const IoError& error) {
    if (refusedHere(error.error)) return Replacement::Outcome::refused;
    throw;
  }
  const Replacement::Outcome outcome = replacement.renameOver(locked);
  if (outcome == Replacement::Outcome::renamed) syncDirectory(fs, place, file);
  return outcome;
}

// A save that crashed between naming its new file and the rename left it
// behind; only the holder of the lock may remove it, and only its own
// user's. A directory that cannot be listed keeps them.
void removeLeftovers(FileSystem& fs, const Place& place, const std::string& stem) {
  std::vector<std::string> names;
  if (fs.listNames(place.directory.get(), names) != 0) return;
  for (const std::string& name : names) {
    struct stat status {};
    if (!isTemporaryName(name, stem) ||
        fs.statAt(place.directory.get(), name.c_str(), status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
    static_cast<void>(fs.unlinkAt(place.directory.get(), name.c_str()));
  }
}

// ---------------------------------------------------------------------------
// The rewrite in place
//
// The map keeps its inode, and with it every name, its owner, group and
// mode. The order of the steps is what lets a crash at any point lose
// nothing, be it a kill (every write made so far stays) or a power loss
// (only what was synced is sure to be on disk, and of what was written since,
// any of its pages may be):
//
//  1. Room: the file's growth is reserved where the file system can; where
//     it cannot, step 3 writes the growth out. Without room, the save fails
//     and leaves the file as it was.
//  2. Fence, synced: a reader stops at the fence, after the old content, so
//     that what step 3 writes after it is never read while it is incomplete.
//  3. Copy, synced: the whole new content, past the old content and past
//     where the new one will end, then the copy record at the end of the
//     file. Once the record is on disk (its checksum tells a whole copy from
//     a torn one), readers read the copy: the new content.
//  4. Front, synced: the new content copied from the copy to the file's
//     start, where nobody reads now.
//  5. Truncation, synced: the file ends with the new content; the copy, its
//     record and the fence are gone.
//
// Until step 3 is synced, a reader reads the old content, up to the fence;
// from then on, the new content, from the copy until step 5 and from the
// start after it. Every line it reads is whole and was written by a save,
// and the old content is read in full before anything is written over it.
// A crash after step 3 leaves the copy in use, which the next rewrite in
// place first copies to the start (steps 4 and 5), and a rename reads.

// Where the copy goes: on a page of its own past both the old content (and
// the fence after it) and the new content's end, so that step 4 writes
// nothing of it.
constexpr off_t pageSize = 4096;

off_t copyStart(off_t oldSize, off_t newSize) {
  const off_t past = std::max(oldSize + static_cast<off_t>(fenceRecord.size()), newSize);
  return (past + pageSize - 1) / pageSize * pageSize;
}

void sync(FileSystem& fs, int file) {
  if (fs.sync(file) != 0) throwIoError();
}

// Steps 4 and 5: the copy to the start, then the file cut to its length.
void moveToStart(FileSystem& fs, int file, Extent copy) {
  const std::size_t block = ioBlockSize(copy.size());
  const std::unique_ptr<char[]> buffer(new char[block]);
  for (off_t done = 0; done < copy.size();) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block), copy.size() - done));
    if (!readExactly(fs, file, buffer.get(), n, copy.begin + done)) throwIoError(EAGAIN);  // cut short behind the lock
    writeExactly(fs, file, {buffer.get(), n}, done);
    done += static_cast<off_t>(n);
  }
  sync(fs, file);
  if (fs.truncate(file, copy.size()) != 0) throwIoError();
  sync(fs, file);
}

// Writes zeros from begin to end: the room that a file system without
// fallocate reserves no other way. They lie after the fence.
void writeZeros(FileSystem& fs, int file, off_t begin, off_t end) {
  const std::size_t block = ioBlockSize(end - begin);
  const std::unique_ptr<char[]> zeros(new char[block]());
  for (off_t at = begin; at < end;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block), end - at));
    writeExactly(fs, file, {zeros.get(), n}, at);
    at += static_cast<off_t>(n);
  }
}

// Steps 1 to 3, from the old content that starts the file; the copy that
// step 3 wrote. On a failure, the file is cut back to its old size, which
// leaves it as it was.
Extent writeCopy(FileSystem& fs, int file, off_t oldSize, const Content& content) {
  Counter counter;
  {
    LineReader old(fs, file, {0, oldSize});
    writeContent(counter, old, content);
  }
  const off_t start = copyStart(oldSize, counter.size);
  const Extent copy{start, start + counter.size};
  const bool reserved = fs.allocate(file, copy.end + copyRecordSize) == 0;
  if (!reserved && errno != EOPNOTSUPP) throwIoError();
  try {
    writeExactly(fs, file, fenceRecord, oldSize);
    sync(fs, file);
    if (!reserved) writeZeros(fs, file, oldSize + static_cast<off_t>(fenceRecord.size()), copy.begin);
    FileWriter out(fs, file, ioBlockSize(copy.size()), copy.begin);
    SummingWriter summing{out, {}};
    LineReader old(fs, file, {0, oldSize});
    writeContent(summing, old, content);
    out.flush();
    // Only a process that does not take the lock could have changed it.
    if (out.written() != copy.size()) throwIoError(EAGAIN);
    writeExactly(fs, file, copyRecord(copy, summing.sum), copy.end);
    sync(fs, file);
  } catch (const IoError&) {
    const int saved = errno;
    if (fs.truncate(file, oldSize) == 0) static_cast<void>(fs.sync(file));
    errno = saved;
    throw;
  }
  return copy;
}

void rewriteInPlace(FileSystem& fs, int file, const Layout& old, const Content& content) {
  off_t size = old.content.end;
  if (old.copied) {
    moveToStart(fs, file, old.content);
    size = old.content.size();
  }
  moveToStart(fs, file, writeCopy(fs, file, size, content));
}

// 64-bit FNV-1a: a short, stable digest of a name.
std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

bool replaceContent(FileSystem& fs, const Place& place, int file, const struct stat& locked, const Content& content) {
  const std::string stem = temporaryStem(place.name, fs.nameMax(place.directory.get()));
  removeLeftovers(fs, place, stem);
  const Layout old = layoutOf(fs, file, locked.st_size);
  if (locked.st_nlink == 1) {
    const Replacement::Outcome outcome = replaceByRename(fs, place, file, locked, stem, content, old.content);
    if (outcome != Replacement::Outcome::refused) return outcome == Replacement::Outcome::renamed;
  }
  rewriteInPlace(fs, file, old, content);
  return namesFile(fs, place, locked);
}

std::string temporaryStem(const std::string& name, long nameMax) {
  const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
  std::string stem = ".";
  if (1 + name.size() + temporaryMark.size() + randomDigits <= limit) return stem.append(name).append(temporaryMark);
  // A long name keeps its start, and a digest of the whole tells it from
  // other names with the same start; the result is as long as the limit.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, digest(name));
  const std::size_t added = 1 + 16 + temporaryMark.size() + randomDigits;
  return stem.append(name, 0, limit > added ? std::min(name.size(), limit - added) : 0)
      .append(hash)
      .append(temporaryMark);
}

bool isTemporaryName(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem) || name.size() != stem.size() + randomDigits) return false;
  name.remove_prefix(stem.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tolva::ledger
