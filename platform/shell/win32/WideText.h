// The bridge between the platform's UTF-16 text and the wide-character
// strings of the Win32 calls: on Windows wchar_t is a UTF-16 unit, so the
// same code units are read through the other type without conversion.
#pragma once

#include <string_view>

#include "text/UnicodeText.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");

// The text as a NUL-terminated wide string, valid while the text lives.
inline const wchar_t* WideChars(const UnicodeString& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A wide string of the system as UTF-16 text.
inline UnicodeString FromWideChars(const wchar_t* chars, size_t length) {
  return UnicodeString(reinterpret_cast<const char16_t*>(chars), length);
}
inline UnicodeString FromWideChars(const wchar_t* chars) {
  return chars == nullptr ? UnicodeString() : FromWideChars(chars, std::wstring_view(chars).size());
}
