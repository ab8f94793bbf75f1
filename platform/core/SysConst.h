// The platform's fixed texts for the failures of arithmetic, conversions and
// file streams. Callers and stored scripts see them; keep them exactly.
#pragma once

// Arithmetic.
inline constexpr const char16_t* SDivByZero = u"Division by zero";
inline constexpr const char16_t* SZeroDivide = u"Floating point division by zero";
inline constexpr const char16_t* SInvalidOp = u"Invalid floating point operation";
inline constexpr const char16_t* SOverflow = u"Floating point overflow";

// Number formatting.
inline constexpr const char16_t* SFormatTooLong = u"Format string too long";

// File streams. The open and create texts take the full path and the
// system's reason.
inline constexpr const char16_t* SFOpenErrorEx = u"Cannot open file \"%s\". %s";
inline constexpr const char16_t* SFCreateErrorEx = u"Cannot create file \"%s\". %s";
inline constexpr const char16_t* SFReadErrorEx = u"Cannot read file \"%s\". %s";
inline constexpr const char16_t* SFWriteErrorEx = u"Cannot write file \"%s\". %s";
inline constexpr const char16_t* SReadError = u"Stream read error";
inline constexpr const char16_t* SWriteError = u"Stream write error";
