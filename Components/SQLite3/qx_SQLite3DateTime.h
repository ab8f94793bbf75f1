// The library's date/time setting and texts: how dates and times are stored
// in the engine, and the fixed text formats of the engine's date functions.
#pragma once

#include "qx_SQLite3Const.h"
#include "text/UnicodeText.h"
#include "value/DateTime.h"

// The library-wide date/time setting; dtsJulianDay when the library loads.
extern TDateTimeStorage DateTimeStorage;

// Date/time texts of the engine: "yyyy-mm-dd", "hh:mm:ss.zzz" and
// "yyyy-mm-dd hh:mm:ss.zzz", whatever the regional settings say.
UnicodeString SQLiteDateToStr(TDateTime value);
UnicodeString SQLiteTimeToStr(TDateTime value);
UnicodeString SQLiteDateTimeToStr(TDateTime value);
// Reading accepts a date in year-month-day order, a time as hours, minutes
// and optional seconds and milliseconds, and a date and a time separated by
// a blank. False for any other text.
bool TrySQLiteStrToDate(const UnicodeString& text, TDateTime& value);
bool TrySQLiteStrToTime(const UnicodeString& text, TDateTime& value);
bool TrySQLiteStrToDateTime(const UnicodeString& text, TDateTime& value);
