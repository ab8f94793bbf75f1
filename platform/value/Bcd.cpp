/*
 * Builds and reads decimal numbers as text, so no binary arithmetic touches the digits. Doubles
 * and strings both become plain decimal text, which FromDecimalText checks, rounds and
 * right-aligns into the digit array. BcdToStr reverses this and BcdToDouble builds on it, while
 * BcdToInt64 reads the digits directly.
 */
#include "value/Bcd.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Exceptions.h"

namespace {

// Places the decimal text [sign] digits [. digits] into a TBcd.
TBcd FromDecimalText(std::string_view text, int precision, int scale) {
  // Precision is clamped before Scale because Scale is limited by it; both then fit their uint8_t
  // fields.
  if (precision > MaxBcdDigits) precision = MaxBcdDigits;
  if (precision < 1) precision = 1;
  if (scale < 0) scale = 0;
  if (scale > precision) scale = precision;

  TBcd result;
  result.Precision = static_cast<uint8_t>(precision);
  result.Scale = static_cast<uint8_t>(scale);
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) result.Negative = text[i++] == '-';
  std::string intPart, fracPart;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') intPart += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fracPart += text[i++];
  }
  // ".5" and "5." pass, but a lone sign or point, an exponent or any trailing character is
  // refused.
  if (i != text.size() || (intPart.empty() && fracPart.empty())) throw EConvertError(u"Invalid BCD value");

  // Round half away from zero at the scale: the magnitude decides.
  const bool roundUp = fracPart.size() > static_cast<size_t>(scale) && fracPart[static_cast<size_t>(scale)] >= '5';
  fracPart.resize(static_cast<size_t>(scale), '0');
  std::string digits = intPart + fracPart;
  // "-12.345" at precision 5, scale 2 keeps "1234", and the dropped 5 makes it "1235", stored as 0
  // 1 2 3 5. A carry through nothing but nines adds a digit: "99.95" at scale 1 becomes "1000".
  if (roundUp) {
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
    if (k >= 0) ++digits[static_cast<size_t>(k)];
    else digits.insert(digits.begin(), '1');
  }
  const size_t first = digits.find_first_not_of('0');
  const size_t significant = first == std::string::npos ? 0 : digits.size() - first;
  // Tested after rounding, since the carry can add a digit: "99.95" fits precision 4 at scale 1
  // but not precision 3.
  if (significant > static_cast<size_t>(precision)) throw EConvertError(u"BCD overflow");
  // Right-align into Precision digits; what lies left of them is zeros.
  const size_t width = static_cast<size_t>(precision);
  // Only leading zeros are skipped, as the overflow test has already limited the significant
  // digits to the width.
  const size_t skip = digits.size() > width ? digits.size() - width : 0;
  const size_t offset = width - (digits.size() - skip);
  for (size_t k = skip; k < digits.size(); ++k)
    result.Digits[offset + k - skip] = static_cast<uint8_t>(digits[k] - '0');
  // "-0.004" at scale 2 rounds to zero, which carries no sign.
  if (significant == 0) result.Negative = false;
  return result;
}

}  // namespace

TBcd DoubleToBcd(double value, int precision, int scale) {
  if (!std::isfinite(value)) throw EConvertError(u"Invalid BCD value");
  char buf[400];
  // The shortest text decides the rounding, not the exact binary value: 2.675 at scale 2 gives
  // 2.68, though the double lies slightly below 2.675.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return FromDecimalText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), precision, scale);
}

TBcd StrToBcd(std::u16string_view text, int precision, int scale) {
  return FromDecimalText(StringToUtf8(Trim(text)), precision, scale);
}

UnicodeString BcdToStr(const TBcd& value) {
  const int intDigits = value.Precision - value.Scale;
  std::string intPart, fracPart;
  for (int k = 0; k < value.Precision; ++k)
    (k < intDigits ? intPart : fracPart) += static_cast<char>('0' + value.Digits[static_cast<size_t>(k)]);
  const size_t first = intPart.find_first_not_of('0');
  intPart = first == std::string::npos ? "0" : intPart.substr(first);
  while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
  std::string text = intPart;
  if (!fracPart.empty()) text += "." + fracPart;
  if (value.Negative && text != "0") text.insert(text.begin(), '-');
  return Utf8ToString(text);
}

double BcdToDouble(const TBcd& value) { return std::strtod(StringToUtf8(BcdToStr(value)).c_str(), nullptr); }

bool BcdToInt64(const TBcd& value, int64_t& result) {
  uint64_t magnitude = 0;
  for (int k = 0; k < value.Precision - value.Scale; ++k) {
    const uint64_t digit = value.Digits[static_cast<size_t>(k)];
    // Tests before multiplying, because unsigned overflow would wrap unnoticed.
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // The negative side reaches one further, to 2^63. The fraction is never read, so -12.9 gives
  // -12.
  const uint64_t limit = value.Negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  result = value.Negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}
