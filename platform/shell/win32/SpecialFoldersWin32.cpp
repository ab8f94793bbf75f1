// The special folders on Windows: the shell's own answer, by folder number.
#include <windows.h>
#include <shlobj.h>

#include "shell/SpecialFolders.h"
#include "shell/SpecialFoldersPort.h"
#include "shell/win32/WideText.h"

UnicodeString SpecialFolderLocation(int folder) {
  // Only the folders that every back end knows: a number that only Windows
  // knows would work here and fail elsewhere.
  if (folder != CSIDL_LOCAL_APPDATA && folder != CSIDL_DESKTOPDIRECTORY) return UnicodeString();
  // The buffer size the call requires. CSIDL_FLAG_DONT_VERIFY gives the
  // folder's path also when it does not exist: making it is the caller's
  // choice (SHGetSpecialFolderPathW's create).
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, folder | CSIDL_FLAG_DONT_VERIFY, FALSE)) return UnicodeString();
  return FromWideChars(path);
}
