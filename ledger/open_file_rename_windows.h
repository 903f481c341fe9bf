#pragma once

// Windows only: the rename of an open file over another, which a save by
// rename makes, and which the tests make where they stand for a process that
// replaces a map without taking its lock.

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

namespace tolva::ledger {

// Whether the system has no such call or no such flag: an older Windows, a
// file system or a wine without the rename of POSIX semantics.
inline bool unknownHere(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Renames the open file (opened with DELETE access) over the file at to, an
// absolute path, in one step: with POSIX semantics where Windows has them
// (Windows 10 and later, on NTFS), which replace a file that other processes
// hold open, as a save's own lock holds the map; else as
// MoveFileExW(MOVEFILE_REPLACE_EXISTING) does, which Windows refuses
// (EACCES) while anyone holds the old file open. GetLastError() tells why it
// failed.
inline bool renameOpenFile(HANDLE file, const std::wstring& to) {
  // FileRenameInfoEx, which MinGW-w64's headers name only for newer targets.
  constexpr auto fileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const std::size_t size = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]());
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.get());
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.data(), rename->FileNameLength);
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(file, fileRenameInfoEx, rename, static_cast<DWORD>(size)) != 0) return true;
  if (!unknownHere(GetLastError())) return false;
  rename->Flags = 0;
  rename->ReplaceIfExists = TRUE;
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size)) != 0;
}

}  // namespace tolva::ledger
