// Code pages on Linux: ICU's converters, asked once for each byte.
#include <unicode/ucnv.h>

#include "text/CodePagePort.h"

TCodePageLookup SystemCodePageTable(const std::string& Name, std::array<char16_t, 256>& ToUnicode) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(Name.c_str(), &status);
  if (U_FAILURE(status) || cnv == nullptr) return TCodePageLookup::Unknown;
  if (ucnv_getMaxCharSize(cnv) != 1) {
    ucnv_close(cnv);
    return TCodePageLookup::NotSingleByte;
  }
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    UChar out[4];
    status = U_ZERO_ERROR;
    ucnv_reset(cnv);
    int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &status);
    // ICU answers an undefined byte with U+FFFD or its substitution
    // character 0x1A.
    char16_t u = (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A)
                     ? static_cast<char16_t>(out[0])
                     : static_cast<char16_t>(b);
    if (b == 0x1A) u = 0x1A;
    ToUnicode[static_cast<size_t>(b)] = u;
  }
  ucnv_close(cnv);
  return TCodePageLookup::Found;
}

// Linux has no ANSI code page of its own: the library reads and writes the
// bytes of the systems the suite comes from.
std::string SystemDefaultCodePageName() { return "windows-1250"; }
