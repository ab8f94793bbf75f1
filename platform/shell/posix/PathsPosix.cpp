// File-system paths on POSIX systems: the UTF-8 bytes of the name.
#include "shell/Paths.h"

std::filesystem::path ToFsPath(std::u16string_view name) { return std::filesystem::path(StringToUtf8(name)); }
