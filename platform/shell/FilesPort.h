// Making folders and copying files on this system, for shell/Files.cpp and
// the callers of shell/Files.h: each back end answers it
// (shell/posix/FilesPosix.cpp, shell/win32/FilesWin32.cpp), and defines
// CopyFileOverwriting and MoveFileReplacing of shell/Files.h beside it.
#pragma once

#include "text/UnicodeText.h"

// Makes the folder and every missing folder above it; true also when the
// whole chain exists already. The name is not empty and ends in no
// separator. On failure, the system's error code goes to error when it is
// given.
bool MakeFolderChain(const UnicodeString& dir, int* error);
