#include "FileHelpers.h"

#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "shell/Paths.h"

UnicodeString GetSpecialFolderPath(int Folder) {
  UnicodeString path;
  if (!platform::SHGetSpecialFolderPathW(path, Folder, true)) return UnicodeString();
  return path;
}

UnicodeString NormaliseFolder(const UnicodeString& Folder) { return FullFolderPath(Folder); }

bool HasPlainAttributes(uint32_t Attr) { return (Attr & ~faArchive) == 0; }

void DeleteFilesByMask(const TFolderHandle& Folder, const UnicodeString& Mask) {
  for (const TSearchEntry& entry : Folder.List(Mask)) {
    if (HasPlainAttributes(entry.Attr)) Folder.Remove(entry.Name);
  }
}

bool HasFileEntry(const TFolderHandle& Folder, const UnicodeString& Name) {
  const TEntryInfo::TKind kind = Folder.Entry(Name).Kind;
  return kind != TEntryInfo::ekNone && kind != TEntryInfo::ekFolder;
}

// Writes only a change: a folder whose protection is already off needs no
// write, which also works where the file system keeps no attributes.
void ChangeAttributes(const TFolderHandle& Folder, uint32_t Clear, uint32_t Set) {
  const uint32_t attrs = Folder.Attributes();
  const uint32_t wanted = (attrs & ~Clear) | Set;
  if (wanted != attrs) Folder.SetAttributes(wanted);
}
