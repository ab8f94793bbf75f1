// The special folders' common rules: the path without a trailing
// separator, a missing folder made on request. Where each folder is, the
// back end tells (shell/SpecialFoldersPort.h).
#include "shell/SpecialFolders.h"

#include <filesystem>

#include "shell/Files.h"
#include "shell/Paths.h"
#include "shell/SpecialFoldersPort.h"

bool platform::SHGetSpecialFolderPathW(UnicodeString& path, int folder, bool create) {
  path.clear();
  UnicodeString result = SpecialFolderLocation(folder);
  if (result.empty()) return false;
  while (result.size() > 1 && result.back() == PathDelim) result.pop_back();
  std::error_code ec;
  if (!std::filesystem::is_directory(ToFsPath(result), ec)) {
    if (!create || !ForceDirectories(result)) return false;
  }
  path = result;
  return true;
}
