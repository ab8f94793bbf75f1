// The language-neutral case of a character by the system's character data,
// for text/CaseMap.cpp: each back end answers it (text/posix/CaseMapPosix.cpp,
// text/win32/CaseMapWin32.cpp).
#pragma once

// The upper or lower case of a character of the Basic Multilingual Plane
// outside ASCII and the surrogates, when it is a single code unit too; the
// character itself otherwise.
char16_t SystemUpperUnit(char16_t c);
char16_t SystemLowerUnit(char16_t c);
