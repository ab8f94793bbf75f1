// Dates and times as fixed texts, whatever the regional settings say:
// "yyyy-mm-dd", "hh:mm:ss.zzz" and "yyyy-mm-dd hh:mm:ss.zzz", and the reader
// that accepts them back (a date in year-month-day order, a time as hours,
// minutes and optional seconds and milliseconds, or a date and a time
// separated by a blank; blanks around the text are ignored).
#pragma once

#include "text/UnicodeText.h"
#include "value/DateTime.h"

UnicodeString DateToIsoText(TDateTime value);
UnicodeString TimeToIsoText(TDateTime value);
UnicodeString DateTimeToIsoText(TDateTime value);
bool TryIsoTextToDate(std::u16string_view text, TDateTime& value);
bool TryIsoTextToTime(std::u16string_view text, TDateTime& value);
// A date, a time, or both.
bool TryIsoTextToDateTime(std::u16string_view text, TDateTime& value);
