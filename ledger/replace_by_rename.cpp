// The new content is written into a new file beside the map, synced, and
// renamed over the map; then the directory is synced, so that the rename
// survives a power loss too.

#include "replace_by_rename.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "file_writer.h"
#include "hex_text.h"

namespace tolva::ledger {
namespace {

// The failures with which a directory refuses a new file, its name or the
// rename, or a quota the room for it (the map itself may belong to a user
// with room to spare): the rewrite in place still serves then. A full disk
// does not count: the rewrite in place needs more room than a new file.
bool refusedHere(int error) {
  return error == EACCES || error == EPERM || error == ENAMETOOLONG || isQuotaExceeded(error);
}

// Throws the failure of the last call unless it is one of those.
void throwUnlessRefused() {
  if (!refusedHere(errno)) throwIoError();
}

constexpr std::string_view temporaryMark = ".ledger-";
constexpr std::size_t randomDigits = 16;

// Sixteen random hexadecimal digits, so that nobody can tell a save's
// temporary name in advance and take it first.
std::string randomDigitsText(FileSystem& fs) { return sixteenDigits(randomWord(fs)); }

// A taken name is tried again under another random one, this many times.
constexpr int nameAttempts = 16;

// The new content, written beside the map and renamed over it once complete
// and on stable storage. It is made unnamed where the file system can, and
// named only just before the rename; elsewhere it has a temporary name from
// the start. A crash can leave only that name, which a later save removes
// while it holds the lock (removeLeftovers).
class Replacement {
 public:
  Replacement(FileSystem& fs, const Place& place)
      : fs_(fs), place_(place), stem_(temporaryStem(place.name, fs.nameMax(place.directory.get()))) {}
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
    int fd = fs_.openUnnamed(directory);
    if (fd < 0 && errno == EOPNOTSUPP) {
      claimName([&](const char* name) {
        fd = fs_.openNew(directory, name);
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

  // Syncs the new file, names it and renames it over the map, if the map's
  // name still refers to the locked file.
  RenameOutcome renameOver(const FileStatus& locked) {
    const int directory = place_.directory.get();
    if (fs_.sync(fd()) != 0 ||
        (!named_ && !claimName([&](const char* name) { return fs_.linkUnnamed(fd(), directory, name) == 0; }))) {
      throwUnlessRefused();
      return RenameOutcome::refused;
    }
    // Someone who does not take the lock replaced the map: this content is
    // no longer the map's next one.
    if (!namesFile(fs_, place_, locked)) return RenameOutcome::replaced;
    // Complete and on disk, it is closed first: Windows replaces a file
    // with one that nobody holds open.
    file_.close();
    if (fs_.renameAt(directory, name_.c_str(), place_.name.c_str()) != 0) {
      throwUnlessRefused();
      return RenameOutcome::refused;
    }
    named_ = false;
    return RenameOutcome::renamed;
  }

 private:
  // Gives the new file a temporary name that claim() takes (true) where it
  // is free; a taken name (EEXIST) is tried again under another. False, with
  // errno, when no name was taken.
  template <typename Claim>
  bool claimName(Claim claim) {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
      name_ = stem_ + randomDigitsText(fs_);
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

// 64-bit FNV-1a: a short, stable digest of a name.
std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

RenameOutcome replaceByRename(FileSystem& fs, const Place& place, int file, const FileStatus& locked,
                              const NewContent& content) {
  Replacement replacement(fs, place);
  if (!replacement.create() || !keepAttributes(fs, replacement.fd(), file, locked)) return RenameOutcome::refused;
  try {
    FileWriter out(fs, replacement.fd(), ioBlockSize(locked.size + static_cast<off_t>(content.header.size())));
    // The new content is about as long as the old one, as a rule.
    out.reserve(locked.size);
    content.write(out);
    out.flush();
  } catch (const IoError& error) {
    if (refusedHere(error.error)) return RenameOutcome::refused;
    throw;
  }
  const RenameOutcome outcome = replacement.renameOver(locked);
  if (outcome == RenameOutcome::renamed && fs.syncDirectory(place.directory.get(), file) != 0) throwIoError();
  return outcome;
}

// A directory that cannot be listed keeps them; so do names that another
// user's file holds.
void removeLeftovers(FileSystem& fs, const Place& place) {
  const std::string stem = temporaryStem(place.name, fs.nameMax(place.directory.get()));
  std::vector<std::string> names;
  if (fs.listNames(place.directory.get(), names) != 0) return;
  for (const std::string& name : names) {
    FileStatus status;
    if (!isTemporaryName(name, stem) || fs.statAt(place.directory.get(), name.c_str(), status) != 0 ||
        status.kind != FileStatus::Kind::regular || !status.usersOwn)
      continue;
    static_cast<void>(fs.unlinkAt(place.directory.get(), name.c_str()));
  }
}

std::string temporaryStem(const std::string& name, long nameMax) {
  const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
  std::string stem = ".";
  if (1 + name.size() + temporaryMark.size() + randomDigits <= limit) return stem.append(name).append(temporaryMark);
  // A long name keeps its start, whole characters of its UTF-8 (Windows opens
  // a name by its wide form, which a character cut in two has not), and a
  // digest of the whole tells it from other names with the same start; the
  // result is at most as long as the limit.
  const std::string hash = sixteenDigits(digest(name));
  const std::size_t added = 1 + 16 + temporaryMark.size() + randomDigits;
  std::size_t kept = limit > added ? std::min(name.size(), limit - added) : 0;
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xc0) == 0x80) --kept;
  return stem.append(name, 0, kept).append(hash).append(temporaryMark);
}

bool isTemporaryName(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem) || name.size() != stem.size() + randomDigits) return false;
  name.remove_prefix(stem.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tolva::ledger
