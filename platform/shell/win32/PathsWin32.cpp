// File-system paths on Windows: the UTF-16 name itself, as the wide-character
// calls take it; no conversion, so no name is lost or changed. A folder's
// full path is the system's own (GetFullPathNameW), which knows drives,
// drive-relative names and shares.
#include <windows.h>

#include <vector>

#include "shell/Paths.h"
#include "shell/win32/WideText.h"

std::filesystem::path ToFsPath(std::u16string_view name) {
  return std::filesystem::path(std::wstring_view(reinterpret_cast<const wchar_t*>(name.data()), name.size()));
}

UnicodeString FromFsPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return UnicodeString(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

UnicodeString FullFolderPath(const UnicodeString& folder) {
  if (folder.empty()) return UnicodeString();
  UnicodeString text = folder;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(WideChars(folder), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) break;  // kept as given; opening it tells what is wrong
    if (length < buffer.size()) {
      text = FromWideChars(buffer.data(), length);
      break;
    }
    buffer.resize(length);  // the size needed, with the terminating NUL
  }
  // "C:" without its separator would name the drive's working folder.
  while (text.size() > 1 && text.back() == u'\\' && !(text.size() == 3 && text[1] == u':')) text.pop_back();
  return text;
}
