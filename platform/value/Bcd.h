// The framework's decimal number for BCD fields: up to 64 decimal digits
// with a fixed number of them after the decimal point, held digit by digit
// so that a value keeps every declared digit.
#pragma once

#include <array>
#include <cstdint>

#include "text/UnicodeText.h"

constexpr int MaxBcdDigits = 64;

struct TBcd {
  uint8_t Precision = 0;  // digits in all
  uint8_t Scale = 0;      // digits after the decimal point (the last Scale digits)
  bool Negative = false;
  std::array<uint8_t, MaxBcdDigits> Digits{};  // most significant first; Precision of them are used
};

// The double, read as the shortest decimal text that reads back as it,
// rounded half away from zero to Scale decimals and placed into Precision
// digits. Raises EConvertError "BCD overflow" when the integer part needs
// more than Precision - Scale digits, and "Invalid BCD value" for NaN and
// infinities. Precision is capped at MaxBcdDigits.
TBcd DoubleToBcd(double value, int precision, int scale);
// Parses a decimal text ("-12.345", blanks around it allowed) the same way.
TBcd StrToBcd(std::u16string_view text, int precision, int scale);
double BcdToDouble(const TBcd& value);
// "-12.5": no leading zeros before the point but one, no trailing zeros
// after it, "." as the separator.
UnicodeString BcdToStr(const TBcd& value);
// The integer part; false when it does not fit into 64 bits.
bool BcdToInt64(const TBcd& value, int64_t& result);
