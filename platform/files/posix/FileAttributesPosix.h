// The attribute word of an open file or folder, read and changed on its
// descriptor: the form that never follows a link, for the POSIX back ends
// of the folder handle and of the attribute calls on a TFileHandle. The
// word's rules are those of files/FileAttributes.h.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "text/UnicodeText.h"

// The word of the open file or folder whose status is St.
uint32_t FdGetAttr(int Fd, const struct stat& St);
// Applies read-only, hidden and system from the word. Path names the file in
// the EOSError raised when it cannot be done. A descriptor has no name in a
// folder: the callers, which know it, keep the folder's list of hidden files
// (files/HiddenList.h).
void FdSetAttr(int Fd, const struct stat& St, uint32_t Attr, const UnicodeString& Path);
