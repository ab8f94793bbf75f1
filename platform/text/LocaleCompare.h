// Comparison of texts by the rules of the user's locale (the stand-in for a
// locale-aware string comparison of the operating system). The locale is the
// one the environment names (LC_ALL, LC_COLLATE, LANG), read once; on
// Windows, the user's locale.
#pragma once

#include <cstddef>

// Answers -1, 0 or +1. With ignoreCase, letters that differ only in case
// compare equal; accents still count.
int CompareStringLocale(const char16_t* a, size_t alen, const char16_t* b, size_t blen,
                        bool ignoreCase);
