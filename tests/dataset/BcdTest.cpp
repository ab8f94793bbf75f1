// The decimal number of BCD fields: rounding to the scale, the declared
// precision kept beyond what a double holds, and overflow.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "value/Bcd.h"

namespace {

// Turns doubles and texts into TBcd values and checks the decimal text, precision and scale that
// come back. Each BcdCase feeds one run of the parameterised test, while the plain tests cover
// StrToBcd, the narrowing to int64_t and the inputs that must throw EConvertError. BcdToStr drops
// trailing zeros, so 99.999 at scale 2 reads "100".
struct BcdCase {
  double value;
  int precision, scale;
  const char16_t* text;
};

class DoubleToBcdTest : public ::testing::TestWithParam<BcdCase> {};

TEST_P(DoubleToBcdTest, RoundsHalfAwayFromZeroAtTheScale) {
  const BcdCase& c = GetParam();
  const TBcd bcd = DoubleToBcd(c.value, c.precision, c.scale);
  EXPECT_EQ(BcdToStr(bcd), c.text);
  EXPECT_EQ(bcd.Precision, c.precision);
  EXPECT_EQ(bcd.Scale, c.scale);
}

// A result that rounds to zero loses its sign (-0.001 at scale 2), and 0.1 at scale 30 must not
// show the binary tail of the double.
INSTANTIATE_TEST_SUITE_P(Values, DoubleToBcdTest,
                         ::testing::Values(BcdCase{12.345, 10, 2, u"12.35"}, BcdCase{-12.345, 10, 2, u"-12.35"},
                                           BcdCase{0.125, 15, 2, u"0.13"}, BcdCase{2.5, 5, 0, u"3"},
                                           BcdCase{99.999, 5, 2, u"100"}, BcdCase{-0.001, 10, 2, u"0"},
                                           BcdCase{1e20, 32, 4, u"100000000000000000000"},
                                           BcdCase{0.1, 40, 30, u"0.1"}));

TEST(Bcd, KeepsEveryDeclaredDigitOfADecimalText) {
  const TBcd bcd = StrToBcd(u" 1234567890123456789012345678.9012 ", 32, 4);
  EXPECT_EQ(BcdToStr(bcd), u"1234567890123456789012345678.9012");
  int64_t whole = 0;
  // 28 integer digits exceed the 19 of int64_t, which is reported by false, not by an exception.
  EXPECT_FALSE(BcdToInt64(bcd, whole));
  EXPECT_TRUE(BcdToInt64(StrToBcd(u"-9223372036854775808", 19, 0), whole));
  EXPECT_EQ(whole, INT64_MIN);
}

TEST(Bcd, RefusesWhatDoesNotFit) {
  EXPECT_THROW(DoubleToBcd(1000.0, 5, 2), EConvertError);  // needs 4 integer digits, 3 allowed
  EXPECT_THROW(DoubleToBcd(999.995, 5, 2), EConvertError);  // rounds up to 1000.00
  EXPECT_THROW(StrToBcd(u"12a", 10, 2), EConvertError);
  EXPECT_THROW(DoubleToBcd(std::numeric_limits<double>::infinity(), 10, 2), EConvertError);
}

}  // namespace
