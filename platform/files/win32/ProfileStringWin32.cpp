// Settings files on Windows: the system's own profile writer, so that the
// file is what Explorer and every other reader of desktop.ini expects.
//
// WritePrivateProfileStringW names the file by its path and writes it in
// place, following whatever stands there. So the entry is made a plain file
// of the folder first, through the open folder, which never follows a link:
// a link is deleted itself, and a file with other names gets a copy of its
// own, so that the write cannot reach a file elsewhere. The file is kept in
// UTF-16, in which the system's writer keeps every character.
#include <windows.h>

#include <string>

#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"
#include "files/FileAttributes.h"
#include "files/FolderHandle.h"
#include "files/ProfileString.h"
#include "files/SafeFile.h"
#include "files/win32/Win32Files.h"

namespace {

// The largest settings file read: such files hold a few lines.
constexpr size_t kMaxProfileSize = 1 << 20;
// The attributes that keep the system's writer from the file.
constexpr uint32_t kProtection = faReadOnly | faHidden | faSysFile;
// The byte order marks that the system's writer reads.
const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf16BigEndianMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

[[noreturn]] void RaiseWriteError(const TFolderHandle& folder, const UnicodeString& name, int error) {
  throw EFileSystemError(u"Cannot write the settings file", folder.PathOf(name), SysErrorMessage(error));
}

// The content of a settings file as UTF-16 (little-endian, with its mark),
// read as the system's writer reads it: by its mark, or without one in the
// ANSI code page. The system keeps a file in the encoding it finds, and a
// value in the ANSI code page loses what that cannot hold (a folder named
// in another script).
std::string AsUtf16(const std::string& content) {
  if (content.compare(0, 2, kUtf16Mark) == 0) return content;
  std::string out = kUtf16Mark;
  if (content.compare(0, 2, kUtf16BigEndianMark) == 0) {
    for (size_t i = 2; i + 1 < content.size(); i += 2) {
      out.push_back(content[i + 1]);
      out.push_back(content[i]);
    }
    return out;
  }
  const bool utf8 = content.compare(0, 3, kUtf8Mark) == 0;
  const char* bytes = content.data() + (utf8 ? 3 : 0);
  const int size = static_cast<int>(content.size() - (utf8 ? 3 : 0));
  if (size == 0) return out;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int length = ::MultiByteToWideChar(codePage, 0, bytes, size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes, size, wide.data(), length);
  out.append(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  return out;
}

// Puts Content in place of the entry Name as a new file of its own.
void Replace(const TFolderHandle& folder, const UnicodeString& name, const std::string& content) {
  TSafeFileWriter writer(folder, name, TSafeFileWriter::NoSync);
  writer.Write(content.data(), content.size());
  writer.Commit();
}

// Makes the entry Name a plain file with one name and a UTF-16 content,
// which the system's writer may change in place, without its protective
// attributes.
void PrepareFile(const TFolderHandle& folder, const UnicodeString& name) {
  const TEntryInfo entry = folder.Entry(name);
  switch (entry.Kind) {
    case TEntryInfo::ekFolder: RaiseWriteError(folder, name, kErrIsFolder);
    case TEntryInfo::ekLink:
    case TEntryInfo::ekOther: {
      int error = 0;
      if (!folder.Remove(name, &error)) RaiseWriteError(folder, name, error);
      Replace(folder, name, kUtf16Mark);
      return;
    }
    case TEntryInfo::ekNone: Replace(folder, name, kUtf16Mark); return;
    case TEntryInfo::ekFile: break;
  }
  std::string content;
  if (!folder.ReadFile(name, content, kMaxProfileSize)) RaiseWriteError(folder, name, kErrLinkNotFollowed);
  // A new file of its own also breaks the tie of other names.
  if (entry.LinkCount > 1 || content.compare(0, 2, kUtf16Mark) != 0) {
    Replace(folder, name, AsUtf16(content));
    return;
  }
  uint32_t attrs = 0;
  if (!folder.TryEntryAttributes(name, attrs)) RaiseWriteError(folder, name, static_cast<int>(::GetLastError()));
  if ((attrs & kProtection) != 0) folder.SetEntryAttributes(name, attrs & ~kProtection);
}

}  // namespace

void WriteProfileEntries(const TFolderHandle& Folder, const UnicodeString& Name,
                         const std::vector<TProfileEntry>& Entries) {
  CheckEntryName(Folder.Path(), Name);
  PrepareFile(Folder, Name);
  const UnicodeString path = Folder.PathOf(Name);
  for (const TProfileEntry& entry : Entries) {
    if (!::WritePrivateProfileStringW(WidePath(entry.Section), WidePath(entry.Key), WidePath(entry.Value),
                                      WidePath(path)))
      RaiseWriteError(Folder, Name, static_cast<int>(::GetLastError()));
  }
  // The system may keep the file in its cache; this writes it out. The
  // call answers FALSE for a flush, whether or not it wrote.
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, WidePath(path));
}
