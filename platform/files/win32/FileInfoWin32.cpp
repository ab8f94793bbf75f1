// What a path or an open handle names on Windows: the handle's information
// (GetFileInformationByHandle), its reparse tag and its type.
#include <windows.h>

#include <vector>

#include "files/FileInfo.h"
#include "files/win32/Win32Files.h"
#include "text/CaseMap.h"

namespace {

// The value of no handle is also the pseudo-handle of the process itself:
// it never reaches a call that reads a file.
bool FailWithInvalidHandle() {
  ::SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

bool HandleAttributes(HANDLE Handle, DWORD& Attributes, DWORD& ReparseTag) {
  if (Handle == INVALID_HANDLE_VALUE) return FailWithInvalidHandle();
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(Handle, FileAttributeTagInfo, &info, sizeof info)) return false;
  Attributes = info.FileAttributes;
  ReparseTag = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info.ReparseTag : 0;
  return true;
}

bool FinalPathOf(HANDLE Handle, UnicodeString& Path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(Handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < buffer.size()) {
      Path.assign(reinterpret_cast<const char16_t*>(buffer.data()), n);
      return true;
    }
    buffer.resize(n + 1);  // n counts the terminator when the buffer was short
  }
}

bool IsProgramName(std::u16string_view Path) {
  const size_t dot = Path.rfind(u'.');
  if (dot == Path.npos || Path.find_first_of(u"\\/:", dot) != Path.npos) return false;
  const UnicodeString ext = WideLowerCase(Path.substr(dot));
  return ext == u".exe" || ext == u".com" || ext == u".bat" || ext == u".cmd";
}

bool EntryInfoOfHandle(HANDLE Handle, const UnicodeString* Name, TEntryInfo& Info) {
  Info = TEntryInfo();
  if (Handle == INVALID_HANDLE_VALUE) return FailWithInvalidHandle();
  const DWORD type = ::GetFileType(Handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;
  if (type != FILE_TYPE_DISK) {
    Info.Kind = TEntryInfo::ekOther;  // a device, a pipe, the console
    return true;
  }
  BY_HANDLE_FILE_INFORMATION file;
  DWORD attributes = 0, tag = 0;
  if (!::GetFileInformationByHandle(Handle, &file) || !HandleAttributes(Handle, attributes, tag)) return false;
  Info.LinkCount = file.nNumberOfLinks;
  if (IsLinkReparsePoint(attributes, tag)) Info.Kind = TEntryInfo::ekLink;
  else if (attributes & FILE_ATTRIBUTE_DIRECTORY) Info.Kind = TEntryInfo::ekFolder;
  else Info.Kind = TEntryInfo::ekFile;
  if (Info.Kind == TEntryInfo::ekFile) {
    UnicodeString path;
    if (Name != nullptr) Info.Executable = IsProgramName(*Name);
    else if (FinalPathOf(Handle, path)) Info.Executable = IsProgramName(path);
  }
  return true;
}

bool SameFile(HANDLE A, HANDLE B) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return ::GetFileInformationByHandle(A, &a) && ::GetFileInformationByHandle(B, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

TEntryInfo PathInfo(const UnicodeString& Path) {
  TEntryInfo info;
  if (Path.empty()) return info;
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened; links are followed.
  const HANDLE handle = ::CreateFileW(WidePath(Path), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return info;
  if (!EntryInfoOfHandle(handle, &Path, info)) info = TEntryInfo();
  ::CloseHandle(handle);
  return info;
}
