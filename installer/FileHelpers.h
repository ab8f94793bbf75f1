// File and folder helpers of the installer.
#pragma once

#include "shell/SpecialFolders.h"
#include "text/UnicodeText.h"

// The path of a shell special folder (CSIDL_LOCAL_APPDATA,
// CSIDL_DESKTOPDIRECTORY), without trailing separator; a missing folder is
// created. Empty text when the folder cannot be given.
UnicodeString GetSpecialFolderPath(int Folder);
