// Listing a folder with a wildcard mask, with each entry's attributes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/UnicodeText.h"

struct TSearchEntry {
  UnicodeString Name;  // without folder
  uint32_t Attr = 0;   // as FileGetAttr answers
};

// Matches a file name against a mask of "*" (any run) and "?" (one
// character), ignoring case as the suite's home system does; "*.*" matches
// every name, also one without a full stop.
bool MatchesMask(std::u16string_view name, std::u16string_view mask);

// The entries of the folder that match the mask, "." and ".." left out,
// sorted by name so that the order is the same on every run. A missing or
// unreadable folder gives no entries.
std::vector<TSearchEntry> FindFiles(const UnicodeString& folder, const UnicodeString& mask);

// The system's separator of the parts of a path, the separators it reads,
// and the characters that end the folder part of a path: on Windows "\\"
// and "/" both separate, and the ":" of a drive ends it too ("C:name").
#if defined(_WIN32)
constexpr char16_t PathDelim = u'\\';
inline constexpr std::u16string_view PathDelimiters = u"\\/";
inline constexpr std::u16string_view NameDelimiters = u"\\/:";
#else
constexpr char16_t PathDelim = u'/';
inline constexpr std::u16string_view PathDelimiters = u"/";
inline constexpr std::u16string_view NameDelimiters = u"/";
#endif

// Joins a folder and a name with the platform's separator; a folder that
// ends in any separator keeps it.
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& folder);
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& folder);
// The parts of a path around the last of NameDelimiters.
UnicodeString ExtractFileName(const UnicodeString& path);
UnicodeString ExtractFilePath(const UnicodeString& path);  // with its trailing separator
UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& ext);
