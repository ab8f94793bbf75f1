// The version of a file on Windows: the string "FileVersion" of the file's
// version resource, in the first translation the resource lists.
#include "VersionInfo.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "shell/win32/WideText.h"

namespace {

// A translation of a version resource: its language and code page.
struct Translation {
  WORD Language;
  WORD CodePage;
};

// Four lower-case hexadecimal digits, as the names of the resource's string
// tables are written.
UnicodeString Hex4(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  UnicodeString text(4, u'0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

}  // namespace

UnicodeString TVersionInfo::FileVersion() const {
  if (FFileName.empty()) return UnicodeString();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(WideChars(FFileName), &ignored);
  if (size == 0) return UnicodeString();
  std::vector<BYTE> resource(size);
  if (!GetFileVersionInfoW(WideChars(FFileName), 0, size, resource.data())) return UnicodeString();

  void* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &translations, &length) ||
      translations == nullptr || length < sizeof(Translation)) {
    return UnicodeString();
  }
  const Translation first = *static_cast<const Translation*>(translations);
  const UnicodeString path =
      u"\\StringFileInfo\\" + Hex4(first.Language) + Hex4(first.CodePage) + u"\\FileVersion";

  void* value = nullptr;
  UINT characters = 0;  // with the terminating null, when the resource has one
  if (!VerQueryValueW(resource.data(), WideChars(path), &value, &characters) || value == nullptr) {
    return UnicodeString();
  }
  const auto* text = static_cast<const wchar_t*>(value);
  return FromWideChars(text, wcsnlen(text, characters));
}
