// Deleting a file on POSIX systems: unlink(2) removes the name, a link
// rather than its target, and never a folder.
#include <unistd.h>

#include <cerrno>

#include "core/FailWith.h"
#include "files/NamedFiles.h"

bool RemoveFile(std::u16string_view path, int* error) {
  if (::unlink(StringToUtf8(path).c_str()) != 0) return FailWith(error, errno);
  return true;
}
