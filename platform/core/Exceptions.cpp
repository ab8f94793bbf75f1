#include "core/Exceptions.h"

#include <filesystem>

const char16_t* const SOutOfMemory = u"Out of memory";

void AssertionFailed(const UnicodeString& message, const char* file, int line) {
  UnicodeString source = Utf8ToString(std::filesystem::path(file).filename().string());
  throw EAssertionFailed(message + u" (" + source + u", line " + IntToStr(line) + u")");
}
