// What a path names on POSIX systems: stat(2), links followed.
#include <sys/stat.h>

#include "files/FileInfo.h"
#include "files/posix/PosixStatus.h"

TEntryInfo PathInfo(const UnicodeString& Path) {
  struct stat st;
  if (Path.empty() || ::stat(StringToUtf8(Path).c_str(), &st) != 0) return TEntryInfo();
  return EntryInfoOf(st);
}
