/*
 * Edits path texts at PathDelim and converts names to and from file-system paths by way of UTF-8.
 * The text functions look only at the characters and do not ask the disk whether anything exists.
 */
#include "shell/Paths.h"

UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path) {
  UnicodeString result(path);
  if (!result.empty() && result.back() != PathDelim) result += PathDelim;
  return result;
}

// Takes off one separator at most: with "/" as PathDelim, "a//" becomes "a/" and a lone "/"
// becomes empty.
UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path) {
  if (!path.empty() && path.back() == PathDelim) path.remove_suffix(1);
  return UnicodeString(path);
}

UnicodeString ExtractFilePath(std::u16string_view fileName) {
  const size_t slash = fileName.rfind(PathDelim);
  if (slash == std::u16string_view::npos) return UnicodeString();
  return UnicodeString(fileName.substr(0, slash + 1));
}

UnicodeString ExtractFileName(std::u16string_view fileName) {
  const size_t slash = fileName.rfind(PathDelim);
  return UnicodeString(slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1));
}

UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view ext) {
  const size_t slash = fileName.rfind(PathDelim);
  const size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  const size_t dot = fileName.rfind(u'.');
  // A dot before nameStart belongs to a folder: in "/a.b/c" the dot is at 2 and the name starts at
  // 5, so ext is appended to the whole.
  const size_t stemEnd = dot != std::u16string_view::npos && dot >= nameStart ? dot : fileName.size();
  UnicodeString result(fileName.substr(0, stemEnd));
  result += ext;
  return result;
}

std::filesystem::path ToFsPath(std::u16string_view name) { return std::filesystem::path(StringToUtf8(name)); }

UnicodeString FromFsPath(const std::filesystem::path& path) { return Utf8ToString(path.string()); }
