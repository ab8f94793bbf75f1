// Number SQL functions: FormatFloat, Round, Mod and the aggregate Sum2, and
// the library's FormatFloat for C++ callers.
#include <climits>
#include <cmath>

#include "core/Exceptions.h"
#include "core/SysConst.h"
#include "qx_MathUtils.h"
#include "qx_SQLite3Functions.h"
#include "qx_SQLite3FunctionsInternal.h"
#include "text/NumberFormat.h"

UnicodeString FormatFloat(const UnicodeString& Format, double Value) {
  return FormatFloat(std::u16string_view(Format), Value, DefaultFormatSettings());
}

namespace qx_functions {

namespace {

// The digit position of RoundToDigits for a count of decimals: its negation.
// -INT32_MIN does not fit; INT32_MAX rounds the same way (10^-N is 0 as a
// double either way).
int32_t DigitOfDecimals(sqlite3_value* decimals) {
  int32_t n = ValueInt32(decimals);
  return n == INT32_MIN ? INT32_MAX : -n;
}

// Remainder of the signed 64-bit division, truncated toward zero.
int64_t IntMod(int64_t a, int64_t b) {
  if (b == 0) throw EDivByZero(SDivByZero);
  // INT64_MIN % -1 overflows the division itself; the remainder is 0.
  if (b == -1) return 0;
  return a % b;
}

// One row of Sum2: adds X to the group's accumulator and rounds the sum to
// the digit position. On failure the accumulator keeps its last value.
void Sum2Step(sqlite3_context* ctx, sqlite3_value* x, int32_t digit) {
  double* accumulator = static_cast<double*>(sqlite3_aggregate_context(ctx, sizeof(double)));
  if (accumulator == nullptr) return sqlite3_result_error_nomem(ctx);
  const double value = sqlite3_value_double(x);
  const double sum = static_cast<double>(static_cast<long double>(*accumulator) + value);
  if (std::isinf(sum) && std::isfinite(value)) throw EOverflow(SOverflow);
  *accumulator = RoundToDigits(sum, digit);
}

}  // namespace

void FormatFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int valueType = sqlite3_value_type(argv[1]);
    if (IsNull(argv[0]) || valueType == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!IsNumber(valueType)) return ResultError(ctx, u"Wrong argument for FormatFloat function");
    ResultText16(ctx, ::FormatFloat(ValueText16(argv[0]), sqlite3_value_double(argv[1])));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Round1(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!IsNumber(type)) return ResultError(ctx, u"Wrong argument for Round founction");
    sqlite3_result_double(ctx, RoundToDigits(sqlite3_value_double(argv[0]), 0));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Round2(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int type = sqlite3_value_type(argv[0]);
    const int decimalsType = sqlite3_value_type(argv[1]);
    if (type == SQLITE_NULL || decimalsType == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!IsNumber(type) || !IsNumber(decimalsType))
      return ResultError(ctx, u"Wrong argument for Round function");
    sqlite3_result_double(ctx, RoundToDigits(sqlite3_value_double(argv[0]), DigitOfDecimals(argv[1])));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    const int typeA = sqlite3_value_type(argv[0]);
    const int typeB = sqlite3_value_type(argv[1]);
    // NULL is a wrong argument here too.
    if (!IsNumber(typeA) || !IsNumber(typeB)) return ResultError(ctx, u"Wrong argument for Mod function");
    if (typeA == SQLITE_INTEGER && typeB == SQLITE_INTEGER)
      return sqlite3_result_int64(ctx, IntMod(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
    sqlite3_result_double(ctx, FloatMod(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Sum2Step1(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    Sum2Step(ctx, argv[0], 0);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Sum2Step2(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    Sum2Step(ctx, argv[0], DigitOfDecimals(argv[1]));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void Sum2Final(sqlite3_context* ctx) {
  // A group without rows finds the context zero-filled: 0.0.
  double* accumulator = static_cast<double*>(sqlite3_aggregate_context(ctx, sizeof(double)));
  if (accumulator == nullptr) return sqlite3_result_error_nomem(ctx);
  sqlite3_result_double(ctx, *accumulator);
}

}  // namespace qx_functions
