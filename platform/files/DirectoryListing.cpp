#include "files/DirectoryListing.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "files/FileAttributes.h"
#include "text/CaseMap.h"

namespace {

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
  std::vector<TSearchEntry> entries;
  const UnicodeString base = IncludeTrailingPathDelimiter(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(StringToUtf8(folder.empty() ? u"." : folder).c_str()), ::closedir);
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir.get())) {
    UnicodeString name = Utf8ToString(e->d_name);
    if (name == u"." || name == u".." || !MatchesMask(name, mask)) continue;
    TSearchEntry entry;
    entry.Name = name;
    if (!TryFileGetAttr(base + name, entry.Attr)) continue;  // vanished meanwhile
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
  return entries;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& folder) {
  if (!folder.empty() && folder.back() == PathDelim) return folder;
  return folder + PathDelim;
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& folder) {
  if (folder.size() > 1 && folder.back() == PathDelim) return folder.substr(0, folder.size() - 1);
  return folder;
}

UnicodeString ExtractFileName(const UnicodeString& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == UnicodeString::npos ? path : path.substr(slash + 1);
}

UnicodeString ExtractFilePath(const UnicodeString& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == UnicodeString::npos ? UnicodeString() : path.substr(0, slash + 1);
}

UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& ext) {
  size_t slash = path.rfind(PathDelim);
  size_t dot = path.rfind(u'.');
  if (dot == UnicodeString::npos || (slash != UnicodeString::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}
