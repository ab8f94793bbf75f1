// The variables of the process's environment as text: the settings that
// scripts and tests give the installer ($TAVO_BUILD_ROOT, ...) and the
// user's folders the system names there.
#pragma once

#include "text/UnicodeText.h"

// The value of the variable Name (ASCII), or empty text when it is not set.
// On Linux the value's bytes are read as UTF-8; on Windows the value comes
// as the system keeps it (GetEnvironmentVariableW), so that a folder with
// any characters in its name arrives whole.
UnicodeString EnvironmentVariable(const char* Name);
