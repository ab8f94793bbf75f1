// The shell's special folders, by their Windows folder numbers. On Linux
// (shell/posix/SpecialFoldersPosix.cpp) they are the XDG base and user
// directories, as each number's comment says. The stand-in of
// SHGetSpecialFolderPathW lives in the namespace platform, so that a Windows
// back end can include the system's own headers beside it.
#pragma once

#include "text/UnicodeText.h"

// The folder numbers are macros of the system's headers on Windows, which a
// namespace cannot hold apart: they are defined here, with the system's
// values, only where those headers have not defined them.
// The user's desktop: $XDG_DESKTOP_DIR when it is an absolute path, else
// XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop.
#ifndef CSIDL_DESKTOPDIRECTORY
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
#endif
// The user's local application data: $XDG_DATA_HOME, else ~/.local/share.
#ifndef CSIDL_LOCAL_APPDATA
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
#endif

namespace platform {

// Stores the folder's path, without trailing separator, in path. With
// create set, a missing folder is made (with the folders above it). False,
// with path emptied, for an unknown number, when the home folder is unknown
// (and, for the desktop, $XDG_DESKTOP_DIR gives none), or when the folder
// is missing and cannot be made.
bool SHGetSpecialFolderPathW(UnicodeString& path, int folder, bool create);

}  // namespace platform
