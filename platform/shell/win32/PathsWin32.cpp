// File-system paths on Windows: the UTF-16 name itself, as the wide-character
// calls take it; no conversion, so no name is lost or changed.
#include "shell/Paths.h"

std::filesystem::path ToFsPath(std::u16string_view name) {
  return std::filesystem::path(std::wstring_view(reinterpret_cast<const wchar_t*>(name.data()), name.size()));
}
