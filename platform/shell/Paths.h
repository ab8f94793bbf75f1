// File names as text: the platform's separator and executable suffix, and
// the splitting and joining of paths. Pure text operations; nothing here
// touches the file system.
#pragma once

#include <filesystem>
#include <string_view>

#include "text/UnicodeText.h"

// The separator of folder names, and the suffix of a program file ("" here,
// where Windows has ".exe").
inline constexpr char16_t PathDelim = u'/';
inline constexpr std::u16string_view ExeExtension = u"";

// The text with exactly one separator at its end (an empty text stays empty).
UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path);
// The text without one separator at its end.
UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path);
// The folder part of a file name, with its trailing separator; "" when the
// name has no folder.
UnicodeString ExtractFilePath(std::u16string_view fileName);
// The name after the last separator.
UnicodeString ExtractFileName(std::u16string_view fileName);
// The file name with its extension (from the last "." of the name part on)
// replaced by ext, or ext appended when the name has none.
UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view ext);

// The file-system path of a UTF-16 name (UTF-8 bytes on this platform).
std::filesystem::path ToFsPath(std::u16string_view name);
UnicodeString FromFsPath(const std::filesystem::path& path);
