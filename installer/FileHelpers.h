// File and folder helpers of the installer.
#pragma once

#include <cstdint>

#include "shell/SpecialFolders.h"
#include "text/UnicodeText.h"

// The path of a shell special folder (CSIDL_LOCAL_APPDATA,
// CSIDL_DESKTOPDIRECTORY), without trailing separator; a missing folder is
// created. Empty text when the folder cannot be given.
UnicodeString GetSpecialFolderPath(int Folder);

// True for the attribute word of a plain file: the archive attribute alone
// or none at all. Anything else (read-only, hidden, system, a folder, a
// link) marks an entry that the installer neither deletes nor packages.
bool HasPlainAttributes(uint32_t Attr);

// Deletes every entry of the folder that matches the mask ("*" and "?")
// and has plain attributes. A failed delete is ignored.
void DeleteFilesByMask(const UnicodeString& Folder, const UnicodeString& Mask);

// Removes read-only, system and hidden from the file's attributes and keeps
// the others. Raises EOSError when the attributes cannot be read or written.
void ClearProtectionAttributes(const UnicodeString& FileName);

// Reads the attributes of a file or folder, removes Clear, adds Set, and
// writes them back when they changed. Raises EOSError as
// ClearProtectionAttributes does.
void ChangeAttributes(const UnicodeString& FileName, uint32_t Clear, uint32_t Set);
