// File and folder helpers of the installer.
#pragma once

#include <cstdint>

#include "files/FolderHandle.h"
#include "shell/SpecialFolders.h"
#include "text/UnicodeText.h"

// The path of a shell special folder (CSIDL_LOCAL_APPDATA,
// CSIDL_DESKTOPDIRECTORY), without trailing separator; a missing folder is
// created. Empty text when the folder cannot be given.
UnicodeString GetSpecialFolderPath(int Folder);

// A folder as the installation uses it: absolute (a relative one is taken
// from the working folder), its "." and ".." resolved as text, with the
// system's separators, without a trailing separator but for a root's own
// ("/", "C:\"). Empty text stays empty.
UnicodeString NormaliseFolder(const UnicodeString& Folder);

// True for the attribute word of a plain file: the archive attribute alone
// or none at all. Anything else (read-only, hidden, system, a folder, a
// link) marks an entry that the installer neither deletes nor packages.
bool HasPlainAttributes(uint32_t Attr);

// Deletes every entry of the open folder that matches the mask ("*" and
// "?") and has plain attributes; a link is not plain, and is left alone
// with what it points to. A failed delete is ignored.
void DeleteFilesByMask(const TFolderHandle& Folder, const UnicodeString& Mask);

// True when the folder holds an entry Name that is not a folder: a file, or
// a link, which is not followed.
bool HasFileEntry(const TFolderHandle& Folder, const UnicodeString& Name);

// Reads the attributes of an open folder, removes Clear, adds Set, and
// writes them back when they changed. Raises EFileSystemError.
void ChangeAttributes(const TFolderHandle& Folder, uint32_t Clear, uint32_t Set);
