// File attributes in the form the suite's programs know them (read-only,
// hidden, system, directory). The POSIX back end
// (files/posix/FileAttributesPosix.cpp) keeps them on Linux as follows:
//   - read-only of a file is its write permission bits: no write bit at all
//     means read-only; clearing read-only gives the owner write permission;
//   - hidden and system live in the extended attribute user.DOSATTRIB as the
//     text "0x" and the hexadecimal attribute word, as Wine and Samba keep
//     them, so that programs running under Wine see them;
//   - hidden is also a line in the list of hidden files of the entry's
//     folder (".hidden", files/HiddenList.h), the only hidden mark that
//     Linux file managers read;
//   - a folder keeps read-only there too: on the suite's home system the
//     read-only mark of a folder does not stop files being made in it, and
//     taking the write bits away would.
// On Windows (files/win32/FileAttributesWin32.cpp) the word is the system's
// own attributes: read-only, hidden, system, directory and archive as
// Windows keeps them (a new file has archive), faSymLink alone for a
// symbolic link or junction. Setting changes read-only, hidden and system
// and keeps archive and the attributes the word does not name; no list of
// hidden files is kept.
#pragma once

#include <cstdint>

#include "files/FileHandle.h"
#include "text/UnicodeText.h"

constexpr uint32_t faReadOnly = 0x01;
constexpr uint32_t faHidden = 0x02;
constexpr uint32_t faSysFile = 0x04;
constexpr uint32_t faDirectory = 0x10;
constexpr uint32_t faArchive = 0x20;
constexpr uint32_t faSymLink = 0x400;  // a link: the platform's reparse point

// The attribute word of a file or folder (0 for a plain file on Linux). Raises
// EOSError naming the path and the system's reason when it cannot be read.
uint32_t FileGetAttr(const UnicodeString& path);
// False where FileGetAttr would raise.
bool TryFileGetAttr(const UnicodeString& path, uint32_t& attrs);
// Applies read-only, hidden and system from the word; other bits are
// ignored. The path's last part is listed in its folder's list of hidden
// files while it is hidden, and taken off otherwise. Raises EOSError when
// the file is missing, when hidden or system must be set on a file system
// without user extended attributes, and when the list cannot be read or
// written (EFileSystemError).
void FileSetAttr(const UnicodeString& path, uint32_t attrs);

// The word of an open file or folder, and its change: the forms that never
// follow a link, for the folder handle and the safe writer. Path names the
// file in the errors: EFileSystemError when the open file's status cannot
// be read (a handle without a file: "Bad file descriptor"), and what
// FileSetAttr raises when the change cannot be made. Setting does not
// touch a list of hidden files: a handle has no name in a folder, and the
// callers, which know it, keep the list (files/HiddenList.h).
uint32_t FileHandleGetAttr(const TFileHandle& File, const UnicodeString& Path);
void FileHandleSetAttr(const TFileHandle& File, uint32_t Attr, const UnicodeString& Path);
