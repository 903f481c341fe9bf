#pragma once

// The system calls under the map file's replacement, behind one small class:
// the module uses the real calls (FileSystem itself), and a test derives from
// it to fail one call, or to change the directory between two calls, the way
// a full disk, a failing device or another user of the machine would. Each
// method is the system call of its name, with its result and errno.
//
// Also here: an owned descriptor and the error that ends a load or a save.

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolva::ledger {

// Thrown inside the module for a failed system call, with its errno; the
// exported functions turn it into their failure result and leave the errno
// for the caller (they write no messages).
struct IoError {
  int error;
};

[[noreturn]] inline void throwIoError(int error = errno) { throw IoError{error}; }

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  virtual int openAt(int directory, const char* name, int flags, mode_t mode);
  virtual int close(int fd);
  virtual int statAt(int directory, const char* name, struct stat& status, int flags);
  virtual int stat(int fd, struct stat& status);
  virtual ssize_t readLinkAt(int directory, const char* name, char* buffer, std::size_t size);
  virtual long nameMax(int directory);            // fpathconf(_PC_NAME_MAX)
  virtual int setStatusFlags(int fd, int flags);  // fcntl(F_SETFL)
  virtual int lock(int fd);                       // flock(LOCK_EX)
  virtual ssize_t readAt(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t writeAt(int fd, const void* buffer, std::size_t size, off_t offset);
  virtual int allocate(int fd, off_t size);  // fallocate from 0 to size, the length kept
  virtual int truncate(int fd, off_t size);
  virtual int sync(int fd);
  // Starts writing the range out to the device, without waiting for it
  // (sync_file_range with SYNC_FILE_RANGE_WRITE).
  virtual int startWriteback(int fd, off_t offset, off_t size);
  virtual int syncFileSystem(int fd);
  virtual int changeOwner(int fd, uid_t owner, gid_t group);
  virtual int changeMode(int fd, mode_t mode);
  // Gives an unnamed file (O_TMPFILE) a name in the directory.
  virtual int linkUnnamed(int fd, int directory, const char* name);
  virtual int renameAt(int directory, const char* from, const char* to);
  virtual int unlinkAt(int directory, const char* name);
  // The names in the directory (readdir), "." and ".." left out.
  virtual int listNames(int directory, std::vector<std::string>& names);
};

// The real system calls.
FileSystem& systemFileSystem();

// Reads size bytes at the offset, however many reads that takes; false when
// the file ends first.
bool readExactly(FileSystem& fs, int fd, char* buffer, std::size_t size, off_t offset);

// Writes the bytes at the offset, however many writes that takes.
void writeExactly(FileSystem& fs, int fd, std::string_view bytes, off_t offset);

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

}  // namespace tolva::ledger
