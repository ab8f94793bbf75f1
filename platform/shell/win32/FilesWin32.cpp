// Folders and files on Windows, through the wide-character calls, so that
// each failure carries the system's own error code (GetLastError).
//
// Renaming is MoveFileExW with MOVEFILE_REPLACE_EXISTING, which replaces the
// target in one step, as rename(2) does on POSIX systems; only within a
// volume: a move that would be a copy fails (ERROR_NOT_SAME_DEVICE), so that
// a rename never leaves a half-written file behind.
#include <windows.h>

#include "core/FailWith.h"
#include "files/DirectoryListing.h"
#include "shell/Files.h"
#include "shell/FilesPort.h"
#include "shell/win32/WideText.h"

namespace {

bool IsFolder(const UnicodeString& name) {
  const DWORD attributes = ::GetFileAttributesW(WideChars(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder above dir, without its trailing separator; "" when dir has
// none above it that this name shows (a bare name, a root such as "C:\" or
// "\\server\share").
UnicodeString ParentFolder(const UnicodeString& dir) {
  UnicodeString parent = ExtractFilePath(dir);
  while (!parent.empty() && PathDelimiters.find(parent.back()) != std::u16string_view::npos) parent.pop_back();
  return parent.size() < dir.size() ? parent : UnicodeString();
}

// Makes dir, first the folders above it that are missing. The depth is that
// of the name's parts.
bool MakeFolder(const UnicodeString& dir, int* error) {
  if (::CreateDirectoryW(WideChars(dir), nullptr)) return true;
  DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) return IsFolder(dir) || FailWith(error, static_cast<int>(code));
  if (code == ERROR_PATH_NOT_FOUND) {
    const UnicodeString parent = ParentFolder(dir);
    if (!parent.empty() && !IsFolder(parent) && !MakeFolder(parent, error)) return false;
    if (::CreateDirectoryW(WideChars(dir), nullptr)) return true;
    code = ::GetLastError();
    // Made meanwhile, by another process.
    if (code == ERROR_ALREADY_EXISTS && IsFolder(dir)) return true;
  }
  // A root, a share or a drive that exists answers "access denied" or the
  // like to CreateDirectoryW.
  return IsFolder(dir) || FailWith(error, static_cast<int>(code));
}

}  // namespace

bool MakeFolderChain(const UnicodeString& dir, int* error) { return IsFolder(dir) || MakeFolder(dir, error); }

// CopyFileW copies the content and the file's attributes (read-only
// included), as the POSIX back end copies the permissions.
bool CopyFileOverwriting(std::u16string_view from, std::u16string_view to, int* error) {
  const UnicodeString source(from);
  const UnicodeString target(to);
  if (!::CopyFileW(WideChars(source), WideChars(target), FALSE))
    return FailWith(error, static_cast<int>(::GetLastError()));
  return true;
}

bool MoveFileReplacing(std::u16string_view from, std::u16string_view to, int* error) {
  const UnicodeString source(from);
  const UnicodeString target(to);
  if (!::MoveFileExW(WideChars(source), WideChars(target), MOVEFILE_REPLACE_EXISTING))
    return FailWith(error, static_cast<int>(::GetLastError()));
  return true;
}
