/*
 * Checks the conversions of TDateTime, a count of days from midnight of 1899-12-30, to and from
 * Julian dates, Unix seconds and time stamps, and then those of Variant between its kinds.
 * Expected values are mostly worked out by hand, and values out of range or without a sensible
 * conversion have to raise an exception.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "value/DateTime.h"
#include "value/Variant.h"

namespace {

TEST(DateTime, JulianDayMatchesTheEngineScale) {
  EXPECT_DOUBLE_EQ(DateTimeToJulianDate(EncodeDateTime(2000, 1, 1, 12, 0, 0, 0)), 2451545.0);
  EXPECT_DOUBLE_EQ(DateTimeToJulianDate(0.0), 2415018.5);
  // Before 1899-12-30 the fraction still counts forward from midnight.
  TDateTime before = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  EXPECT_DOUBLE_EQ(before, -1.25);
  // The day part is -1 and the fraction 0.25 is added, not subtracted: 2415018.5 - 1 + 0.25.
  // Adding -1.25 as a plain number would give 2415017.25, half a day early.
  EXPECT_DOUBLE_EQ(DateTimeToJulianDate(before), 2415017.75);
  EXPECT_DOUBLE_EQ(JulianDateToDateTime(2415017.75), -1.25);
}

TEST(DateTime, JulianOutOfRangeRaisesConversionError) {
  try {
    JulianDateToDateTime(1.0);
    FAIL() << "expected a conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"1.00 Julian cannot be represented as a DateTime");
  }
}

TEST(DateTime, UnixSeconds) {
  EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
  EXPECT_DOUBLE_EQ(UnixToDateTime(86400), EncodeDate(1970, 1, 2));
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 0, 0, 0)), -3600);
}

TEST(DateTime, DecodeAndTimeStamps) {
  TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 10);
  int y, m, d, h, n, s, z;
  DecodeDate(v, y, m, d);
  DecodeTime(v, h, n, s, z);
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({2024, 3, 5, 7, 8, 9, 10}));
  TTimeStamp ts = DateTimeToTimeStamp(v);
  // Time counts milliseconds since midnight, here 25689010.
  EXPECT_EQ(ts.Time, 7 * 3600000 + 8 * 60000 + 9 * 1000 + 10);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(ts), v);
  TSQLTimeStamp sts = DateTimeToSQLTimeStamp(v);
  EXPECT_EQ(sts.Year, 2024);
  EXPECT_EQ(sts.Fractions, 10u);
  // The tolerance of 1e-9 day is under a tenth of a millisecond, so losing the 10 ms would show.
  EXPECT_NEAR(SQLTimeStampToDateTime(sts), v, 1e-9);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

TEST(Variant, ConversionsFollowTheKind) {
  EXPECT_EQ(Variant(int32_t{42}).AsString(), u"42");
  EXPECT_EQ(Variant(u"17").AsInteger(), 17);
  EXPECT_DOUBLE_EQ(Variant(u"2.5").AsDouble(), 2.5);
  EXPECT_EQ(Variant(2.5).AsString(), u"2.5");
  EXPECT_TRUE(Variant(u"true").AsBoolean());
  // Above the int32_t range the value must widen unsigned; read as signed it would be -1.
  EXPECT_EQ(Variant(uint32_t{4294967295u}).RawInt64(), 4294967295);
  // Currency is held in ten-thousandths, so 12345 stands for 1.2345.
  EXPECT_DOUBLE_EQ(Variant::FromCurrency(12345).AsDouble(), 1.2345);
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_THROW(Variant(u"abc").AsInteger(), EVariantError);
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
}

}  // namespace
