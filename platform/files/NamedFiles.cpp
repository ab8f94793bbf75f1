// The test for an existing file, over what the name stands for; deleting
// is the back end's (files/posix/NamedFilesPosix.cpp,
// files/win32/NamedFilesWin32.cpp).
#include "files/NamedFiles.h"

#include "files/FileInfo.h"

bool IsExistingFile(std::u16string_view path) {
  if (path.empty()) return false;
  const TEntryInfo::TKind kind = PathInfo(UnicodeString(path)).Kind;
  return kind != TEntryInfo::ekNone && kind != TEntryInfo::ekFolder;
}
