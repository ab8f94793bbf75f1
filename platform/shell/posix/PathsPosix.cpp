// File-system paths on POSIX systems: the UTF-8 bytes of the name; a
// folder's full path resolved as text (std::filesystem).
#include <system_error>

#include "shell/Paths.h"

std::filesystem::path ToFsPath(std::u16string_view name) { return std::filesystem::path(StringToUtf8(name)); }

UnicodeString FromFsPath(const std::filesystem::path& path) { return Utf8ToString(path.string()); }

UnicodeString FullFolderPath(const UnicodeString& folder) {
  if (folder.empty()) return UnicodeString();
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(ToFsPath(folder), ec);
  if (ec) path = ToFsPath(folder);
  UnicodeString text = FromFsPath(path.lexically_normal());
  while (text.size() > 1 && text.back() == PathDelim) text.pop_back();
  return text;
}
