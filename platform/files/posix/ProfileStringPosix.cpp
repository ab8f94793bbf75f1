// Settings files on Linux: the platform's own writer, entry by entry. Each
// write replaces the file whole through the safe writer, so the file needs
// no flush and its attributes no lifting.
#include "files/ProfileString.h"

void WriteProfileEntries(const TFolderHandle& Folder, const UnicodeString& Name,
                         const std::vector<TProfileEntry>& Entries) {
  for (const TProfileEntry& entry : Entries)
    platform::WritePrivateProfileStringW(entry.Section, entry.Key, entry.Value, Folder, Name);
}
