/*
 * Builds date and time texts from zero-padded decoded parts, and parses them with a cursor that
 * moves forward only. The parsers trim the input, let ReadDate or ReadTime consume it, and succeed
 * only if nothing is left over. The readers check the shape of the text; whether the parts form a
 * real date or time is left to TryEncodeDate and TryEncodeTime.
 */
#include "value/DateTimeText.h"

namespace {

UnicodeString Digits(int value, int width) {
  UnicodeString s = IntToStr(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

// A small cursor over the text for the readers below.
struct Reader {
  std::u16string_view text;
  size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  // Stops after maxDigits even if more digits follow, which also keeps value from overflowing. A
  // failed read doesn't move pos back.
  bool Number(int& value, size_t minDigits, size_t maxDigits) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= u'0' && text[pos] <= u'9')
      value = value * 10 + (text[pos++] - u'0');
    return pos - start >= minDigits;
  }
  bool Char(char16_t c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
};

bool ReadDate(Reader& r, TDateTime& value) {
  int y, m, d;
  return r.Number(y, 1, 4) && r.Char(u'-') && r.Number(m, 1, 2) && r.Char(u'-') && r.Number(d, 1, 2) &&
         TryEncodeDate(y, m, d, value);
}

bool ReadTime(Reader& r, TDateTime& value) {
  int h, n, s = 0, z = 0;
  if (!r.Number(h, 1, 2) || !r.Char(u':') || !r.Number(n, 1, 2)) return false;
  if (r.Char(u':')) {
    if (!r.Number(s, 1, 2)) return false;
    if (r.Char(u'.')) {
      // Milliseconds: up to three digits, read as a fraction of a second.
      size_t start = r.pos;
      int frac;
      if (!r.Number(frac, 1, 3)) return false;
      size_t digits = r.pos - start;
      // Scales by the digits read: ".5" gives 500, ".05" gives 50. Digits past the third are
      // skipped, so ".1239" gives 123.
      z = digits == 1 ? frac * 100 : digits == 2 ? frac * 10 : frac;
      while (!r.AtEnd() && r.text[r.pos] >= u'0' && r.text[r.pos] <= u'9') ++r.pos;
    }
  }
  return TryEncodeTime(h, n, s, z, value);
}

}  // namespace

UnicodeString DateToIsoText(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return Digits(y, 4) + u"-" + Digits(m, 2) + u"-" + Digits(d, 2);
}

UnicodeString TimeToIsoText(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return Digits(h, 2) + u":" + Digits(n, 2) + u":" + Digits(s, 2) + u"." + Digits(z, 3);
}

UnicodeString DateTimeToIsoText(TDateTime value) { return DateToIsoText(value) + u" " + TimeToIsoText(value); }

bool TryIsoTextToDate(std::u16string_view text, TDateTime& value) {
  const UnicodeString trimmed = Trim(text);
  // The Reader only views trimmed, so trimmed has to outlive it.
  Reader r{trimmed};
  return ReadDate(r, value) && r.AtEnd();
}

bool TryIsoTextToTime(std::u16string_view text, TDateTime& value) {
  const UnicodeString trimmed = Trim(text);
  Reader r{trimmed};
  return ReadTime(r, value) && r.AtEnd();
}

bool TryIsoTextToDateTime(std::u16string_view text, TDateTime& value) {
  const UnicodeString trimmed = Trim(text);
  Reader r{trimmed};
  TDateTime date;
  if (!ReadDate(r, date)) {
    // The failed date attempt may have moved r: "12:30" loses its "12". The time needs a fresh
    // cursor.
    Reader t{trimmed};
    return ReadTime(t, value) && t.AtEnd();
  }
  if (r.AtEnd()) {
    value = date;
    return true;
  }
  TDateTime time;
  if (!r.Char(u' ') || !ReadTime(r, time) || !r.AtEnd()) return false;
  // Before day zero the time counts away from zero: day -2 at 06:00 is -2.25, not -1.75.
  value = date >= 0 ? date + time : date - time;
  return true;
}
