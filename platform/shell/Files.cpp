// The shared rule of the folder chains: an empty name is no folder, and a
// trailing separator does not count. Making the folders, copying and
// renaming are the back end's (shell/FilesPort.h), so that each failure
// carries the system's own error code.
#include "shell/Files.h"

#include "core/FailWith.h"
#include "core/SysErrorCodes.h"
#include "files/DirectoryListing.h"
#include "shell/FilesPort.h"

bool ForceDirectories(std::u16string_view dir, int* error) {
  const UnicodeString folder = ExcludeTrailingPathDelimiter(UnicodeString(dir));
  if (folder.empty()) return FailWith(error, kErrNotFound);
  return MakeFolderChain(folder, error);
}
