// The folder handle's rules and the work built on its back end's calls
// (files/posix/FolderHandlePosix.cpp, files/win32/FolderHandleWin32.cpp):
// listing, reading a file, and the attributes of the folder and its entries.
#include "files/FolderHandle.h"

#include <algorithm>

#include "core/SysErrorCodes.h"
#include "files/FileAttributes.h"
#include "files/HiddenList.h"

const char16_t* const SLinkNotFollowed = u"A symbolic link stands there; it is not followed.";

bool IsNameOfOneEntry(std::u16string_view Name) {
  return !Name.empty() && Name != u"." && Name != u".." && Name.find_first_of(NameDelimiters) == Name.npos &&
         Name.find(u'\0') == Name.npos;
}

// The back end reaches entries relative to an open folder, so a name such as ".." or "a/b" must be
// stopped before it is used.
void CheckEntryName(const UnicodeString& Folder, const UnicodeString& Name) {
  if (!IsNameOfOneEntry(Name))
    throw EFileSystemError(u"Cannot open", IncludeTrailingPathDelimiter(Folder) + Name,
                           u"The name is not a name of one entry.");
}

UnicodeString NoFollowReason(int Error) {
  return Error == kErrLinkNotFollowed ? UnicodeString(SLinkNotFollowed) : SysErrorMessage(Error);
}

UnicodeString TFolderHandle::PathOf(const UnicodeString& Name) const {
  return IncludeTrailingPathDelimiter(FPath) + Name;
}

// The walk starts from a duplicate, so an empty list gives a second handle of this folder. For "a"
// and "b", "b" is opened below the open "a", and only then does the assignment close "a". If a
// later name fails, folders already made with Create stay.
TFolderHandle TFolderHandle::OpenFolders(const std::vector<UnicodeString>& Names, bool Create) const {
  TFolderHandle folder = Duplicate();
  for (const UnicodeString& name : Names) folder = folder.OpenFolder(name, Create);
  return folder;
}

uint32_t TFolderHandle::Attributes() const { return FileHandleGetAttr(FFolder, FPath); }

void TFolderHandle::SetAttributes(uint32_t Attr) const { FileHandleSetAttr(FFolder, Attr, FPath); }

void TFolderHandle::SetEntryAttributes(const UnicodeString& Name, uint32_t Attr) const {
  CheckEntryName(FPath, Name);
  int error = 0;
  // The entry is opened once, and the checks and the change below all use this handle. If another
  // entry takes the name meanwhile, the attributes still go to the file that was checked.
  const TFileHandle entry = OpenEntry(Name, &error);
  if (!entry.IsOpen()) throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), NoFollowReason(error));
  TEntryInfo info;
  if (!entry.Info(info, &error))
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), SysErrorMessage(error));
  if (info.Kind != TEntryInfo::ekFile && info.Kind != TEntryInfo::ekFolder)
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name), u"It is no plain file or folder.");
  // Only files are tested, because on many file systems a folder's link count is above one by
  // nature, through its own "." and its subfolders.
  if (info.Kind == TEntryInfo::ekFile && info.LinkCount > 1)
    throw EFileSystemError(u"Cannot set the attributes of", PathOf(Name),
                           u"The file has other names (hard links); its attributes are not its own alone.");
  // The callback can only answer true: a change that fails leaves it as an exception from
  // FileHandleSetAttr.
  ChangeWithHiddenList(*this, Name, (Attr & faHidden) != 0, [&] {
    FileHandleSetAttr(entry, Attr, PathOf(Name));
    return true;
  });
}

std::vector<TSearchEntry> TFolderHandle::List(const UnicodeString& Mask) const {
  std::vector<TSearchEntry> entries;
  for (UnicodeString& name : EntryNames()) {
    if (name == u"." || name == u".." || !MatchesMask(name, Mask)) continue;
    TSearchEntry entry;
    // The name is moved out of the list here, so the mask test has to come before this line and
    // later steps must use entry.Name.
    entry.Name = std::move(name);
    if (!TryEntryAttributes(entry.Name, entry.Attr)) continue;  // vanished meanwhile
    entries.push_back(std::move(entry));
  }
  // The order compares the names' characters as they are, so "B" comes before "a" although the
  // mask ignores case.
  std::sort(entries.begin(), entries.end(),
            [](const TSearchEntry& a, const TSearchEntry& b) { return a.Name < b.Name; });
  return entries;
}

bool TFolderHandle::ReadFile(const UnicodeString& Name, std::string& Content, size_t MaxSize) const {
  Content.clear();
  int error = 0;
  const TFileHandle file = OpenEntry(Name, &error);
  if (!file.IsOpen()) {
    // A missing entry and a link are answers, not errors, so the caller sees false for both. Other
    // failures to open raise.
    if (error == kErrNotFound || error == kErrLinkNotFollowed) return false;
    throw EFileSystemError(u"Cannot open file", PathOf(Name), SysErrorMessage(error));
  }
  TEntryInfo info;
  if (!file.Info(info, &error)) throw EFileSystemError(u"Cannot open file", PathOf(Name), SysErrorMessage(error));
  if (info.Kind != TEntryInfo::ekFile) return false;
  const bool read = file.ReadChunks(
      [&](const char* data, size_t size) {
        // The limit is tested before the piece is added, so Content never grows past MaxSize. With
        // a limit of 100 and 90 bytes held, 10 more pass and 11 raise. The exception ends
        // ReadChunks and closes the file on its way out, leaving the earlier pieces in Content.
        if (Content.size() + size > MaxSize)
          throw EFileSystemError(u"Cannot read file", PathOf(Name), u"The file is larger than such a file can be.");
        Content.append(data, size);
      },
      &error);
  if (!read) throw EFileSystemError(u"Cannot read file", PathOf(Name), SysErrorMessage(error));
  return true;
}
