/*
 * Reads and writes single entries of an INI-style settings file by working on its lines as text.
 * Both directions load the lines through ReadLines and recognise them with IsSection and IsKey.
 * The writer changes or inserts one line in that list and then replaces the file with the whole
 * list, so lines it does not understand pass through. The reader stops at the first match and
 * answers the default when anything fails on the way.
 */
#include "files/ProfileString.h"

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "files/FolderHandle.h"
#include "files/SafeFile.h"
#include "text/CaseMap.h"

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (CharUpperUnit(a[i]) != CharUpperUnit(b[i])) return false;
  return true;
}

// The largest settings file read: such files hold a few lines, and one that
// does not is not read whole into memory.
constexpr size_t kMaxProfileSize = 1 << 20;

// The file's lines without their line ends; a missing file has none, and so
// has a link in its place, which is never read through.
std::vector<UnicodeString> ReadLines(const TFolderHandle& folder, const UnicodeString& name) {
  std::vector<UnicodeString> lines;
  std::string bytes;
  if (!folder.ReadFile(name, bytes, kMaxProfileSize)) return lines;
  UnicodeString text;
  // The mark FF FE selects UTF-16, and the division drops an odd last byte: 7 bytes give (7 - 2) /
  // 2 = 2 units.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // A file written by the suite's home system may be UTF-16.
    text.assign(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  } else {
    // Left in place, the mark would stand before the "[" of a header on the first line.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = Utf8ToString(bytes);
  }
  size_t start = 0;
  // Blank lines stay as empty strings so that a rewrite keeps them; a line feed at the very end
  // adds no further line.
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == UnicodeString::npos) end = text.size();
    UnicodeString line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The folder of a settings file named by its path, and its name there.
struct FolderAndName {
  TFolderHandle folder;
  UnicodeString name;
};

FolderAndName Split(const UnicodeString& fileName) {
  const UnicodeString folder = ExtractFilePath(fileName);
  return {TFolderHandle::Open(folder.empty() ? UnicodeString(u".") : folder), ExtractFileName(fileName)};
}

// Text after the first "]" is ignored: "[ A ] x" is the section "A". Callers that only need to
// know where a section ends pass null for name.
bool IsSection(const UnicodeString& line, UnicodeString* name) {
  UnicodeString t = Trim(line);
  if (t.size() < 2 || t.front() != u'[') return false;
  size_t close = t.find(u']');
  if (close == UnicodeString::npos) return false;
  if (name) *name = Trim(t.substr(1, close - 1));
  return true;
}

bool IsKey(const UnicodeString& line, const UnicodeString& key) {
  size_t eq = line.find(u'=');
  return eq != UnicodeString::npos && SameName(Trim(line.substr(0, eq)), key);
}

}  // namespace

void platform::WritePrivateProfileStringW(const UnicodeString& section, const UnicodeString& key,
                                          const UnicodeString& value, const TFolderHandle& folder,
                                          const UnicodeString& name) {
  // An exception here leaves before the writer exists, so the old file stays as it was.
  std::vector<UnicodeString> lines = ReadLines(folder, name);
  const UnicodeString entry = key + u"=" + value;
  size_t i = 0, sectionStart = UnicodeString::npos;
  UnicodeString found;
  for (; i < lines.size(); ++i)
    if (IsSection(lines[i], &found) && SameName(found, section)) {
      sectionStart = i;
      break;
    }
  if (sectionStart == UnicodeString::npos) {
    lines.push_back(u"[" + section + u"]");
    lines.push_back(entry);
  } else {
    // Starting at the header puts the first key of an empty section right below it. With the
    // header at 4, entries at 5 and 6 and a blank line at 7, lastEntry ends as 6 and the new line
    // goes in at 7, before the blank one.
    size_t lastEntry = sectionStart;
    bool written = false;
    for (i = sectionStart + 1; i < lines.size() && !IsSection(lines[i], nullptr); ++i) {
      if (IsKey(lines[i], key)) {
        lines[i] = entry;
        written = true;
        break;
      }
      if (!Trim(lines[i]).empty()) lastEntry = i;
    }
    if (!written) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
  }
  std::string out;
  for (const auto& line : lines) out += StringToUtf8(line) + "\r\n";
  TSafeFileWriter writer(folder, name);
  writer.Write(out.data(), out.size());
  writer.Commit();
}

void platform::WritePrivateProfileStringW(const UnicodeString& section, const UnicodeString& key,
                                          const UnicodeString& value, const UnicodeString& fileName) {
  FolderAndName file;
  try {
    file = Split(fileName);
  } catch (const EFileSystemError& e) {
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + e.Reason());
  }
  platform::WritePrivateProfileStringW(section, key, value, file.folder, file.name);
}

UnicodeString platform::GetPrivateProfileStringW(const UnicodeString& section, const UnicodeString& key,
                                                 const UnicodeString& def, const UnicodeString& fileName) {
  std::vector<UnicodeString> lines;
  try {
    FolderAndName file = Split(fileName);
    lines = ReadLines(file.folder, file.name);
  } catch (const Exception&) {
    return def;
  }
  bool inSection = false;
  UnicodeString name;
  for (const auto& line : lines) {
    if (IsSection(line, &name)) {
      inSection = SameName(name, section);
    } else if (inSection && IsKey(line, key)) {
      // IsKey has made sure of the "=". Only the first one separates, so "a=b=c" gives "b=c", and
      // "a=" gives an empty string, not def.
      return Trim(line.substr(line.find(u'=') + 1));
    }
  }
  return def;
}
