#include "files/HiddenList.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/SafeFile.h"

namespace {

// A list holds a few names; anything near this size was not written by a
// file manager or by us, and is not read into memory.
constexpr size_t kMaxListSize = 1 << 20;

const char16_t kCannotUpdate[] = u"Cannot update the list of hidden files";

// A name that a line can stand for and that needs one.
bool Listable(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find('\n') == std::string::npos;
}

// The lines of the list without their line feeds; a last line without one
// counts as well.
std::vector<std::string> ReadLines(const TFolderHandle& folder) {
  std::string content;
  std::vector<std::string> lines;
  if (!folder.ReadFile(HiddenListName, content, kMaxListSize)) return lines;  // none, or a link: not read
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void WriteLines(const TFolderHandle& folder, const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) content += line + "\n";
  try {
    TSafeFileWriter writer(folder, HiddenListName);
    writer.Write(content.data(), content.size());
    // The mark keeps the list out of the suite's clean-ups and packages; a
    // file system without user extended attributes keeps no mark, and the
    // list serves the file managers all the same.
    try {
      writer.SetAttributes(faHidden);
    } catch (const EOSError&) {
    }
    writer.Commit();
  } catch (const Exception& e) {
    throw EFileSystemError(kCannotUpdate, folder.PathOf(HiddenListName), e.Message());
  }
}

}  // namespace

bool IsHiddenListed(const TFolderHandle& Folder, const UnicodeString& Name) {
  const std::vector<std::string> lines = ReadLines(Folder);
  return std::find(lines.begin(), lines.end(), StringToUtf8(Name)) != lines.end();
}

bool SetHiddenListed(const TFolderHandle& Folder, const UnicodeString& Name, bool Listed) {
  const std::string name = StringToUtf8(Name);
  if (!Listable(name)) return false;
  std::vector<std::string> lines = ReadLines(Folder);
  const bool present = std::find(lines.begin(), lines.end(), name) != lines.end();
  if (present == Listed) return false;
  if (Listed) {
    lines.push_back(name);
  } else {
    lines.erase(std::remove(lines.begin(), lines.end(), name), lines.end());
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line.empty(); })) {
      int error = 0;
      if (!Folder.Remove(HiddenListName, &error) && error != ENOENT)
        throw EFileSystemError(kCannotUpdate, Folder.PathOf(HiddenListName), SysErrorMessage(error));
      return true;
    }
  }
  WriteLines(Folder, lines);
  return true;
}

bool ChangeWithHiddenList(const TFolderHandle& Folder, const UnicodeString& Name, bool Hidden,
                          const std::function<bool()>& Change) {
  if (!Listable(StringToUtf8(Name))) return Change();
  const bool added = Hidden && SetHiddenListed(Folder, Name, true);
  // Taking back the line is a courtesy: the error that matters is the
  // change's own.
  auto takeBack = [&] {
    if (!added) return;
    try {
      SetHiddenListed(Folder, Name, false);
    } catch (const Exception&) {
    }
  };
  bool done = false;
  try {
    done = Change();
  } catch (...) {
    takeBack();
    throw;
  }
  if (!done) {
    takeBack();
    return false;
  }
  if (!Hidden) SetHiddenListed(Folder, Name, false);
  return true;
}

void ChangePathWithHiddenList(const UnicodeString& Path, bool Hidden, const std::function<void()>& Change) {
  UnicodeString entry = Path;
  while (entry.size() > 1 && entry.back() == PathDelim) entry.pop_back();
  const UnicodeString name = ExtractFileName(entry);
  if (name.empty()) {
    Change();
    return;
  }
  const UnicodeString folderPath = ExtractFilePath(entry);
  TFolderHandle folder;
  try {
    folder = TFolderHandle::Open(folderPath.empty() ? UnicodeString(u".") : folderPath);
  } catch (const EFileSystemError&) {
    // A folder that may be passed but not read holds no list that could be
    // read either; only hiding needs one.
    if (Hidden) throw;
    Change();
    return;
  }
  ChangeWithHiddenList(folder, name, Hidden, [&] {
    Change();
    return true;
  });
}
