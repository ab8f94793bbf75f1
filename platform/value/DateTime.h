// The date-time number of the platform: days since 1899-12-30 with the time
// of day as the fraction (for days before that date the fraction still counts
// forward from midnight: -1.25 is 1899-12-29 06:00). Conversions to calendar
// fields, Julian day numbers, Unix seconds and the time-stamp records.
#pragma once

#include <cstdint>

#include "text/UnicodeText.h"

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr int32_t DateDelta = 693594;       // days from 0001-01-01 to 1899-12-31
constexpr double UnixDateDelta = 25569.0;   // 1970-01-01 as a date-time
constexpr double MinDateTime = -693593.0;   // 0001-01-01
constexpr double MaxDateTime = 2958465.99999999;  // 9999-12-31 23:59:59.999

// The framework's time-stamp form: milliseconds of the day and days since
// 0001-01-01 plus one.
struct TTimeStamp {
  int32_t Time;
  int32_t Date;
};

// The SQL time-stamp record, 16 bytes.
struct TSQLTimeStamp {
  int16_t Year;
  uint16_t Month;
  uint16_t Day;
  uint16_t Hour;
  uint16_t Minute;
  uint16_t Second;
  uint32_t Fractions;  // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// Raise EConvertError for fields out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);
double TimeStampToMSecs(const TTimeStamp& ts);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ts);

// Astronomical Julian day number (the scale of the engine's julianday()).
double DateTimeToJulianDate(TDateTime value);
bool TryJulianDateToDateTime(double julian, TDateTime& result);
// Raises EConvertError "%f Julian cannot be represented as a DateTime".
TDateTime JulianDateToDateTime(double julian);

// Seconds since 1970-01-01 00:00:00, the value taken as UTC.
int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(int64_t seconds);
