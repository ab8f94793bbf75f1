// Deleting a file on Windows: DeleteFileW removes the name, a symbolic link
// rather than its target, and never a folder; a read-only file is refused,
// as Windows refuses it to every program.
#include <windows.h>

#include "core/FailWith.h"
#include "files/NamedFiles.h"
#include "files/win32/Win32Files.h"

bool RemoveFile(std::u16string_view path, int* error) {
  const UnicodeString name(path);
  if (!::DeleteFileW(WidePath(name))) return FailWith(error, static_cast<int>(::GetLastError()));
  return true;
}
