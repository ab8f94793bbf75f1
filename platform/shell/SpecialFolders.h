// The shell's special folders, by their Windows folder numbers. On Linux
// (shell/posix/SpecialFoldersPosix.cpp) they are the XDG base and user
// directories, as each number's comment says.
#pragma once

#include "text/UnicodeText.h"

// The user's desktop: $XDG_DESKTOP_DIR when it is an absolute path, else
// XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
// The user's local application data: $XDG_DATA_HOME, else ~/.local/share.
inline constexpr int CSIDL_LOCAL_APPDATA = 28;

// Stores the folder's path, without trailing separator, in path. With
// create set, a missing folder is made (with the folders above it). False,
// with path emptied, for an unknown number, when the home folder is unknown
// (and, for the desktop, $XDG_DESKTOP_DIR gives none), or when the folder
// is missing and cannot be made.
bool SHGetSpecialFolderPathW(UnicodeString& path, int folder, bool create);
