// The system seam on Windows, with Windows' own means for each guarantee:
//
//   descriptors                     handles, handed out as C runtime
//                                   descriptors (_open_osfhandle)
//   work relative to a directory    the directory's handle, whose final path
//                                   the name is taken under (\\?\ paths, so
//                                   that no length limit applies)
//   flock(LOCK_EX)                  LockFileEx on a byte past any content
//   pread, pwrite                   ReadFile, WriteFile at an offset
//   fallocate                       the file's allocation size
//   fsync                           FlushFileBuffers
//   renameat over the map           the rename of MoveFileExW, replacing
//                                   in one step, through the new file
//   unnamed new files               none: the new file is named from the start
//   getrandom                       rand_s
//   huge pages                      ordinary memory (large pages need a
//                                   privilege)
//
// Every failure's code is mapped onto the errno that POSIX gives for the same
// cause in one place (errorNumber), so that callers see the same errno on
// every system.

// rand_s is declared only when asked for, before the C runtime's headers.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "open_file_rename_windows.h"

namespace tolva::ledger {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers lack.
constexpr DWORD diskQuotaExceeded = 1295;

// The errno of a Windows error code: the value that POSIX gives for the same
// cause.
int errorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:  // a name whose file is being deleted
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_SHARING_VIOLATION:  // another process opened it without sharing
    case ERROR_UNABLE_TO_REMOVE_REPLACED: return EACCES;
    case ERROR_LOCK_VIOLATION:  // a range that another process locked
      return EAGAIN;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case diskQuotaExceeded: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_UNICODE_TRANSLATION: return EINVAL;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED: return EOPNOTSUPP;
    default: return EIO;
  }
}

// The result of a failed call, with its errno.
int failed(DWORD error = GetLastError()) {
  errno = errorNumber(error);
  return -1;
}

[[noreturn]] void throwLastError(DWORD error = GetLastError()) { throwIoError(errorNumber(error)); }

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The byte that the lock is taken on: past any content a file can have, so
// that the lock stops no read or write.
constexpr std::uint64_t lockedByte = 0x7ffffffffffffffeULL;

std::optional<std::wstring> wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), converted.data(),
                      size);
  return converted;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size, nullptr, nullptr);
  return converted;
}

HANDLE handleOf(int fd) {
  // The C runtime hands out the handle as an integer.
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

// The handle as a descriptor, which owns it from then on.
int descriptorOf(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return failed();
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return failed(error == ERROR_SUCCESS ? ERROR_TOO_MANY_OPEN_FILES : error);
  }
  return fd;
}

// A path that Windows returns, grown until it fits.
template <typename Get>
std::optional<std::wstring> pathFrom(Get get) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = get(path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// The final path of an open file or directory, in the \\?\ form.
std::optional<std::wstring> finalPath(HANDLE handle) {
  return pathFrom([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

// The path of a name in the directory; nothing, with errno, when there is
// none.
std::optional<std::wstring> pathIn(int directory, const char* name) {
  std::optional<std::wstring> wideName = wide(name);
  if (!wideName) {
    errno = EINVAL;
    return std::nullopt;
  }
  if (directory == workingDirectory) return wideName;
  const HANDLE handle = handleOf(directory);
  std::optional<std::wstring> folder = finalPath(handle);
  if (!folder) {
    failed();
    return std::nullopt;
  }
  if (folder->back() != L'\\') folder->push_back(L'\\');
  return *folder + *wideName;
}

HANDLE openPath(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags) {
  return CreateFileW(path.c_str(), access, shareAll, nullptr, disposition, flags, nullptr);
}

// The security identifiers that make a file the user's own: the user's,
// and the owner that the user's new files get (the Administrators group, for
// an elevated administrator).
struct UserIdentity {
  std::array<unsigned char, SECURITY_MAX_SID_SIZE> user{};
  std::array<unsigned char, SECURITY_MAX_SID_SIZE> owner{};
};

UserIdentity& userIdentity() {
  static UserIdentity identity = [] {
    UserIdentity found;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return found;
    std::array<unsigned char, sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE> buffer{};
    DWORD size = 0;
    if (GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size) != 0) {
      const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
      CopySid(static_cast<DWORD>(found.user.size()), found.user.data(), sid);
    }
    if (GetTokenInformation(token, TokenOwner, buffer.data(), static_cast<DWORD>(buffer.size()), &size) != 0) {
      const PSID sid = reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
      CopySid(static_cast<DWORD>(found.owner.size()), found.owner.data(), sid);
    }
    CloseHandle(token);
    return found;
  }();
  return identity;
}

bool ownedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  UserIdentity& identity = userIdentity();
  const bool own = (IsValidSid(identity.user.data()) != 0 && EqualSid(owner, identity.user.data()) != 0) ||
                   (IsValidSid(identity.owner.data()) != 0 && EqualSid(owner, identity.owner.data()) != 0);
  LocalFree(descriptor);
  return own;
}

// A symbolic link or a junction: a reparse point that stands for another
// name. Other reparse points (files kept in the cloud, deduplicated files)
// hold the file's own data.
bool isLink(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) == 0) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

int describe(HANDLE handle, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status = FileStatus{};
    return 0;
  }
  if (GetFileInformationByHandle(handle, &information) == 0) return failed();
  using Kind = FileStatus::Kind;
  status.kind = isLink(handle, information.dwFileAttributes)                     ? Kind::link
                : (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::directory
                                                                                 : Kind::regular;
  // The whole file id where Windows gives it (on ReFS, the 64 bits of the
  // older call are not unique).
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
    status.volume = id.VolumeSerialNumber;
    std::memcpy(&status.index, id.FileId.Identifier, sizeof status.index);
    std::memcpy(&status.indexHigh, id.FileId.Identifier + sizeof status.index, sizeof status.indexHigh);
  } else {
    status.volume = information.dwVolumeSerialNumber;
    status.index = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    status.indexHigh = 0;
  }
  status.links = information.nNumberOfLinks;
  status.size =
      static_cast<off_t>(static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow);
  status.usersOwn = ownedByUser(handle);
  return 0;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

// The most that one read or write asks for.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;

template <typename Info>
int setInformation(int fd, FILE_INFO_BY_HANDLE_CLASS kind, Info info) {
  return SetFileInformationByHandle(handleOf(fd), kind, &info, sizeof info) != 0 ? 0 : failed();
}

int setEnd(int fd, off_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return setInformation(fd, FileEndOfFileInfo, end);
}

// A sharing violation (an antivirus scanner that looks at the new file, a
// process that holds the old one without sharing its deletion) often clears
// in a moment: the rename is tried this many times, waiting twice as long
// each time, about a quarter of a second in all.
constexpr int renameAttempts = 9;

int renameOver(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 1;; ++attempt) {
    const HANDLE file = openPath(from, DELETE | SYNCHRONIZE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    const bool renamed = file != INVALID_HANDLE_VALUE && renameOpenFile(file, to);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (renamed) return 0;
    if (error != ERROR_SHARING_VIOLATION || attempt == renameAttempts) return failed(error);
    Sleep(1U << (attempt - 1));
  }
}

// Splits an absolute path in the \\?\ form into its directory and its last
// name.
std::pair<std::wstring, std::wstring> split(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L'\\');
  return {path.substr(0, last + 1), path.substr(last + 1)};
}

// The absolute form of the path that Windows would open, as \\?\ (or
// \\?\UNC\) path, so that its length has no limit and none of its names
// means a device.
std::wstring absolutePath(const std::wstring& path) {
  const std::optional<std::wstring> full =
      pathFrom([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
  if (!full) throwLastError();
  const std::wstring_view text = *full;
  if (text.starts_with(LR"(\\?\)")) return *full;
  // A device: the null device, a console, a serial port, a pipe.
  if (text.starts_with(LR"(\\.\)")) throwIoError(EINVAL);
  if (text.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + std::wstring(text.substr(2));
  return LR"(\\?\)" + *full;
}

constexpr int linkLimit = 40;  // links followed in one path, as POSIX systems allow

}  // namespace

int FileSystem::openDirectory(int at, const char* name) {
  std::optional<std::wstring> path = pathIn(at, name);
  if (!path) return -1;
  const HANDLE handle = openPath(*path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return failed();
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return failed(error == ERROR_SUCCESS ? ERROR_DIRECTORY : error);
  }
  return descriptorOf(handle);
}

int FileSystem::openFile(int directory, const char* name, Access access) {
  const std::optional<std::wstring> path = pathIn(directory, name);
  if (!path) return -1;
  const DWORD rights = access == Access::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = access == Access::createReadWrite ? CREATE_NEW : OPEN_EXISTING;
  return descriptorOf(openPath(*path, rights, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
}

int FileSystem::openNew(int directory, const char* name) {
  const std::optional<std::wstring> path = pathIn(directory, name);
  if (!path) return -1;
  return descriptorOf(
      openPath(*path, GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
}

int FileSystem::openUnnamed(int /*directory*/) {
  errno = EOPNOTSUPP;
  return -1;
}

int FileSystem::linkUnnamed(int /*fd*/, int /*directory*/, const char* /*name*/) {
  errno = EOPNOTSUPP;
  return -1;
}

int FileSystem::close(int fd) { return _close(fd); }

int FileSystem::statAt(int directory, const char* name, FileStatus& status) {
  const std::optional<std::wstring> path = pathIn(directory, name);
  if (!path) return -1;
  const HANDLE handle = openPath(*path, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return failed();
  const int described = describe(handle, status);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  return described == 0 ? 0 : failed(error);
}

int FileSystem::stat(int fd, FileStatus& status) { return describe(handleOf(fd), status); }

long FileSystem::nameMax(int /*directory*/) { return 255; }

int FileSystem::lock(int fd) {
  OVERLAPPED overlapped = at(lockedByte);
  return LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &overlapped) != 0 ? 0 : failed();
}

ssize_t FileSystem::readAt(int fd, void* buffer, std::size_t size, off_t offset) {
  OVERLAPPED overlapped = at(static_cast<std::uint64_t>(offset));
  DWORD read = 0;
  if (ReadFile(handleOf(fd), buffer, static_cast<DWORD>(std::min(size, largestTransfer)), &read, &overlapped) != 0)
    return read;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : failed();
}

ssize_t FileSystem::writeAt(int fd, const void* buffer, std::size_t size, off_t offset) {
  OVERLAPPED overlapped = at(static_cast<std::uint64_t>(offset));
  DWORD written = 0;
  if (WriteFile(handleOf(fd), buffer, static_cast<DWORD>(std::min(size, largestTransfer)), &written, &overlapped) == 0)
    return failed();
  return written;
}

// The allocation size reserves the room while the file is open. A file
// system that keeps no such size (wine's) gets the room as posix_fallocate
// gives it: the file grows to the size, with zeros (on NTFS, a file that is
// not sparse gets its clusters then).
int FileSystem::allocate(int fd, off_t size) {
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = size;
  const int reserved = setInformation(fd, FileAllocationInfo, allocation);
  if (reserved == 0 || errno != EOPNOTSUPP) return reserved;
  LARGE_INTEGER current{};
  if (GetFileSizeEx(handleOf(fd), &current) == 0) return failed();
  return current.QuadPart >= size ? 0 : setEnd(fd, size);
}

int FileSystem::truncate(int fd, off_t size) { return setEnd(fd, size); }

int FileSystem::sync(int fd) { return FlushFileBuffers(handleOf(fd)) != 0 ? 0 : failed(); }

int FileSystem::startWriteback(int /*fd*/, off_t /*offset*/, off_t /*size*/) { return 0; }

// Flushing a whole volume takes an administrator: the file is flushed.
int FileSystem::syncFileSystem(int fd) { return sync(fd); }

// A directory opened to write flushes its entries; where it cannot be opened
// so, or its file system cannot flush it, the rename's own writing through
// is all there is.
int FileSystem::syncDirectory(int directory, int /*fileInIt*/) {
  const std::optional<std::wstring> path = finalPath(handleOf(directory));
  if (!path) return failed();
  const HANDLE handle = openPath(*path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const int fd = descriptorOf(handle);
  if (fd < 0) return -1;
  const int synced = sync(fd) == 0 || errno == EOPNOTSUPP || errno == EACCES ? 0 : -1;
  const int saved = errno;
  _close(fd);
  errno = saved;
  return synced;
}

int FileSystem::renameAt(int directory, const char* from, const char* to) {
  const std::optional<std::wstring> fromPath = pathIn(directory, from);
  const std::optional<std::wstring> toPath = fromPath ? pathIn(directory, to) : std::nullopt;
  if (!toPath) return -1;
  return renameOver(*fromPath, *toPath);
}

int FileSystem::unlinkAt(int directory, const char* name) {
  const std::optional<std::wstring> path = pathIn(directory, name);
  if (!path) return -1;
  return DeleteFileW(path->c_str()) != 0 ? 0 : failed();
}

int FileSystem::listNames(int directory, std::vector<std::string>& names) {
  const std::optional<std::wstring> pattern = pathIn(directory, "*");
  if (!pattern) return -1;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : failed();
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8(name));
  } while (FindNextFileW(search, &found) != 0);
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : failed(error);
}

int FileSystem::randomBytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::size_t done = 0; done < size;) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min(sizeof value, size - done);
    std::memcpy(bytes + done, &value, n);
    done += n;
  }
  return 0;
}

// The path is made absolute as Windows would, its directory opened as
// Windows finds it (through the links and junctions on the way, which
// Windows itself follows), and a link under the map's own name is followed
// by hand, only when it is the user's own: a link that someone else put
// where the map should be could point a save at any file the user may write.
Place resolve(FileSystem& fs, std::string_view path) {
  if (path.empty()) throwIoError(ENOENT);
  if (path.back() == '/' || path.back() == '\\') throwIoError(EISDIR);  // names a directory
  const std::optional<std::wstring> widePath = wide(path);
  if (!widePath) throwIoError(EINVAL);
  std::wstring absolute = absolutePath(*widePath);
  for (int links = 0;;) {
    const auto [folder, name] = split(absolute);
    if (name.empty() || name == L"." || name == L"..") throwIoError(EISDIR);
    const int directory = fs.openDirectory(workingDirectory, utf8(folder).c_str());
    if (directory < 0) throwIoError();
    Place place{UniqueFd(fs, directory), utf8(name)};
    FileStatus status;
    if (fs.statAt(directory, place.name.c_str(), status) != 0) {
      if (errno == ENOENT) return place;
      throwIoError();
    }
    if (status.kind != FileStatus::Kind::link) return place;
    if (!status.usersOwn) throwIoError(EACCES);
    if (++links > linkLimit) throwIoError(ELOOP);
    const HANDLE target = openPath(absolute, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (target == INVALID_HANDLE_VALUE) throwLastError();
    const std::optional<std::wstring> targetPath = finalPath(target);
    const DWORD error = GetLastError();
    CloseHandle(target);
    if (!targetPath) throwLastError(error);
    absolute = *targetPath;
  }
}

// The old file's access control list, protected from the folder's
// inheritance where the old one's is, else taking the folder's inherited
// entries beside its own, as the old one does.
bool keepAttributes(FileSystem& /*fs*/, int fd, int oldFile, const FileStatus& /*old*/) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handleOf(oldFile), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return true;  // a file system without such lists (FAT)
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION protection =
      (control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
  const DWORD set = list == nullptr
                        ? ERROR_SUCCESS
                        : SetSecurityInfo(handleOf(fd), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | protection, nullptr,
                                          nullptr, list, nullptr);
  LocalFree(descriptor);
  return set == ERROR_SUCCESS || set == ERROR_NOT_SUPPORTED || set == ERROR_INVALID_FUNCTION;
}

bool isQuotaExceeded(int /*error*/) { return false; }

// Committed memory reads as zeros.
void* mapLarge(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

void unmapLarge(void* memory, std::size_t /*bytes*/) { VirtualFree(memory, 0, MEM_RELEASE); }

}  // namespace tolva::ledger
