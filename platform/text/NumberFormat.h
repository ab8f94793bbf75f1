// The platform's number formatter: numbers written by a pattern such as
// "#,##0.00;(#,##0.00);zero", the general form of a number, and the
// separators that both take from the user's locale.
#pragma once

#include <string>
#include <string_view>

#include "text/UnicodeText.h"

// The characters that numbers are written with.
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';  // U+0000: digits are not grouped
};

// The separators of a locale by name ("de_DE.UTF-8"), read through the C
// library's locale data; on Windows through the system's locale data, where
// "de_DE.UTF-8" stands for "de-DE" and Windows' own names serve as well. The
// C and POSIX locales (C.UTF-8 among them), an empty name and a locale that
// the system does not have give '.' and ','.
TFormatSettings FormatSettingsOfLocale(const std::string& LocaleName);

// The process-wide settings: those of the locale that the environment names
// for numbers (LC_ALL, else LC_NUMERIC, else LANG), read once; on Windows,
// those of the user's locale.
const TFormatSettings& DefaultFormatSettings();

// Writes Value by the number pattern Format. Up to three sections separated
// by ';' serve positive values, negative values (written without their minus
// sign) and zero; a section that is missing or empty falls back to the first,
// and an empty first section gives the general form. In a section '0' is a
// digit that always shows, '#' a digit shown only when significant, the
// first '.' the decimal separator, ',' anywhere asks for thousands
// separators, E+ E- e+ e- followed by '0's write a scientific exponent with
// at least that many digits, quoted text is copied without its quotes and
// any other character is copied.
//
// The value is taken at its shortest decimal form that reads back as the
// same double (at most 17 significant digits) and rounded, halves away from
// zero, to the decimals the section shows (in scientific notation, to as
// many significant digits as the section has digit places). A value that
// rounds to zero is written by the zero section, without sign. Large values
// are written out in full; infinities and NaN as "INF", "-INF" and "NAN".
// Raises EConvertError "Format string too long" for a pattern of more than
// 224 code units.
UnicodeString FormatFloat(std::u16string_view Format, double Value, const TFormatSettings& Settings);

// The general form of a number: at most 15 significant digits, without
// trailing zeros; fixed notation when the value has at most 15 integer
// digits and is at least 0.00001 in magnitude, else scientific ("1.5E-7",
// "1E20").
UnicodeString FloatToStr(double Value, const TFormatSettings& Settings);
