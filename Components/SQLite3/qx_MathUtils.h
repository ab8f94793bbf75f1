// The library's number routines: decimal rounding with halves away from
// zero, and the floored remainder of two doubles. Both compute in x87
// extended precision (long double on x86-64) and round what they return to
// double.
#pragma once

#include <cstdint>

// Rounds Value to the power of ten 10^Digit: 0 rounds to a whole number, -2
// to two decimals, 2 to hundreds. Halves go away from zero, also for values
// such as 2.675 whose double lies just below the half. Scaled values of
// 2^56/79 (about 9.1e14) and more are rounded without the correction, which
// would otherwise carry whole numbers up (1e15 to 1e15 + 1).
// Raises EInvalidOp when the scaled value leaves the signed 64-bit range or
// 10^Digit is 0 as a double (Digit of 324 and above), EOverflow when 10^Digit
// is too large for a double (Digit below -308).
double RoundToDigits(double Value, int32_t Digit);

// A - B * floor(A / B): the remainder with the sign of B, or 0 (up to the
// rounding of the quotient A / B to double).
// Raises EZeroDivide for B = 0 (EInvalidOp when A is 0 too), EOverflow when
// the quotient is too large for a double, EInvalidOp when it leaves the
// signed 64-bit range.
double FloatMod(double A, double B);
