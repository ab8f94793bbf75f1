#include "FileHelpers.h"

#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "shell/Files.h"

UnicodeString GetSpecialFolderPath(int Folder) {
  UnicodeString path;
  if (!SHGetSpecialFolderPathW(path, Folder, true)) return UnicodeString();
  return path;
}

bool HasPlainAttributes(uint32_t Attr) { return (Attr & ~faArchive) == 0; }

void DeleteFilesByMask(const UnicodeString& Folder, const UnicodeString& Mask) {
  const UnicodeString base = IncludeTrailingPathDelimiter(Folder);
  for (const TSearchEntry& entry : FindFiles(Folder, Mask)) {
    if (HasPlainAttributes(entry.Attr)) RemoveFile(base + entry.Name);
  }
}

void ClearProtectionAttributes(const UnicodeString& FileName) {
  ChangeAttributes(FileName, faReadOnly | faSysFile | faHidden, 0);
}

// Writes only a change: a file whose protection is already off needs no
// write, which also works where the file system keeps no attributes.
void ChangeAttributes(const UnicodeString& FileName, uint32_t Clear, uint32_t Set) {
  const uint32_t attrs = FileGetAttr(FileName);
  const uint32_t wanted = (attrs & ~Clear) | Set;
  if (wanted != attrs) FileSetAttr(FileName, wanted);
}
