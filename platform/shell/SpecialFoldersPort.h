// Where the special folders are on this system, for shell/SpecialFolders.cpp:
// each back end answers it (shell/posix/SpecialFoldersPosix.cpp).
#pragma once

#include "text/UnicodeText.h"

// The path of the folder by its number (the CSIDL_ values of
// shell/SpecialFolders.h), as the system's settings give it, whether or not
// it exists yet; "" for an unknown number or when the settings name none.
UnicodeString SpecialFolderLocation(int folder);
