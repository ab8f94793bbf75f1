// Renaming files on POSIX systems: rename(2) replaces the target at once.
#include <cerrno>
#include <cstdio>

#include "core/FailWith.h"
#include "shell/Files.h"

bool MoveFileReplacing(std::u16string_view from, std::u16string_view to, int* error) {
  if (std::rename(StringToUtf8(from).c_str(), StringToUtf8(to).c_str()) != 0) return FailWith(error, errno);
  return true;
}

