#pragma once

// What the ledger needs of the system it runs on, behind one small class:
// the calls under a map file's loading and replacement, the randomness of
// temporary names, and the memory of large tables; and the few rules that
// differ between systems: how a path comes to a directory and a name in it,
// what tells one file from another, and what a new file must be given to
// stand in for an old one. This header is the only place where systems
// differ; the build compiles one form of it: file_system_posix.cpp, whose
// configure-time checks take each Linux call where the system has it and its
// POSIX.1-2008 fallback elsewhere (or everywhere with TOLVA_LEDGER_PORTABLE),
// or file_system_windows.cpp. The module uses the real calls (FileSystem
// itself), and a test derives from it to fail one call, or to change the
// directory between two calls, the way a full disk, a failing device or
// another user of the machine would. Each method returns as the POSIX system
// call of its name does, with its errno; the Windows form maps Windows'
// codes onto the errno values that POSIX gives for the same causes.
//
// Also here: an owned descriptor, the error that ends a load or a save, and
// the size of the blocks in which the module reads and writes.

#include <sys/stat.h>
#include <sys/types.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolva::ledger {

// Every form reads and writes files past 2 GiB (_FILE_OFFSET_BITS=64 where
// off_t would be narrower, as on 32-bit POSIX systems and with MinGW-w64).
static_assert(sizeof(off_t) == 8, "the ledger needs 64-bit file offsets");

// Thrown inside the module for a failed system call, with its errno; the
// exported functions turn it into their failure result and leave the errno
// for the caller (they write no messages).
struct IoError {
  int error;
};

[[noreturn]] inline void throwIoError(int error = errno) { throw IoError{error}; }

// The working directory, for the calls that work relative to a directory.
#ifdef _WIN32
inline constexpr int workingDirectory = -100;
#else
inline constexpr int workingDirectory = AT_FDCWD;
#endif

// What the module asks of a file, the same on every system; each form keeps
// beside it what its own rules need (the POSIX form, the whole stat).
struct FileStatus {
  enum class Kind { regular, directory, link, other };  // other: a device, a FIFO, a socket
  Kind kind = Kind::other;
  // What tells one file from another, whatever names it has: the device and
  // inode numbers, or Windows' volume serial number and file id (of 128 bits
  // on ReFS, the high half in indexHigh).
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t indexHigh = 0;
  std::uint64_t links = 0;  // names of the file
  off_t size = 0;
  bool usersOwn = false;  // it belongs to the user that this process acts as
#ifndef _WIN32
  struct stat native {};
#endif
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Every descriptor opened here is closed on exec (on Windows, not
  // inherited), and no name opened is followed when it is a symbolic link.
  // On Windows every file is opened sharing reading, writing and deleting
  // with other processes, as POSIX files are shared, so that another
  // process's open map does not stop a save from replacing it.

  // A directory to work relative to; it needs to be searchable only, where
  // the system can open it so (O_PATH, O_SEARCH), readable elsewhere.
  virtual int openDirectory(int at, const char* name);
  enum class Access { read, readWrite, createReadWrite };  // create: made here, exclusively, mode 0666
  // A map file, opened without waiting (a FIFO would block its open) and
  // then made to block as a file does.
  virtual int openFile(int directory, const char* name, Access access);
  // A new file of mode 0600, created exclusively.
  virtual int openNew(int directory, const char* name);
  // A new file without a name in the directory (O_TMPFILE); EOPNOTSUPP where
  // the system or the file system has none (Windows).
  virtual int openUnnamed(int directory);
  // Gives such a file a name in the directory.
  virtual int linkUnnamed(int fd, int directory, const char* name);
  virtual int close(int fd);
  virtual int statAt(int directory, const char* name, FileStatus& status);  // of a link, not its target
  virtual int stat(int fd, FileStatus& status);
  virtual long nameMax(int directory);  // fpathconf(_PC_NAME_MAX)
  // Waits for the exclusive lock of the whole file: flock(LOCK_EX), or
  // LockFileEx on Windows, which locks a byte past any content, so that the
  // lock binds only the processes that take it, as flock's does (a Windows
  // lock on the content would fail the reads of processes that take none).
  virtual int lock(int fd);
  virtual ssize_t readAt(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t writeAt(int fd, const void* buffer, std::size_t size, off_t offset);
  // Reserves the blocks of the file's first size bytes; a form that cannot
  // keep the file's length (posix_fallocate) grows the file to size, with
  // zeros. EOPNOTSUPP where the file system reserves no room.
  virtual int allocate(int fd, off_t size);
  virtual int truncate(int fd, off_t size);
  // Brings the file's data and status to stable storage (F_FULLFSYNC where
  // fsync stops at the drive's cache).
  virtual int sync(int fd);
  // Starts writing the range out to the device, without waiting for it
  // (sync_file_range with SYNC_FILE_RANGE_WRITE); only advice, which a form
  // without it takes as done.
  virtual int startWriteback(int fd, off_t offset, off_t size);
  // Brings the file system that holds the file to stable storage (syncfs;
  // sync where there is none).
  virtual int syncFileSystem(int fd);
  // Brings the directory's entries to stable storage, so that a rename in it
  // survives a power loss. A directory that this process may not read is
  // synced with its whole file system (through the file in it), and a file
  // system that cannot sync a directory (EINVAL) needs nothing more.
  virtual int syncDirectory(int directory, int fileInIt);
#ifndef _WIN32
  virtual ssize_t readLinkAt(int directory, const char* name, char* buffer, std::size_t size);
  virtual int changeOwner(int fd, uid_t owner, gid_t group);
  virtual int changeMode(int fd, mode_t mode);
  // The user that this process acts as (geteuid).
  virtual uid_t user();
#endif
  // Renames from over to, in one step that replaces to: renameat, or on
  // Windows a rename through the file at from: with POSIX semantics where
  // Windows has them (Windows 10 and later, on NTFS), which replace a file
  // that other processes hold open, else as MoveFileExW with
  // MOVEFILE_REPLACE_EXISTING renames, which Windows (and wine) refuse with
  // EACCES while anyone holds the file at to open. A sharing violation (an
  // antivirus scanner that looks at the new file) is tried again for a
  // moment, and then reported as EACCES.
  virtual int renameAt(int directory, const char* from, const char* to);
  virtual int unlinkAt(int directory, const char* name);
  // The names in the directory (readdir), "." and ".." left out.
  virtual int listNames(int directory, std::vector<std::string>& names);
  // Fills the buffer with bytes that nobody can tell in advance.
  virtual int randomBytes(void* buffer, std::size_t size);
};

// The real system calls.
FileSystem& systemFileSystem();

// Reads size bytes at the offset, however many reads that takes; false when
// the file ends first.
bool readExactly(FileSystem& fs, int fd, char* buffer, std::size_t size, off_t offset);

// Writes the bytes at the offset, however many writes that takes.
void writeExactly(FileSystem& fs, int fd, std::string_view bytes, off_t offset);

// A word of the system's random bytes, which nobody can tell in advance.
std::uint64_t randomWord(FileSystem& fs);

// The size of the blocks in which to read or write a file of about the
// given size: the whole of a small file, a bounded block of a large one.
inline std::size_t ioBlockSize(off_t expected) {
  constexpr off_t smallest = 4096, largest = off_t{1} << 18;
  return static_cast<std::size_t>(std::clamp(std::max<off_t>(expected, 0) + 1, smallest, largest));
}

// Memory for a table of some megabytes that is written all over (see
// large_memory.h): zero-filled, in huge pages where the system has them;
// null when it cannot be had.
void* mapLarge(std::size_t bytes);
void unmapLarge(void* memory, std::size_t bytes);

// A descriptor, closed through its file system when the object goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  UniqueFd(FileSystem& fs, int fd) : fs_(&fs), fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fs_(other.fs_), fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fs_ = other.fs_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] explicit operator bool() const { return fd_ >= 0; }

  // Closes the descriptor now and reports the error of the close.
  void close() {
    if (fs_->close(std::exchange(fd_, -1)) != 0) throwIoError();
  }

 private:
  // The errno of a failure being reported outlives the close.
  void reset() {
    if (fd_ < 0) return;
    const int saved = errno;
    fs_->close(std::exchange(fd_, -1));
    errno = saved;
  }

  FileSystem* fs_ = nullptr;
  int fd_ = -1;
};

// A map file's directory, held open, and its name there, which is no
// symbolic link (or does not exist yet).
struct Place {
  UniqueFd directory;
  std::string name;
};

// Where the path's map file lives. The path is resolved once, into a
// directory held open and a name in it; the file read, locked and replaced
// is the one under that name, and every later step works relative to the
// directory, so that no change of a link in between redirects a save. On
// POSIX systems, the path is walked one name at a time through directory
// descriptors, following symbolic links as the kernel would, except a link
// in a sticky directory that anyone may write that belongs neither to this
// process's user nor to the directory's owner (EACCES). On Windows, the path
// (UTF-8, opened by its wide form, of any length) is made absolute, its
// directory is found as Windows finds it, and a symbolic link or junction
// under the map's name is followed only when it is the user's own (else
// EACCES); a device's name (NUL, CON, a pipe) is refused (EINVAL).
Place resolve(FileSystem& fs, std::string_view path);

// Gives a new file what the old one (open as oldFile, of the status old) has
// that a rename over it would lose: on POSIX systems, its group and mode,
// and its owner where this process may (a privileged one, or the owner
// itself); on Windows, its access control list. A file system that keeps no
// owners, modes or lists refuses to set them, which is no error when the new
// file already has what the old one has (POSIX), or when the old one has
// none (Windows). False when they cannot be kept.
bool keepAttributes(FileSystem& fs, int fd, int oldFile, const FileStatus& old);

// Whether the error is a quota that ran out, where the map's owner may still
// have room (EDQUOT; Windows reports a quota as a full disk).
bool isQuotaExceeded(int error);

}  // namespace tolva::ledger
