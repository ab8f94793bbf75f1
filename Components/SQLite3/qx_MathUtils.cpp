// The library's number routines: decimal rounding with halves away from zero,
// and the floored remainder, both in x87 extended precision.
#include "qx_MathUtils.h"

#include <cmath>
#include <iterator>

#include "core/Exceptions.h"
#include "core/SysConst.h"

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the rounding needs the x87 extended format (64-bit significand)");

namespace {

// 1 + 79 * 2^-57: the extended number with exponent 0x3FFF and significand
// 0x80000000000013C0. It lifts a scaled value that the double representation
// left just below a half (2.675 is stored as 2.67499999999999982...) past
// the half, so that such halves round away from zero.
constexpr long double kCorrection = 1.0L + 0x4Fp-57L;

constexpr long double kInt64Bound = 0x1p63L;  // 2^63

// The correction adds 2.5 to 5 units in the last place of the scaled double.
// From this magnitude on that is half a unit or more: it would carry whole
// numbers (1e15 would round to 1e15 + 1), so beyond it the scaled value is
// rounded as it is, halves away from zero.
constexpr long double kCorrectionLimit = 0x1p56L / 79;

// The failures, out of the way of the arithmetic.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseInvalidOp() { throw EInvalidOp(SInvalidOp); }
[[noreturn, gnu::cold, gnu::noinline]] void RaiseOverflow() { throw EOverflow(SOverflow); }

// Rounds an extended value to double. A value beyond the double range is an
// overflow; a NaN comes from an invalid operation such as infinity times 0.
inline double ToDouble(long double x) {
  if (std::isnan(x)) RaiseInvalidOp();
  double d = static_cast<double>(x);
  if (std::isinf(d)) RaiseOverflow();
  return d;
}

// 10^0 .. 10^27: exact in the 64-bit significand (5^27 < 2^63), so they are
// what the binary exponentiation below computes for these exponents.
constexpr long double kExactPowers[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// 10^exponent in extended precision by binary exponentiation, squaring the
// base only while bits of the exponent remain. A negative exponent gives the
// reciprocal of the positive power.
long double PowerOfTen(int64_t exponent) {
  uint64_t n = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent);
  long double result = 1.0L;
  if (n < std::size(kExactPowers)) {
    result = kExactPowers[n];
  } else {
    long double base = 10.0L;
    while (n != 0) {
      if (n & 1) result *= base;
      n >>= 1;
      if (n != 0) base *= base;
    }
  }
  return exponent < 0 ? 1.0L / result : result;
}

}  // namespace

double RoundToDigits(double Value, int32_t Digit) {
  const double p = ToDouble(PowerOfTen(-static_cast<int64_t>(Digit)));
  const long double plain = static_cast<long double>(Value) * p;
  // Nearest integer: ties to even (the default rounding mode) after the
  // correction, away from zero without it.
  const long double r = std::fabs(plain) < kCorrectionLimit
                            ? std::rint((kCorrection * static_cast<long double>(Value)) * p)
                            : std::round(plain);
  // r is the whole number R, when it lies in the signed 64-bit range; adding
  // 0 turns a -0 from rounding into the integer 0.
  if (!(r >= -kInt64Bound && r < kInt64Bound)) RaiseInvalidOp();
  if (p == 0.0) RaiseInvalidOp();  // 0 / 0
  return ToDouble((r + 0.0L) / p);
}

double FloatMod(double A, double B) {
  // An infinite or NaN operand leaves no quotient in the 64-bit range (or
  // makes B * T infinity times 0): an invalid operation, as is 0 / 0.
  if (!std::isfinite(A) || !std::isfinite(B) || (A == 0.0 && B == 0.0)) RaiseInvalidOp();
  if (B == 0.0) throw EZeroDivide(SZeroDivide);
  const double q = ToDouble(static_cast<long double>(A) / B);
  // Truncation toward zero, when Q lies in the signed 64-bit range.
  if (!(q >= -0x1p63 && q < 0x1p63)) RaiseInvalidOp();
  int64_t t = static_cast<int64_t>(q);
  if (static_cast<long double>(q) - static_cast<long double>(t) < 0) --t;
  const long double product = static_cast<long double>(B) * static_cast<long double>(t);
  return ToDouble(static_cast<long double>(A) - product);
}
