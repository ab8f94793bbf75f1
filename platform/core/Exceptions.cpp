/*
 * Builds failure texts: an assertion's message with its source place, and file errors worded
 * through FillPlaceholders.
 */
#include "core/Exceptions.h"

#include <filesystem>

const char16_t* const SOutOfMemory = u"Out of memory";

void AssertionFailed(const UnicodeString& message, const char* file, int line) {
  // Folders are dropped, so the text does not vary with the build's location.
  UnicodeString source = Utf8ToString(std::filesystem::path(file).filename().string());
  throw EAssertionFailed(message + u" (" + source + u", line " + IntToStr(line) + u")");
}

UnicodeString FillPlaceholders(std::u16string_view pattern, std::initializer_list<UnicodeString> args) {
  UnicodeString text;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && arg != args.end()) {
      // Inserted text is not scanned again, so a file name containing "%s" cannot use up the next
      // argument.
      text += *arg++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

UnicodeString FileErrorText(std::u16string_view pattern, const UnicodeString& fileName, int errnum) {
  return FillPlaceholders(pattern, {fileName, SysErrorMessage(errnum)});
}
