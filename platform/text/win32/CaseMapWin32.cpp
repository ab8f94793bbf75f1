// Case mapping on Windows: CharUpperBuffW and CharLowerBuffW, the system's
// language-neutral case of one UTF-16 unit at a time.
#include <windows.h>

#include "text/CaseMapPort.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

char16_t SystemUpperUnit(char16_t c) {
  wchar_t unit = static_cast<wchar_t>(c);
  ::CharUpperBuffW(&unit, 1);
  return static_cast<char16_t>(unit);
}

char16_t SystemLowerUnit(char16_t c) {
  wchar_t unit = static_cast<wchar_t>(c);
  ::CharLowerBuffW(&unit, 1);
  return static_cast<char16_t>(unit);
}
