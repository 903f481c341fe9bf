// The system seam on POSIX systems. Each call that Linux has beyond
// POSIX.1-2008 is taken where the configure-time checks found it
// (file_system_config.h), and its fallback elsewhere:
//
//   unnamed new files (O_TMPFILE)   none: the new file is named from the start
//   O_PATH                          O_SEARCH, or O_RDONLY
//   fallocate(FALLOC_FL_KEEP_SIZE)  posix_fallocate, or none (the caller
//                                   writes the room out)
//   sync_file_range                 no advice
//   syncfs                          sync
//   getrandom                       getentropy, or /dev/urandom
//   huge pages                      ordinary memory
//
// and F_FULLFSYNC where fsync does not reach stable storage (macOS). Also
// here, the rules of POSIX files: a path walked one name at a time, and the
// owner, group and mode that a new file takes over from the map.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "file_system.h"
#include "file_system_config.h"
#include "large_memory.h"

#if TOLVA_LEDGER_HAVE_GETRANDOM || TOLVA_LEDGER_HAVE_GETENTROPY_IN_SYS_RANDOM
#include <sys/random.h>
#endif

namespace tolva::ledger {
namespace {

constexpr int always = O_NOFOLLOW | O_CLOEXEC;

#if TOLVA_LEDGER_HAVE_O_PATH
constexpr int directoryAccess = O_PATH;
#elif TOLVA_LEDGER_HAVE_O_SEARCH
constexpr int directoryAccess = O_SEARCH;
#else
constexpr int directoryAccess = O_RDONLY;
#endif

#if !TOLVA_LEDGER_HAVE_FALLOCATE && TOLVA_LEDGER_HAVE_POSIX_FALLOCATE
// The result of a call that reports its error as its value (posix_fallocate).
int withErrno(int error) {
  if (error == 0) return 0;
  errno = error;
  return -1;
}
#endif

// Keeps the errno of a failure across the cleanup after it.
void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// The status as the module asks for it, with the whole stat beside it.
int described(int result, const struct stat& native, FileStatus& status) {
  if (result != 0) return result;
  using Kind = FileStatus::Kind;
  status.kind = S_ISREG(native.st_mode)   ? Kind::regular
                : S_ISDIR(native.st_mode) ? Kind::directory
                : S_ISLNK(native.st_mode) ? Kind::link
                                          : Kind::other;
  status.volume = static_cast<std::uint64_t>(native.st_dev);
  status.index = static_cast<std::uint64_t>(native.st_ino);
  status.links = static_cast<std::uint64_t>(native.st_nlink);
  status.size = native.st_size;
  status.usersOwn = native.st_uid == ::geteuid();
  status.native = native;
  return 0;
}

#if !TOLVA_LEDGER_HAVE_GETRANDOM && !TOLVA_LEDGER_HAVE_GETENTROPY
int readRandomDevice(void* buffer, std::size_t size) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      closeKeepingErrno(fd);
      return -1;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return ::close(fd);
}
#endif

}  // namespace

int FileSystem::openDirectory(int at, const char* name) {
  return ::openat(at, name, directoryAccess | O_DIRECTORY | always);
}

int FileSystem::openFile(int directory, const char* name, Access access) {
  const int how = access == Access::read ? O_RDONLY : access == Access::readWrite ? O_RDWR : O_RDWR | O_CREAT | O_EXCL;
  const int fd = ::openat(directory, name, how | O_NONBLOCK | O_NOCTTY | always, 0666);
  if (fd < 0) return -1;
  // Of the flags that F_SETFL changes, none is wanted, O_NONBLOCK least.
  if (::fcntl(fd, F_SETFL, 0) != 0) {
    closeKeepingErrno(fd);
    return -1;
  }
  return fd;
}

int FileSystem::openNew(int directory, const char* name) {
  return ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | always, 0600);
}

int FileSystem::openUnnamed(int directory) {
#if TOLVA_LEDGER_HAVE_O_TMPFILE
  const int fd = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A file system without unnamed files says so in one of these.
  if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
#else
  static_cast<void>(directory);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Linking a descriptor by itself (AT_EMPTY_PATH) needs a privilege on
// older kernels; its entry under /proc does not. Where /proc is not mounted
// (a sandbox), an older kernel refuses an unprivileged link with ENOENT,
// which says EPERM there: the save takes another way.
int FileSystem::linkUnnamed(int fd, int directory, const char* name) {
#if TOLVA_LEDGER_HAVE_O_TMPFILE
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int linked = ::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW);
  if (linked == 0 || errno != ENOENT) return linked;
  const bool withoutProc = ::access("/proc/self/fd", F_OK) != 0;
  if (::linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno == ENOENT && withoutProc) errno = EPERM;
  return -1;
#else
  static_cast<void>(fd);
  static_cast<void>(directory);
  static_cast<void>(name);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::statAt(int directory, const char* name, FileStatus& status) {
  struct stat native {};
  return described(::fstatat(directory, name, &native, AT_SYMLINK_NOFOLLOW), native, status);
}

int FileSystem::stat(int fd, FileStatus& status) {
  struct stat native {};
  return described(::fstat(fd, &native), native, status);
}

ssize_t FileSystem::readLinkAt(int directory, const char* name, char* buffer, std::size_t size) {
  return ::readlinkat(directory, name, buffer, size);
}

long FileSystem::nameMax(int directory) { return ::fpathconf(directory, _PC_NAME_MAX); }

int FileSystem::lock(int fd) { return ::flock(fd, LOCK_EX); }

ssize_t FileSystem::readAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}

ssize_t FileSystem::writeAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  return ::pwrite(fd, buffer, size, offset);
}

int FileSystem::allocate(int fd, off_t size) {
#if TOLVA_LEDGER_HAVE_FALLOCATE
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
#elif TOLVA_LEDGER_HAVE_POSIX_FALLOCATE
  const int error = ::posix_fallocate(fd, 0, size);
  // Some file systems take no reservation (ZFS says EINVAL).
  return withErrno(error == EINVAL ? EOPNOTSUPP : error);
#else
  static_cast<void>(fd);
  static_cast<void>(size);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int FileSystem::truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int FileSystem::sync(int fd) {
#if TOLVA_LEDGER_HAVE_F_FULLFSYNC
  // Where the file system cannot, fsync is all there is.
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  if (errno != ENOTSUP && errno != EINVAL) return -1;
#endif
  return ::fsync(fd);
}

int FileSystem::startWriteback(int fd, off_t offset, off_t size) {
#if TOLVA_LEDGER_HAVE_SYNC_FILE_RANGE
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(fd);
  static_cast<void>(offset);
  static_cast<void>(size);
  return 0;
#endif
}

int FileSystem::syncFileSystem(int fd) {
#if TOLVA_LEDGER_HAVE_SYNCFS
  return ::syncfs(fd);
#else
  static_cast<void>(fd);
  ::sync();
  return 0;
#endif
}

int FileSystem::syncDirectory(int directory, int fileInIt) {
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? syncFileSystem(fileInIt) : -1;
  const int synced = sync(fd) == 0 || errno == EINVAL ? 0 : -1;
  if (synced != 0) {
    closeKeepingErrno(fd);
    return -1;
  }
  return ::close(fd);
}

int FileSystem::changeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileSystem::changeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int FileSystem::renameAt(int directory, const char* from, const char* to) {
  return ::renameat(directory, from, directory, to);
}

int FileSystem::unlinkAt(int directory, const char* name) { return ::unlinkat(directory, name, 0); }

int FileSystem::listNames(int directory, std::vector<std::string>& names) {
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    closeKeepingErrno(fd);
    return -1;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int saved = errno;
  ::closedir(stream);
  errno = saved;
  return saved == 0 ? 0 : -1;
}

int FileSystem::randomBytes(void* buffer, std::size_t size) {
#if TOLVA_LEDGER_HAVE_GETRANDOM
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::getrandom(bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
#elif TOLVA_LEDGER_HAVE_GETENTROPY
  // At most 256 bytes a call.
  auto* bytes = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < size; done += 256)
    if (::getentropy(bytes + done, std::min<std::size_t>(256, size - done)) != 0) return -1;
  return 0;
#else
  return readRandomDevice(buffer, size);
#endif
}

uid_t FileSystem::user() { return ::geteuid(); }

namespace {

UniqueFd openDirectory(FileSystem& fs, int at, const char* name) {
  const int fd = fs.openDirectory(at, name);
  if (fd < 0) throwIoError();
  return {fs, fd};
}

constexpr int linkLimit = 40;  // links followed in one path, as the kernel allows

// Anyone may put a link into a sticky directory that anyone can write (/tmp),
// pointing anywhere: such a link is followed only when it belongs to this
// process's user or to the directory's owner, whatever the kernel's own
// setting for that is.
void checkLinkMayBeFollowed(FileSystem& fs, int directory, const FileStatus& link) {
  FileStatus holder;
  if (fs.stat(directory, holder) != 0) throwIoError();
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  if ((holder.native.st_mode & shared) != shared || link.native.st_uid == holder.native.st_uid ||
      link.native.st_uid == fs.user())
    return;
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

// The failures with which a file system refuses to set a file's owner or
// mode: the call is not allowed, or the file system keeps none.
bool attributesRefused(int error) {
  constexpr int refusals[] = {EPERM, ENOSYS, EOPNOTSUPP, ENOTSUP};
  return std::find(std::begin(refusals), std::end(refusals), error) != std::end(refusals);
}

}  // namespace

Place resolve(FileSystem& fs, std::string_view path) {
  if (path.empty()) throwIoError(ENOENT);
  std::string rest(path);
  UniqueFd directory = openDirectory(fs, workingDirectory, rest.front() == '/' ? "/" : ".");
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
    FileStatus status;
    if (fs.statAt(directory.get(), name.c_str(), status) != 0) {
      if (errno == ENOENT && last) return {std::move(directory), std::move(name)};
      throwIoError();
    }
    if (status.kind == FileStatus::Kind::link) {
      if (++links > linkLimit) throwIoError(ELOOP);
      checkLinkMayBeFollowed(fs, directory.get(), status);
      const std::string target = readLink(fs, directory.get(), name, status.size);
      if (target.empty()) throwIoError(ENOENT);
      if (target.front() == '/') directory = openDirectory(fs, workingDirectory, "/");
      rest.insert(0, target);
      continue;
    }
    if (last) return {std::move(directory), std::move(name)};
    directory = openDirectory(fs, directory.get(), name.c_str());
  }
}

bool keepAttributes(FileSystem& fs, int fd, int /*oldFile*/, const FileStatus& oldStatus) {
  FileStatus madeStatus;
  if (fs.stat(fd, madeStatus) != 0) throwIoError();
  const struct stat& made = madeStatus.native;
  const struct stat& old = oldStatus.native;
  bool ownerKept = made.st_uid == old.st_uid;
  if (!ownerKept || made.st_gid != old.st_gid) {
    if (fs.changeOwner(fd, old.st_uid, old.st_gid) == 0) {
      ownerKept = true;
    } else if (!attributesRefused(errno)) {
      throwIoError();
    } else if (made.st_gid != old.st_gid && fs.changeOwner(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      if (!attributesRefused(errno)) throwIoError();
      return false;
    }
  }
  // A file that changes hands loses its set-ID bits, as the kernel clears
  // them when another user writes a file.
  const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
  if ((made.st_mode & 07777) == mode || fs.changeMode(fd, mode) == 0) return true;
  if (!attributesRefused(errno)) throwIoError();
  return false;
}

bool isQuotaExceeded(int error) { return error == EDQUOT; }

#if TOLVA_LEDGER_HAVE_HUGE_PAGES
// Mapped apart, aligned to a huge page, with huge pages asked for (only
// advice: without them, small pages serve).
void* mapLarge(std::size_t bytes) {
  void* mapped = ::mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* base = static_cast<char*>(mapped);
  char* start = base + (hugePage - reinterpret_cast<std::uintptr_t>(base) % hugePage) % hugePage;
  if (start > base) ::munmap(base, static_cast<std::size_t>(start - base));
  ::munmap(start + bytes, static_cast<std::size_t>(base + bytes + hugePage - (start + bytes)));
  ::madvise(start, bytes, MADV_HUGEPAGE);
  return start;
}

void unmapLarge(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }
#else
// Ordinary memory: the C library maps a large block apart by itself, and
// its pages read as zeros until they are written.
void* mapLarge(std::size_t bytes) { return std::calloc(bytes, 1); }

void unmapLarge(void* memory, std::size_t /*bytes*/) { std::free(memory); }
#endif

}  // namespace tolva::ledger
