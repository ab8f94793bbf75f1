/*
 * Converts through two scales. A TDateTime before day 0 has a negative day but a fraction that
 * still runs forward, so it is not linear; LinearMSecs and FromLinearMSecs translate to and from a
 * plain millisecond count on which division and rounding work. Calendar fields go through day
 * counts from 1970, shifted by UnixDateDelta. The Try functions report bad input with false and
 * leave the result untouched, and their counterparts raise EConvertError instead.
 */
#include "value/DateTime.h"

#include <cmath>
#include <cstdio>

#include "core/Exceptions.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. 2024-02-29 becomes year 2023, day
  // 365 of that year, and yields 19782.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 to round down and keep
  // yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // m is unsigned, so adding -3 wraps around to m - 3.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: for doe 146096 the year would otherwise come out as 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12, as it indexes the table; TryEncodeDate tests the month first.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Milliseconds since 1899-12-30 00:00 on a straight time line.
int64_t LinearMSecs(TDateTime value) {
  // -1.25 splits into day -1 and fraction 0.25, giving -86400000 + 21600000 = -64800000. A
  // fraction that rounds up to a full day carries into the next day.
  double days = std::trunc(value);
  double frac = std::fabs(value - days);
  return static_cast<int64_t>(days) * 86400000LL + std::llround(frac * MSecsPerDay);
}

TDateTime FromLinearMSecs(int64_t ms) {
  // Rounds down for negative counts so that the rest is never negative: -64800000 gives day -1 and
  // rest 21600000, hence -1.25.
  int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86400000LL - 1) / 86400000LL);
  int64_t rest = ms - days * 86400000LL;  // 0 .. 86399999
  double frac = static_cast<double>(rest) / MSecsPerDay;
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // 2000-01-01 is day 10957 from 1970, so the result is 36526.
  result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) +
           UnixDateDelta;
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError(u"Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError(u"Invalid argument to time encode");
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, min, sec, msec);
  // Before day 0 the time is subtracted: 1899-12-29 06:00 is -1 - 0.25. Adding would give -0.75,
  // which reads as 18:00 on the next day.
  return d >= 0 ? d + t : d - t;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  int64_t ms = std::llround(value * MSecsPerDay);
  // Division and remainder both drop the sign's direction, which suits the TDateTime form: -1.25
  // gives Date 693593 and Time 21600000.
  int64_t days = ms / 86400000LL;
  TTimeStamp ts;
  ts.Date = static_cast<int32_t>(DateDelta + days);
  ts.Time = static_cast<int32_t>(std::llabs(ms) % 86400000LL);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  double days = static_cast<double>(ts.Date) - DateDelta;
  double frac = ts.Time / MSecsPerDay;
  return days >= 0 ? days + frac : days - frac;
}

double TimeStampToMSecs(const TTimeStamp& ts) {
  return static_cast<double>(ts.Date) * MSecsPerDay + ts.Time;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t ms = LinearMSecs(value);
  // The day is rounded down here and DecodeTime takes the matching non-negative remainder, so both
  // agree on the day even when rounding to milliseconds crosses midnight.
  int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86400000LL - 1) / 86400000LL);
  CivilFromDays(days - static_cast<int64_t>(UnixDateDelta), year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int64_t ms = LinearMSecs(value);
  int64_t rest = ((ms % 86400000LL) + 86400000LL) % 86400000LL;
  hour = static_cast<int>(rest / 3600000);
  min = static_cast<int>(rest / 60000 % 60);
  sec = static_cast<int>(rest / 1000 % 60);
  msec = static_cast<int>(rest % 1000);
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
  int y, m, d, h, n, s, z;
  DecodeDate(value, y, m, d);
  DecodeTime(value, h, n, s, z);
  TSQLTimeStamp ts{static_cast<int16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d),
                   static_cast<uint16_t>(h), static_cast<uint16_t>(n), static_cast<uint16_t>(s),
                   static_cast<uint32_t>(z)};
  return ts;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ts) {
  // A record with an all-zero date is a time alone and yields a fraction of day 0. A partly zero
  // date goes on to EncodeDateTime, which raises.
  if (ts.Year == 0 && ts.Month == 0 && ts.Day == 0) {
    TDateTime t;
    if (!TryEncodeTime(ts.Hour, ts.Minute, ts.Second, static_cast<int>(ts.Fractions), t))
      throw EConvertError(u"Invalid argument to time encode");
    return t;
  }
  return EncodeDateTime(ts.Year, ts.Month, ts.Day, ts.Hour, ts.Minute, ts.Second,
                        static_cast<int>(ts.Fractions));
}

// Julian day 0 began at noon; 1899-12-30 00:00 is Julian day 2415018.5.
constexpr double JulianEpoch = -2415018.5;

double DateTimeToJulianDate(TDateTime value) {
  // Julian days run linearly, so the linear count is used: 36526 gives 2451544.5.
  return static_cast<double>(LinearMSecs(value)) / MSecsPerDay - JulianEpoch;
}

bool TryJulianDateToDateTime(double julian, TDateTime& result) {
  // NaN would slip through the range test, since both comparisons are false for it.
  if (!std::isfinite(julian)) return false;
  double linear = julian + JulianEpoch;
  if (linear < MinDateTime || linear >= MaxDateTime + 1.0 / MSecsPerDay) return false;
  result = FromLinearMSecs(std::llround(linear * MSecsPerDay));
  return true;
}

TDateTime JulianDateToDateTime(double julian) {
  TDateTime r;
  if (!TryJulianDateToDateTime(julian, r)) {
    char buf[64];
    // A huge number's text is cut to fit the buffer.
    std::snprintf(buf, sizeof buf, "%.2f", julian);
    throw EConvertError(Utf8ToString(buf) + u" Julian cannot be represented as a DateTime");
  }
  return r;
}

int64_t DateTimeToUnix(TDateTime value) {
  // Subtracting on the linear scale keeps the distance right for dates before day 0 too.
  int64_t ms = LinearMSecs(value) - static_cast<int64_t>(UnixDateDelta) * 86400000LL;
  // Whole seconds, rounded to the nearest (half a second away from zero).
  return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

TDateTime UnixToDateTime(int64_t seconds) {
  // -2209226400 seconds becomes -64800 from day 0, which FromLinearMSecs turns into -1.25.
  return FromLinearMSecs((seconds + static_cast<int64_t>(UnixDateDelta) * 86400LL) * 1000LL);
}
