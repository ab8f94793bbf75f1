// The system's collation for the user's locale, for text/LocaleCompare.cpp:
// each back end answers it (text/posix/LocaleComparePosix.cpp,
// text/win32/LocaleCompareWin32.cpp).
#pragma once

#include <cstddef>

// Compares by the rules of the user's locale and stores -1, 0 or +1 in
// Result; with IgnoreCase, letters that differ only in case compare equal.
// False when the system has no collation to compare with.
bool SystemCompareStrings(const char16_t* A, size_t ALength, const char16_t* B, size_t BLength, bool IgnoreCase,
                          int& Result);
