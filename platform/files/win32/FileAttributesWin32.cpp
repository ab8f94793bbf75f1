// File attributes on Windows: the system's own (GetFileAttributesW,
// SetFileInformationByHandle), whose bits the attribute word shares. Hidden
// is the mark Explorer reads; no list of hidden files is kept
// (files/win32/HiddenListWin32.cpp).
#include <windows.h>

#include "core/Exceptions.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/win32/FileAttributesWin32.h"
#include "files/win32/Win32Files.h"

static_assert(faReadOnly == FILE_ATTRIBUTE_READONLY && faHidden == FILE_ATTRIBUTE_HIDDEN &&
              faSysFile == FILE_ATTRIBUTE_SYSTEM && faDirectory == FILE_ATTRIBUTE_DIRECTORY &&
              faArchive == FILE_ATTRIBUTE_ARCHIVE && faSymLink == FILE_ATTRIBUTE_REPARSE_POINT);

namespace {

// The attributes a caller sets; the others a change keeps as they are.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The attributes the word reports.
constexpr DWORD kReported = kSettable | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;
// The attributes SetFileAttributesW and FILE_BASIC_INFO accept that the word
// does not name (archive, not indexed, offline, temporary): kept on a change.
constexpr DWORD kKept =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

[[noreturn]] void RaiseAttrError(const char16_t* what, const UnicodeString& path, DWORD error) {
  throw EOSError(UnicodeString(what) + u" \"" + path + u"\". " + SysErrorMessage(static_cast<int>(error)));
}

// The attributes that give the file read-only, hidden and system as the word
// asks and keep the rest.
DWORD ChangedAttributes(DWORD current, uint32_t attrs) { return (current & kKept) | (attrs & kSettable); }

}  // namespace

uint32_t AttributeWordOf(DWORD Attributes, DWORD ReparseTag) {
  if (IsLinkReparsePoint(Attributes, ReparseTag)) return faSymLink;
  return Attributes & kReported;
}

bool TryFileGetAttr(const UnicodeString& path, uint32_t& attrs) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(WidePath(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  DWORD tag = 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The reparse point itself, to learn whether it is a link.
    const HANDLE handle = ::CreateFileW(WidePath(path), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD opened = 0;
    const bool read = HandleAttributes(handle, opened, tag);
    ::CloseHandle(handle);
    if (!read) return false;
  }
  attrs = AttributeWordOf(attributes, tag);
  return true;
}

uint32_t FileGetAttr(const UnicodeString& path) {
  uint32_t attrs = 0;
  if (!TryFileGetAttr(path, attrs))
    RaiseAttrError(u"Cannot read the attributes of", path, path.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError());
  return attrs;
}

void FileSetAttr(const UnicodeString& path, uint32_t attrs) {
  const DWORD current = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(WidePath(path));
  if (current == INVALID_FILE_ATTRIBUTES)
    RaiseAttrError(u"Cannot set the attributes of", path, path.empty() ? ERROR_PATH_NOT_FOUND : ::GetLastError());
  DWORD wanted = ChangedAttributes(current, attrs);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileAttributesW(WidePath(path), wanted))
    RaiseAttrError(u"Cannot set the attributes of", path, ::GetLastError());
}

uint32_t FileHandleGetAttr(const TFileHandle& File, const UnicodeString& Path) {
  DWORD attributes = 0, tag = 0;
  if (!HandleAttributes(File.Native(), attributes, tag))
    throw EFileSystemError(u"Cannot read the attributes of", Path, SysErrorMessage(static_cast<int>(::GetLastError())));
  return AttributeWordOf(attributes, tag);
}

void FileHandleSetAttr(const TFileHandle& File, uint32_t Attr, const UnicodeString& Path) {
  DWORD attributes = 0, tag = 0;
  if (!HandleAttributes(File.Native(), attributes, tag))
    throw EFileSystemError(u"Cannot set the attributes of", Path, SysErrorMessage(static_cast<int>(::GetLastError())));
  // The handle may have been opened to read only: the change goes through a
  // second handle of the same file with the right to change attributes.
  const HANDLE writer = ::ReOpenFile(File.Native(), FILE_WRITE_ATTRIBUTES, kShareAll,
                                     (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  if (writer == INVALID_HANDLE_VALUE) RaiseAttrError(u"Cannot set the attributes of", Path, ::GetLastError());
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = ChangedAttributes(attributes, Attr) | (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // 0 would mean "no change": a file without attributes is a normal one.
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  const bool set = ::SetFileInformationByHandle(writer, FileBasicInfo, &info, sizeof info);
  const DWORD error = ::GetLastError();
  ::CloseHandle(writer);
  if (!set) RaiseAttrError(u"Cannot set the attributes of", Path, error);
}
