// The library's date/time texts: fixed formats whatever the regional
// settings say, and the reader that accepts them back.
#include "qx_SQLite3DateTime.h"

#include "value/DateTimeText.h"

TDateTimeStorage DateTimeStorage = dtsJulianDay;

UnicodeString SQLiteDateToStr(TDateTime value) { return DateToIsoText(value); }
UnicodeString SQLiteTimeToStr(TDateTime value) { return TimeToIsoText(value); }
UnicodeString SQLiteDateTimeToStr(TDateTime value) { return DateTimeToIsoText(value); }
bool TrySQLiteStrToDate(const UnicodeString& text, TDateTime& value) { return TryIsoTextToDate(text, value); }
bool TrySQLiteStrToTime(const UnicodeString& text, TDateTime& value) { return TryIsoTextToTime(text, value); }
bool TrySQLiteStrToDateTime(const UnicodeString& text, TDateTime& value) {
  return TryIsoTextToDateTime(text, value);
}
