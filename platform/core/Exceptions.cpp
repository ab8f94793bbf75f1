#include "core/Exceptions.h"

#include <filesystem>

const char16_t* const SOutOfMemory = u"Out of memory";

void AssertionFailed(const UnicodeString& message, const char* file, int line) {
  UnicodeString source = Utf8ToString(std::filesystem::path(file).filename().string());
  throw EAssertionFailed(message + u" (" + source + u", line " + IntToStr(line) + u")");
}

UnicodeString FileErrorText(std::u16string_view pattern, const UnicodeString& fileName, int errnum) {
  const UnicodeString args[] = {fileName, SysErrorMessage(errnum)};
  UnicodeString text;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && next < 2) {
      text += args[next++];
      ++i;
    } else {
      text.push_back(pattern[i]);
    }
  }
  return text;
}
