// Folders and their entries opened below a folder without following links.
//
// A TFolderHandle holds an open folder. Every name given to it is one entry
// of that folder, reached relative to the open folder and never through a
// link: a symbolic link where a folder is needed stops the work with an
// error, a link where a file is removed or replaced is removed or replaced
// itself, and nothing is read or changed through a link. Only the folder
// opened by its path (Open) is reached the ordinary way, following links,
// because it is a folder that the user named (the target folder, the
// desktop) and such folders are often links themselves.
//
// Whoever else can write below such a folder (another local user in a
// shared folder, a package that names entries in it) can plant links there;
// these handles keep the installer's deletions and writes inside the
// folder it means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "files/DirectoryListing.h"
#include "files/FileHandle.h"
#include "files/FileInfo.h"
#include "text/UnicodeText.h"

// A folder or an entry below it that cannot be opened, made, read or
// changed. The message names the path and the reason; Path and Reason give
// them apart, for a caller that words the message itself.
class EFileSystemError : public EOSError {
 public:
  EFileSystemError(const UnicodeString& what, const UnicodeString& path, const UnicodeString& reason)
      : EOSError(what + u" \"" + path + u"\". " + reason), FPath(path), FReason(reason) {}
  const UnicodeString& Path() const noexcept { return FPath; }
  const UnicodeString& Reason() const noexcept { return FReason; }

 private:
  UnicodeString FPath;
  UnicodeString FReason;
};

class TFolderHandle {
 public:
  TFolderHandle() = default;  // no folder
  ~TFolderHandle() = default;
  TFolderHandle(TFolderHandle&& other) noexcept = default;
  TFolderHandle& operator=(TFolderHandle&& other) noexcept = default;
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  // Opens the folder at Path, following links on the way and at its end.
  // Raises EFileSystemError when it is missing or is no folder.
  static TFolderHandle Open(const UnicodeString& Path);

  // Opens the entry Name of this folder as a folder, without following a
  // link. With Create, a missing folder is made first (with the mode a new
  // folder gets). Raises EFileSystemError when it is missing (without
  // Create), is a link ("A symbolic link stands there; it is not
  // followed."), is no folder, or cannot be made or opened.
  TFolderHandle OpenFolder(const UnicodeString& Name, bool Create = false) const;
  // The same, one name after the other, for the folders of a relative path.
  TFolderHandle OpenFolders(const std::vector<UnicodeString>& Names, bool Create = false) const;
  // A second handle of the same folder.
  TFolderHandle Duplicate() const;

  bool IsOpen() const { return FFolder.IsOpen(); }
  // The folder's path as it was reached, for messages and for texts that
  // name files in it (such as a launcher's target).
  const UnicodeString& Path() const { return FPath; }
  UnicodeString PathOf(const UnicodeString& Name) const;
  // True when the folder belongs to the user the process runs as.
  bool OwnedByCurrentUser() const;
  // True when any user, beyond the owner and the folder's group, may make,
  // rename or delete entries in it.
  bool OthersMayWrite() const;
  // Gives a file or folder just made in this folder (open as NewEntry) the
  // folder's owner and group, when the administrator made it in a folder of
  // another user's: what the installer, started elevated for a user, makes
  // on that user's desktop or below that user's home belongs to the user.
  // Nothing for any other process.
  void GiveToFolderOwner(const TFileHandle& NewEntry) const;
  // Makes the file Name (one entry, as the caller has checked) in this
  // folder, new and empty, open to write, and gives it to the folder's
  // owner as above. An entry of that name is never opened, a link
  // included: the name is taken (kErrExists). No file, with the reason,
  // when it cannot be made.
  TFileHandle CreateNewFile(const UnicodeString& Name, int* Error = nullptr) const;

  // What Name is, without following a link.
  TEntryInfo Entry(const UnicodeString& Name) const;
  // The attribute word of this folder (files/FileAttributes.h), and of an
  // entry read without following a link (faSymLink for a link). False when
  // the entry is missing.
  uint32_t Attributes() const;
  bool TryEntryAttributes(const UnicodeString& Name, uint32_t& Attr) const;
  // Applies read-only, hidden and system from the word to this folder, or
  // to the entry Name: a file or folder opened without following a link.
  // A file with more than one name (hard links) is refused, since its
  // attributes are not its own alone. Raises EFileSystemError.
  //
  // An entry's name is also listed in this folder's list of hidden files
  // while it is hidden, and taken off when it is not (files/HiddenList.h).
  // A folder changing its own attributes has no such line: the handle
  // knows no folder above it (it may have been reached through links), so
  // whoever hides a folder does it through the folder that holds it.
  void SetAttributes(uint32_t Attr) const;
  void SetEntryAttributes(const UnicodeString& Name, uint32_t Attr) const;

  // The entries that match the mask ("*" and "?", see MatchesMask) with
  // their attributes read without following links, "." and ".." left out,
  // sorted by name. Raises EFileSystemError when the folder cannot be read.
  std::vector<TSearchEntry> List(const UnicodeString& Mask) const;
  // Deletes the entry Name, which must not be a folder; a link is deleted
  // itself. False with the system's reason (its error code) on failure.
  bool Remove(const UnicodeString& Name, int* Error = nullptr) const;
  // Gives the entry From the name To in this folder, replacing an entry To
  // at once (a link To is replaced, not followed; on Windows a read-only
  // file To too, whose mark is lifted for it). False with the reason.
  bool Rename(const UnicodeString& From, const UnicodeString& To, int* Error = nullptr) const;
  // The content of the file Name, opened without following a link. False
  // when there is no such entry or it is a link or no plain file; raises
  // EFileSystemError when it cannot be read or is larger than MaxSize.
  bool ReadFile(const UnicodeString& Name, std::string& Content, size_t MaxSize) const;

  // The system's handle of the open folder, for the platform's back ends.
  TNativeHandle NativeHandle() const { return FFolder.Native(); }

 private:
  TFolderHandle(TFileHandle folder, UnicodeString path) : FFolder(std::move(folder)), FPath(std::move(path)) {}

  // The names in the folder, "." and ".." among them where the system lists
  // them. Raises EFileSystemError when the folder cannot be read.
  std::vector<UnicodeString> EntryNames() const;
  // Opens the entry Name to read, without following a link and without
  // waiting on a FIFO. No file, with the reason, when it cannot be opened
  // (kErrLinkNotFollowed for a link).
  TFileHandle OpenEntry(const UnicodeString& Name, int* Error) const;

  TFileHandle FFolder;
  UnicodeString FPath;
};

// The rules that every back end of the folder handle applies.
//
// A name of one entry: not empty, not "." or "..", without a separator
// (files/DirectoryListing.h: on Windows "\\", "/" and the drive's ":") or
// NUL. The callers check names that come from outside before they get
// here; this keeps a wrong call from reaching another folder.
bool IsNameOfOneEntry(std::u16string_view Name);
// Raises EFileSystemError "Cannot open" naming Folder and Name when Name is
// not the name of one entry.
void CheckEntryName(const UnicodeString& Folder, const UnicodeString& Name);
// The reason for a failed open that does not follow links: SLinkNotFollowed
// for kErrLinkNotFollowed (the entry is a link), the system's text
// otherwise.
UnicodeString NoFollowReason(int Error);

// The reason given for a link that stands where a folder or a file is
// opened without following links.
extern const char16_t* const SLinkNotFollowed;
