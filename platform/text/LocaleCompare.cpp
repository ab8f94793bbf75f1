// Locale-aware comparison: the back end's collation (text/LocaleComparePort.h),
// and code-unit order where the system has none to give.
#include "text/LocaleCompare.h"

#include <string_view>

#include "text/LocaleComparePort.h"

int CompareStringLocale(const char16_t* a, size_t alen, const char16_t* b, size_t blen,
                        bool ignoreCase) {
  int result = 0;
  if (SystemCompareStrings(a, alen, b, blen, ignoreCase, result)) return result;
  std::u16string_view x(a, alen), y(b, blen);
  const int r = x.compare(y);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
