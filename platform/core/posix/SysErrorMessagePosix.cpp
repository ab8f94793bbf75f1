// The system's text for an error code on POSIX systems: strerror_r of the
// errno value.
#include <cstring>

#include "core/Exceptions.h"

UnicodeString SysErrorMessage(int errnum) {
  char buf[256];
  // The GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  return Utf8ToString(text);
}
