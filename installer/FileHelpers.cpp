#include "FileHelpers.h"

UnicodeString GetSpecialFolderPath(int Folder) {
  UnicodeString path;
  if (!SHGetSpecialFolderPathW(path, Folder, true)) return UnicodeString();
  return path;
}
