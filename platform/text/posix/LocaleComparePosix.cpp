// Collation on Linux: an ICU collator for the locale that the environment
// names (LC_ALL, LC_COLLATE, LANG), the root locale failing that.
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "text/LocaleComparePort.h"

namespace {

std::string EnvironmentLocale() {
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      std::string s(v);
      // "sl_SI.UTF-8" -> "sl_SI"; "C" and "POSIX" mean the root locale.
      s = s.substr(0, s.find_first_of(".@"));
      if (s == "C" || s == "POSIX") return "root";
      return s;
    }
  }
  return "root";
}

struct CollatorDeleter {
  void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* OpenCollator(bool ignoreCase) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open(EnvironmentLocale().c_str(), &status);
  if (U_FAILURE(status) || c == nullptr) {
    status = U_ZERO_ERROR;
    c = ucol_open("", &status);
  }
  if (c != nullptr && ignoreCase) ucol_setStrength(c, UCOL_SECONDARY);
  return c;
}

// ICU collators are not safe for concurrent use: one pair per thread.
UCollator* Collator(bool ignoreCase) {
  thread_local std::unique_ptr<UCollator, CollatorDeleter> exact(OpenCollator(false));
  thread_local std::unique_ptr<UCollator, CollatorDeleter> nocase(OpenCollator(true));
  return ignoreCase ? nocase.get() : exact.get();
}

}  // namespace

bool SystemCompareStrings(const char16_t* A, size_t ALength, const char16_t* B, size_t BLength, bool IgnoreCase,
                          int& Result) {
  UCollator* c = Collator(IgnoreCase);
  if (c == nullptr) return false;
  const UCollationResult r =
      ucol_strcoll(c, reinterpret_cast<const UChar*>(A), static_cast<int32_t>(ALength),
                   reinterpret_cast<const UChar*>(B), static_cast<int32_t>(BLength));
  Result = r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  return true;
}
