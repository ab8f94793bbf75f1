// Round, Mod and Sum2 through SQL, and the rounding routines behind them.
#include <cmath>
#include <limits>

#include "SqlFixture.h"
#include "core/Exceptions.h"
#include "qx_MathUtils.h"

namespace {

// Halves are judged with a tiny correction: 0.49999999999999994 counts as a half and gives 1,
// while 0.4999999999999 is far enough below to give 0. A negative count rounds left of the point,
// so 1250 with -2 is 1300. A fractional count is cut, 2.9 to 2. The answer is a real even for an
// integer argument, and -0.4 gives 0 without a sign, which the fixture would otherwise render as
// "-0".
TEST_F(SqlFunctionsTest, RoundGoesHalfAwayFromZeroDespiteBinaryRepresentation) {
  const SqlCase cases[] = {
      {"select Round(0.5)", "real:1"},
      {"select Round(-0.5)", "real:-1"},
      {"select Round(2.5)", "real:3"},
      {"select Round(-2.5)", "real:-3"},
      {"select Round(0.49999999999999994)", "real:1"},
      {"select Round(0.4999999999999)", "real:0"},
      {"select Round(7)", "real:7"},
      {"select typeof(Round(7))", "text:real"},
      {"select Round(2.675, 2)", "real:2.68"},
      {"select Round(1.005, 2)", "real:1.01"},
      {"select Round(-1.005, 2)", "real:-1.01"},
      {"select Round(0.285, 2)", "real:0.29"},
      {"select Round(1.0049, 2)", "real:1"},
      {"select Round(1250, -2)", "real:1300"},
      {"select Round(-1250, -2)", "real:-1300"},
      {"select Round(2.345, 2.9)", "real:2.35"},
      {"select Round(123.456, 0)", "real:123"},
      {"select Round(-0.4)", "real:0"},
      {"select Round(0, 308)", "real:0"},
      // Where the correction would reach a whole unit, it is left out.
      {"select Round(1e15)", "real:1e+15"},
      {"select Round(9123456789012.34, 2)", "real:9123456789012.34"},
      {"select Round(1125899906842624.5)", "real:1125899906842625"},
      {"select Round(-1125899906842624.5)", "real:-1125899906842625"},
      // The count of decimals is the low 32 bits of the integer: 2^32 + 2.
      {"select Round(2.675, 4294967298)", "real:2.68"},
  };
  EXPECT_SQL_CASES(cases);
}

// The one-argument and two-argument forms each have their own message, compared to the letter.
// Text is refused even when it reads as a number. With two arguments a NULL in either place
// decides before the types are looked at, so Round('x', NULL) is NULL and no error.
TEST_F(SqlFunctionsTest, RoundRefusesWrongArgumentsAndPassesNull) {
  const SqlCase cases[] = {
      {"select Round('1.5')", "error:Wrong argument for Round founction"},
      {"select Round(x'01')", "error:Wrong argument for Round founction"},
      {"select Round(NULL)", "NULL"},
      {"select Round('1.5', 1)", "error:Wrong argument for Round function"},
      {"select Round(1.5, '1')", "error:Wrong argument for Round function"},
      {"select Round(NULL, 'x')", "NULL"},
      {"select Round('x', NULL)", "NULL"},
  };
  EXPECT_SQL_CASES(cases);
}

// The 64-bit limit is about 9.22e18, so 1e19 is refused even with no decimals asked for, and 1e999
// is read as infinity. 10^308 still fits a double and 10^309 does not. At the other end 10^-323 is
// a tiny non-zero double, so the scaled value rounds to 0, whereas 10^-324 is zero and leaves
// nothing to scale by.
TEST_F(SqlFunctionsTest, RoundReportsArithmeticFailures) {
  const SqlCase cases[] = {
      // The scaled value leaves the 64-bit range.
      {"select Round(1e19)", "error:Invalid floating point operation"},
      {"select Round(1e300, 2)", "error:Invalid floating point operation"},
      {"select Round(1e999)", "error:Invalid floating point operation"},
      // 10^N beyond the double range.
      {"select Round(1.5, 309)", "error:Floating point overflow"},
      {"select Round(1.5, 2147483647)", "error:Floating point overflow"},
      // 10^N is 0 as a double.
      {"select Round(1.5, -323)", "real:0"},
      {"select Round(1.5, -324)", "error:Invalid floating point operation"},
      {"select Round(1.5, -5000)", "error:Invalid floating point operation"},
      {"select Round(1.5, -2147483648)", "error:Invalid floating point operation"},
  };
  EXPECT_SQL_CASES(cases);
}

// Two integers give the truncated remainder with the sign of the dividend: Mod(-7, 3) is -1. One
// real operand switches to the floored remainder with the sign of the divisor: -7 / 3.0 floors to
// -3, and -7 + 9 is 2. The smallest integer with -1 needs care, since its quotient does not fit 64
// bits; the answer must be 0. With 1e300 as divisor the quotient floors to 0 and the dividend
// comes back.
TEST_F(SqlFunctionsTest, ModTakesIntegerOrFlooredFloatRemainder) {
  const SqlCase cases[] = {
      {"select Mod(7, 3)", "int:1"},
      {"select Mod(-7, 3)", "int:-1"},
      {"select Mod(7, -3)", "int:1"},
      {"select Mod(-9223372036854775808, -1)", "int:0"},
      {"select Mod(9223372036854775807, 10)", "int:7"},
      {"select Mod(7.5, 2)", "real:1.5"},
      {"select Mod(-7.5, 2)", "real:0.5"},
      {"select Mod(7.5, -2)", "real:-0.5"},
      {"select Mod(-7, 3.0)", "real:2"},
      {"select Mod(6.0, 3)", "real:0"},
      {"select Mod(0.0, 5)", "real:0"},
      {"select Mod(5.5, 1e300)", "real:5.5"},
  };
  EXPECT_SQL_CASES(cases);
}

// Unlike Round, Mod treats NULL as a wrong argument. The operand types choose the error for a zero
// divisor: two integers report a plain division by zero, one real operand the floating point one,
// and 0.0 by 0 an invalid operation. 1e300 / 1e-300 overflows a double, while 1e30 / 3.0 fits one
// and is still refused as invalid.
TEST_F(SqlFunctionsTest, ModRefusesNullAndWrongTypesAndReportsArithmeticFailures) {
  const SqlCase cases[] = {
      {"select Mod(NULL, 2)", "error:Wrong argument for Mod function"},
      {"select Mod(2, NULL)", "error:Wrong argument for Mod function"},
      {"select Mod('7', 2)", "error:Wrong argument for Mod function"},
      {"select Mod(7, x'02')", "error:Wrong argument for Mod function"},
      {"select Mod(5, 0)", "error:Division by zero"},
      {"select Mod(5.0, 0)", "error:Floating point division by zero"},
      {"select Mod(5, 0.0)", "error:Floating point division by zero"},
      {"select Mod(0.0, 0)", "error:Invalid floating point operation"},
      {"select Mod(1e300, 1e-300)", "error:Floating point overflow"},
      {"select Mod(1e30, 3.0)", "error:Invalid floating point operation"},
      {"select Mod(1e999, 3.0)", "error:Invalid floating point operation"},
      {"select Mod(3.0, 1e999)", "error:Invalid floating point operation"},
  };
  EXPECT_SQL_CASES(cases);
}

// The test framework builds a new fixture object for each test, and with it a new memory database,
// so the table never has to be dropped.
class Sum2Test : public SqlFunctionsTest {
 protected:
  // Column x has no declared type, so SQLite stores text, blobs and numbers as they are given and
  // Sum2 sees each one unconverted.
  void SetUp() override { Exec("create table t (g text, x)"); }
  // The table is emptied first so that the rows of one case don't add to the next. An empty list
  // skips the insert, which would be a syntax error without values. The aggregate still answers
  // one row for the empty table.
  std::string SumOf(const std::string& values, const std::string& call) {
    Exec("delete from t");
    if (!values.empty()) Exec("insert into t (x) values " + values);
    return Eval("select " + call + " from t");
  }
};

// Rounding at each step makes the answer differ from a rounded total: three times 0.4 stays 0,
// since each step falls back to 0, although the total is 1.2. Likewise 1234 with -2 becomes 1200,
// and 1200 + 5678 = 6878 becomes 6900. NULL rows are skipped, and no rows give 0, not NULL. Text
// counts by its leading number: '2.5abc' gives 3, 'x' adds 0, and the blob x'31', the character 1,
// brings it to 4.
TEST_F(Sum2Test, RoundsTheRunningSumAfterEveryRow) {
  struct Case {
    const char* values;
    const char* call;
    const char* expected;
  } cases[] = {
      {"", "Sum2(x)", "real:0"},
      {"", "Sum2(x, 2)", "real:0"},
      {"(0.4), (0.4), (0.4)", "Sum2(x)", "real:0"},
      {"(0.6), (0.6)", "Sum2(x)", "real:2"},
      {"(0.125), (0.125)", "Sum2(x, 2)", "real:0.26"},
      {"(1.5), (NULL), (2.25)", "Sum2(x, 1)", "real:3.8"},
      {"('2.5abc'), ('x'), (x'31')", "Sum2(x)", "real:4"},
      {"(1234), (5678)", "Sum2(x, -2)", "real:6900"},
      {"(1), (2)", "typeof(Sum2(x))", "text:real"},
  };
  for (const Case& c : cases) EXPECT_EQ(SumOf(c.values, c.call), c.expected) << c.values << " " << c.call;
}

TEST_F(Sum2Test, KeepsOneAccumulatorPerGroupAndReadsTheDecimalsOnEveryRow) {
  // The table is new, so the rows get the rowids 1 to 6, and rowid 5 is the first row of group c.
  // The last query of this test depends on that.
  Exec("insert into t values ('a', 0.4), ('a', 0.4), ('b', 0.6), ('b', 0.6), ('c', 0.125), ('c', 0.125)");
  // Group b reaches 2 by way of 1 and 1.6. A sum carried over from one group to the next would
  // show in the groups after it.
  EXPECT_EQ(Eval("select group_concat(s, ' ') from (select Sum2(x) s from t group by g order by g)"),
            "text:0.0 2.0 0.0");
  // Two decimals on the first row (0.13), none on the second (0.255 -> 0).
  EXPECT_EQ(Eval("select Sum2(x, case when rowid = 5 then 2 else 0 end) from t where g = 'c'"), "real:0");
}

// 1e19 leaves the 64-bit range and 10^400 the range of a double. Either way the statement ends
// with the error and no partial sum.
TEST_F(Sum2Test, StopsTheStatementOnAFailingRow) {
  EXPECT_EQ(SumOf("(1e19)", "Sum2(x)"), "error:Invalid floating point operation");
  EXPECT_EQ(SumOf("(1), (2)", "Sum2(x, 400)"), "error:Floating point overflow");
}

// The routines themselves, at the edges SQL does not reach easily.
TEST(MathUtils, RoundToDigitsDecidesHalvesByTheCorrectionFactor) {
  EXPECT_EQ(RoundToDigits(0.49999999999999994, 0), 1.0);
  // The digit argument has the opposite sign to the count in SQL: -2 keeps two decimals here, and
  // 3 rounds to thousands.
  EXPECT_EQ(RoundToDigits(2.675, -2), 2.68);
  EXPECT_EQ(RoundToDigits(-2.675, -2), -2.68);
  EXPECT_EQ(RoundToDigits(1.5e-10, -10), 2e-10);
  EXPECT_EQ(RoundToDigits(987654321.0, 3), 987654000.0);
  // Away from a half the ties-to-even step decides as usual.
  EXPECT_EQ(RoundToDigits(0.4999999999999, 0), 0.0);
  // Comparing with 0.0 would also accept a negative zero, so the sign bit is read directly.
  EXPECT_EQ(std::signbit(RoundToDigits(-0.2, 0)), false);
  EXPECT_THROW(RoundToDigits(std::numeric_limits<double>::quiet_NaN(), 0), EInvalidOp);
  // 9.3e18 lies just above the 64-bit limit of about 9.22e18, and the 9.2e18 of the next check
  // just below it.
  EXPECT_THROW(RoundToDigits(9.3e18, 0), EInvalidOp);
  EXPECT_EQ(RoundToDigits(9.2e18, 0), 9.2e18);
}

TEST(MathUtils, FloatModIsTheFlooredRemainder) {
  EXPECT_EQ(FloatMod(7.5, 2), 1.5);
  EXPECT_EQ(FloatMod(-7.5, 2), 0.5);
  EXPECT_EQ(FloatMod(7.5, -2), -0.5);
  EXPECT_EQ(FloatMod(-7.5, -2), -1.5);
  // A zero divisor raises EZeroDivide only for a non-zero dividend; 0 by 0 has no defined quotient
  // and raises EInvalidOp.
  EXPECT_THROW(FloatMod(1, 0), EZeroDivide);
  EXPECT_THROW(FloatMod(0, 0), EInvalidOp);
  EXPECT_THROW(FloatMod(std::numeric_limits<double>::quiet_NaN(), 1), EInvalidOp);
  // The quotient would be 1e318, beyond the range of a double.
  EXPECT_THROW(FloatMod(1e308, 1e-10), EOverflow);
}

}  // namespace
