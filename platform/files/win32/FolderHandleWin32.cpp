// The folder handle on Windows: an open handle of the folder, and each entry
// reached by the path the system gives for that handle (in the "\\?\" form
// that takes every name literally) joined with the entry's one-part name.
//
// Windows has no calls relative to an open folder, so the handle keeps the
// path meaningful instead: it lets others read and write in the folder but
// not rename or delete it, and Windows refuses to rename a folder while
// something below it is open. The joined path thus reaches an entry of this
// folder for as long as the handle lives. Every entry is opened with
// FILE_FLAG_OPEN_REPARSE_POINT, which opens a link itself rather than what
// it points to; a link is then refused or treated as the link it is. The
// listing, DeleteFileW and MoveFileExW act on a link itself anyway.
#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "core/FailWith.h"
#include "core/SysErrorCodes.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/win32/FileAttributesWin32.h"
#include "files/win32/Win32Files.h"

namespace {

constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
// Listing, passing through, reading attributes and the security descriptor
// (for the owner checks).
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// Every open of an entry: a folder may be opened, a link is not followed.
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

int LastError() { return static_cast<int>(::GetLastError()); }

// The path of the entry Name of the folder: the folder's path as the system
// reaches it now, and the path it was opened by when the system cannot say.
UnicodeString EntryPath(const TFolderHandle& folder, const UnicodeString& name) {
  UnicodeString path;
  if (!FinalPathOf(folder.NativeHandle(), path)) return folder.PathOf(name);
  return IncludeTrailingPathDelimiter(path) + name;
}

// A name that can stand for one entry of a Windows folder: no separator, and
// no wildcard, which no Windows file system allows in a name and which the
// listing calls would read as a pattern.
bool IsWindowsEntryName(const UnicodeString& name) {
  return IsNameOfOneEntry(name) && name.find_first_of(u"*?") == UnicodeString::npos;
}

// The attributes and reparse tag of the entry at Path, the entry itself and
// not what a link points to, read from its folder's listing: no open, so an
// entry that nobody may open still has them. False with GetLastError.
bool ListedAttributes(const UnicodeString& path, DWORD& attributes, DWORD& tag) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(WidePath(path), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  attributes = data.dwFileAttributes;
  tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? data.dwReserved0 : 0;
  return true;
}

// Opens the entry Name without following a link: a link answers
// kErrLinkNotFollowed. A reparse point of another kind holds the file's own
// content (a cloud file, a deduplicated file): it is opened the ordinary way,
// and taken only if that reached the same file.
TFileHandle OpenNoFollow(const TFolderHandle& folder, const UnicodeString& name, DWORD access, int* error) {
  if (!IsWindowsEntryName(name)) {
    FailWith(error, ERROR_INVALID_NAME);
    return TFileHandle();
  }
  const UnicodeString path = EntryPath(folder, name);
  TFileHandle entry(::CreateFileW(WidePath(path), access, kShareAll, nullptr, OPEN_EXISTING, kNoFollow, nullptr));
  DWORD attributes = 0, tag = 0;
  if (!entry.IsOpen() || !HandleAttributes(entry.Native(), attributes, tag)) {
    FailWith(error, LastError());
    return TFileHandle();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return entry;
  if (IsLinkReparsePoint(attributes, tag)) {
    FailWith(error, kErrLinkNotFollowed);
    return TFileHandle();
  }
  TFileHandle content(::CreateFileW(WidePath(path), access, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!content.IsOpen()) {
    FailWith(error, LastError());
    return content;
  }
  if (!SameFile(entry.Native(), content.Native())) {
    FailWith(error, kErrLinkNotFollowed);  // replaced by a link meanwhile
    return TFileHandle();
  }
  return content;
}

// The security descriptor of an open object, freed with its owner.
struct TSecurity {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ~TSecurity() {
    if (descriptor != nullptr) ::LocalFree(descriptor);
  }
  bool Read(HANDLE handle) {
    return ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                             nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS;
  }
};

// The user the process runs as, or the owner it gives what it makes (the
// Administrators group, for an elevated administrator).
bool IsProcessSid(PSID sid) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  bool same = false;
  for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
    const PSID own = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                       : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    same = same || ::EqualSid(own, sid);
  }
  ::CloseHandle(token);
  return same;
}

// Who may change a folder's entries without being "others": its owner, the
// process's user, and the system's own accounts (SYSTEM, Administrators),
// which may change anything anyway.
bool IsOwnSid(PSID sid, PSID owner) {
  return (owner != nullptr && ::EqualSid(sid, owner)) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid) ||
         IsProcessSid(sid);
}

// Gives the open entry these attributes; none is a normal file.
bool SetHandleAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != FALSE;
}

// Changes the read-only mark of the entry at Path itself (a link is not
// followed, and no folder is touched). False when there is no such entry
// or its mark cannot be changed.
bool SetReadOnly(const UnicodeString& path, bool readOnly) {
  const TFileHandle entry(::CreateFileW(WidePath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                        nullptr, OPEN_EXISTING, kNoFollow, nullptr));
  DWORD attributes = 0, tag = 0;
  if (!entry.IsOpen() || !HandleAttributes(entry.Native(), attributes, tag) ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                              FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD wanted = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  return SetHandleAttributes(entry.Native(), wanted & kSettable);
}

}  // namespace

TFolderHandle TFolderHandle::Open(const UnicodeString& Path) {
  TFileHandle folder(Path.empty() ? kNoNativeHandle
                                  : ::CreateFileW(WidePath(Path), kFolderAccess, kFolderShare, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.IsOpen()) {
    const int error = Path.empty() ? ERROR_PATH_NOT_FOUND : LastError();
    throw EFileSystemError(u"Cannot open folder", Path, SysErrorMessage(error));
  }
  DWORD attributes = 0, tag = 0;
  if (!HandleAttributes(folder.Native(), attributes, tag))
    throw EFileSystemError(u"Cannot open folder", Path, SysErrorMessage(LastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    throw EFileSystemError(u"Cannot open folder", Path, SysErrorMessage(kErrNotFolder));
  return TFolderHandle(std::move(folder), ExcludeTrailingPathDelimiter(Path));
}

TFolderHandle TFolderHandle::OpenFolder(const UnicodeString& Name, bool Create) const {
  CheckEntryName(FPath, Name);
  const UnicodeString path = EntryPath(*this, Name);
  if (Create && !::CreateDirectoryW(WidePath(path), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    throw EFileSystemError(u"Cannot create folder", PathOf(Name), SysErrorMessage(LastError()));
  TFileHandle folder(::CreateFileW(WidePath(path), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING, kNoFollow,
                                   nullptr));
  if (!folder.IsOpen()) throw EFileSystemError(u"Cannot open folder", PathOf(Name), NoFollowReason(LastError()));
  DWORD attributes = 0, tag = 0;
  if (!HandleAttributes(folder.Native(), attributes, tag))
    throw EFileSystemError(u"Cannot open folder", PathOf(Name), SysErrorMessage(LastError()));
  if (IsLinkReparsePoint(attributes, tag))
    throw EFileSystemError(u"Cannot open folder", PathOf(Name), NoFollowReason(kErrLinkNotFollowed));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    throw EFileSystemError(u"Cannot open folder", PathOf(Name), SysErrorMessage(kErrNotFolder));
  return TFolderHandle(std::move(folder), PathOf(Name));
}

TFolderHandle TFolderHandle::Duplicate() const {
  HANDLE copy = nullptr;
  // Without a folder there is nothing to copy (and the value of no handle
  // would stand for the process itself).
  if (!IsOpen()) throw EFileSystemError(u"Cannot open folder", FPath, SysErrorMessage(kErrBadHandle));
  if (!::DuplicateHandle(::GetCurrentProcess(), NativeHandle(), ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    throw EFileSystemError(u"Cannot open folder", FPath, SysErrorMessage(LastError()));
  return TFolderHandle(TFileHandle(copy), FPath);
}

bool TFolderHandle::OwnedByCurrentUser() const {
  TSecurity security;
  return IsOpen() && security.Read(NativeHandle()) && security.owner != nullptr && IsProcessSid(security.owner);
}

// What a new entry gets on Windows comes from the folder: it inherits the
// folder's access control list, which gives the folder's user access to
// what an administrator makes there. Its owner stays the administrator:
// giving it away takes a privilege that installing should not need.
void TFolderHandle::GiveToFolderOwner(const TFileHandle& NewEntry) const {}

bool TFolderHandle::OthersMayWrite() const {
  TSecurity security;
  if (!IsOpen() || !security.Read(NativeHandle())) return true;
  if (security.dacl == nullptr) return true;  // no list: everyone may do anything
  // The rights that make, rename or delete entries, or give them.
  constexpr ACCESS_MASK kChangesEntries =
      FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
  for (DWORD i = 0; i < security.dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(security.dacl, i, &ace)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    // Entries that only pass on to what is made inside do not apply here.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if ((allowed->Mask & kChangesEntries) != 0 && !IsOwnSid(&allowed->SidStart, security.owner)) return true;
  }
  return false;
}

TFileHandle TFolderHandle::CreateNewFile(const UnicodeString& Name, int* Error) const {
  if (!IsWindowsEntryName(Name)) {
    FailWith(Error, ERROR_INVALID_NAME);
    return TFileHandle();
  }
  // CREATE_NEW never opens an existing entry, a link included.
  TFileHandle file(::CreateFileW(WidePath(EntryPath(*this, Name)), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.IsOpen()) {
    const DWORD error = ::GetLastError();
    FailWith(Error, error == ERROR_ALREADY_EXISTS ? kErrExists : static_cast<int>(error));
    return file;
  }
  GiveToFolderOwner(file);
  return file;
}

TEntryInfo TFolderHandle::Entry(const UnicodeString& Name) const {
  if (!IsWindowsEntryName(Name)) return TEntryInfo();
  const TFileHandle entry(::CreateFileW(WidePath(EntryPath(*this, Name)), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, kNoFollow, nullptr));
  TEntryInfo info;
  if (!entry.IsOpen() || !EntryInfoOfHandle(entry.Native(), &Name, info)) return TEntryInfo();
  return info;
}

TFileHandle TFolderHandle::OpenEntry(const UnicodeString& Name, int* Error) const {
  return OpenNoFollow(*this, Name, GENERIC_READ, Error);
}

bool TFolderHandle::TryEntryAttributes(const UnicodeString& Name, uint32_t& Attr) const {
  DWORD attributes = 0, tag = 0;
  if (!IsWindowsEntryName(Name) || !ListedAttributes(EntryPath(*this, Name), attributes, tag)) return false;
  Attr = AttributeWordOf(attributes, tag);
  return true;
}

std::vector<UnicodeString> TFolderHandle::EntryNames() const {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(WidePath(EntryPath(*this, u"*")), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  std::vector<UnicodeString> names;
  if (find == INVALID_HANDLE_VALUE) {
    // The root of a drive lists no "." and "..": an empty one lists nothing.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    throw EFileSystemError(u"Cannot list folder", FPath, SysErrorMessage(LastError()));
  }
  do names.emplace_back(reinterpret_cast<const char16_t*>(data.cFileName));
  while (::FindNextFileW(find, &data));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) throw EFileSystemError(u"Cannot list folder", FPath, SysErrorMessage(error));
  return names;
}

bool TFolderHandle::Remove(const UnicodeString& Name, int* Error) const {
  if (!IsWindowsEntryName(Name)) return FailWith(Error, ERROR_INVALID_NAME);
  const UnicodeString path = EntryPath(*this, Name);
  if (::DeleteFileW(WidePath(path))) return true;
  int error = LastError();
  DWORD attributes = 0, tag = 0;
  if (error == ERROR_ACCESS_DENIED && ListedAttributes(path, attributes, tag) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A link to a folder is a folder entry to the system: RemoveDirectoryW
    // removes the link itself and never touches what it points to.
    if (!IsLinkReparsePoint(attributes, tag)) return FailWith(Error, kErrIsFolder);
    if (::RemoveDirectoryW(WidePath(path))) return true;
    error = LastError();
  }
  return FailWith(Error, error);
}

bool TFolderHandle::Rename(const UnicodeString& From, const UnicodeString& To, int* Error) const {
  if (!IsWindowsEntryName(From) || !IsWindowsEntryName(To)) return FailWith(Error, ERROR_INVALID_NAME);
  const UnicodeString from = EntryPath(*this, From), to = EntryPath(*this, To);
  if (::MoveFileExW(WidePath(from), WidePath(to), MOVEFILE_REPLACE_EXISTING)) return true;
  int error = LastError();
  DWORD attributes = 0, tag = 0;
  if (error != ERROR_ACCESS_DENIED || !ListedAttributes(to, attributes, tag)) return FailWith(Error, error);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // Windows replaces no read-only file, where a POSIX rename replaces any
    // entry: the mark is lifted for the move, and set again when the move
    // fails all the same. The file's other names (hard links) share the
    // mark, and keep it lifted.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && SetReadOnly(to, false)) {
      if (::MoveFileExW(WidePath(from), WidePath(to), MOVEFILE_REPLACE_EXISTING)) return true;
      error = LastError();
      SetReadOnly(to, true);
    }
    return FailWith(Error, error);
  }
  if (!IsLinkReparsePoint(attributes, tag)) return FailWith(Error, kErrIsFolder);
  // A link to a folder is replaced, not followed; the system replaces no
  // folder entry, so the link goes first.
  if (::RemoveDirectoryW(WidePath(to)) && ::MoveFileExW(WidePath(from), WidePath(to), MOVEFILE_REPLACE_EXISTING))
    return true;
  return FailWith(Error, LastError());
}
