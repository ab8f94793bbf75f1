// Case mapping on Linux by ICU's character data.
#include <unicode/uchar.h>

#include "text/CaseMapPort.h"

char16_t SystemUpperUnit(char16_t c) {
  const UChar32 u = u_toupper(c);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t SystemLowerUnit(char16_t c) {
  const UChar32 u = u_tolower(c);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}
