#include "text/LocaleCompare.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <unicode/ucol.h>
#include <unicode/uloc.h>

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

int CompareStringLocale(const char16_t* a, size_t alen, const char16_t* b, size_t blen,
                        bool ignoreCase) {
  UCollator* c = Collator(ignoreCase);
  if (c == nullptr) {
    // No collator at all: fall back to code-unit order.
    std::u16string_view x(a, alen), y(b, blen);
    int r = x.compare(y);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a), static_cast<int32_t>(alen),
                                    reinterpret_cast<const UChar*>(b), static_cast<int32_t>(blen));
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}
