#include "core/Exceptions.h"

#include <cstring>
#include <filesystem>

const char16_t* const SOutOfMemory = u"Out of memory";

void AssertionFailed(const UnicodeString& message, const char* file, int line) {
  UnicodeString source = Utf8ToString(std::filesystem::path(file).filename().string());
  throw EAssertionFailed(message + u" (" + source + u", line " + IntToStr(line) + u")");
}

UnicodeString SysErrorMessage(int errnum) {
  char buf[256];
  // The GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  return Utf8ToString(text);
}
