// The two settings of the program: the password of the package and the
// build root that the preparation run reads the suite from. Each has a
// value built into the program, which an environment variable overrides
// without a rebuild.
#pragma once

#include "text/UnicodeText.h"

// The variable that overrides the package password.
inline constexpr const char* PackagePasswordVariable = "TAVO_PACKAGE_PASSWORD";
// The variable that overrides the build root.
inline constexpr const char* BuildRootVariable = "TAVO_BUILD_ROOT";

// The key of the package: $TAVO_PACKAGE_PASSWORD when it is set and not
// empty, else the shipped "738196". The preparing and the installing run
// must use the same value. It is never written to any output.
UnicodeString PackagePassword();

// The folder that holds the suite's build tree ("Projekti", "Orodja"):
// $TAVO_BUILD_ROOT when it is set and not empty, else the user's home
// folder, where the maker keeps the build tree ($HOME on Linux,
// %USERPROFILE% on Windows, such as "C:\Users\maker"); without a trailing
// separator.
UnicodeString BuildRoot();
