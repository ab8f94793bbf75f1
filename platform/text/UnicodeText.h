// UTF-16 text, the program's own text type, and its conversions to and from
// UTF-8 (the engine's text, file names and passwords).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using UnicodeString = std::u16string;
using RawUTF8 = std::string;        // UTF-8 bytes
using RawByteString = std::string;  // bytes of a single-byte code page

// Decodes UTF-8; an invalid sequence becomes U+FFFD. A null pointer gives "".
UnicodeString Utf8ToString(std::string_view utf8);
UnicodeString Utf8ToString(const char* utf8);
// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
RawUTF8 StringToUtf8(std::u16string_view text);

UnicodeString IntToStr(int64_t value);
// Reads a whole decimal integer with optional sign and surrounding blanks;
// false when the text is not one.
bool TryStrToInt64(std::u16string_view text, int64_t& value);

// Removes leading and trailing characters whose code is 32 or less.
UnicodeString Trim(std::u16string_view text);
UnicodeString UpperCaseAscii(std::u16string_view text);
UnicodeString LowerCaseAscii(std::u16string_view text);
// Equality that ignores the case of ASCII letters only.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);

inline bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}
