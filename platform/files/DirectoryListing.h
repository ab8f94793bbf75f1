// Listing a folder with a wildcard mask, with each entry's attributes.
#pragma once

#include <cstdint>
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

// Joins a folder and a name with the platform's separator.
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& folder);
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& folder);
UnicodeString ExtractFileName(const UnicodeString& path);
UnicodeString ExtractFilePath(const UnicodeString& path);  // with its trailing separator
UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& ext);
constexpr char16_t PathDelim = u'/';
