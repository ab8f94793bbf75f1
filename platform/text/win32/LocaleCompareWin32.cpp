// Collation on Windows: CompareStringW by the rules of the user's locale.
#include <windows.h>

#include <climits>

#include "text/LocaleComparePort.h"

bool SystemCompareStrings(const char16_t* A, size_t ALength, const char16_t* B, size_t BLength, bool IgnoreCase,
                          int& Result) {
  // CompareStringW counts in int; longer texts are compared by code unit.
  if (ALength > INT_MAX || BLength > INT_MAX) return false;
  const int r = ::CompareStringW(LOCALE_USER_DEFAULT, IgnoreCase ? NORM_IGNORECASE : 0,
                                 reinterpret_cast<const wchar_t*>(A), static_cast<int>(ALength),
                                 reinterpret_cast<const wchar_t*>(B), static_cast<int>(BLength));
  switch (r) {
    case CSTR_LESS_THAN: Result = -1; return true;
    case CSTR_EQUAL: Result = 0; return true;
    case CSTR_GREATER_THAN: Result = 1; return true;
    default: return false;  // 0: the system could not compare them
  }
}
