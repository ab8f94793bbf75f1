/*
 * Matches names against wildcard masks, lists folders by mask, and takes path texts apart at their
 * last separator. FindFiles opens the folder as a TFolderHandle and passes the mask to its List,
 * which calls MatchesMask back for the names it finds. The path functions work on the text alone
 * and never ask the disk.
 */
#include "files/DirectoryListing.h"

#include "files/FolderHandle.h"
#include "text/CaseMap.h"

namespace {

bool IsPathDelimiter(char16_t c) { return PathDelimiters.find(c) != std::u16string_view::npos; }

// On a mismatch the last '*' takes one more character and the rest of the mask is tried again. For
// "abcbc" and "*bc", the first "bc" matches too early, so the star grows to "abc" and the second
// "bc" ends the name.
bool MatchFrom(std::u16string_view name, size_t n, std::u16string_view mask, size_t m) {
  // Iterative matcher with one backtracking point for the last '*'.
  size_t starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || CharUpperUnit(mask[m]) == CharUpperUnit(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u16string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
  if (mask == u"*.*") mask = u"*";
  return MatchFrom(name, 0, mask, 0);
}

std::vector<TSearchEntry> FindFiles(const UnicodeString& folder, const UnicodeString& mask) {
  try {
    return TFolderHandle::Open(folder.empty() ? UnicodeString(u".") : folder).List(mask);
  } catch (const EFileSystemError&) {
    return {};
  }
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& folder) {
  if (!folder.empty() && IsPathDelimiter(folder.back())) return folder;
  return folder + PathDelim;
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& folder) {
  // A lone "/" is kept, since without it the root would become an empty path.
  if (folder.size() > 1 && IsPathDelimiter(folder.back())) return folder.substr(0, folder.size() - 1);
  return folder;
}

UnicodeString ExtractFileName(const UnicodeString& path) {
  size_t slash = path.find_last_of(NameDelimiters);
  return slash == UnicodeString::npos ? path : path.substr(slash + 1);
}

UnicodeString ExtractFilePath(const UnicodeString& path) {
  size_t slash = path.find_last_of(NameDelimiters);
  return slash == UnicodeString::npos ? UnicodeString() : path.substr(0, slash + 1);
}

UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& ext) {
  size_t slash = path.find_last_of(NameDelimiters);
  size_t dot = path.rfind(u'.');
  // A dot before the last separator belongs to a folder: "/a.b/c" with ".txt" gives "/a.b/c.txt".
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}
