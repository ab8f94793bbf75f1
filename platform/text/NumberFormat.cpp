// The number formatter's patterns and digits. The separators of a locale
// come from the back end (text/posix/NumberFormatPosix.cpp,
// text/win32/NumberFormatWin32.cpp).
#include "text/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Exceptions.h"
#include "core/SysConst.h"

namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a double

// A finite value as 0.d1d2...dn × 10^exponent, digits without leading or
// trailing zeros; zero has no digits.
struct DecimalDigits {
  char digits[32];
  int count = 0;
  int exponent = 0;

  bool IsZero() const { return count == 0; }
  // The digit at index i, '0' outside the significant digits.
  char At(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }

  void DropTrailingZeros() {
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) exponent = 0;
  }

  // Keeps the first `keep` digits and rounds the rest off, a half away from
  // zero. A carry out of the first digit shifts the exponent.
  void RoundTo(int keep) {
    if (keep >= count) return;
    if (keep < 0) {
      count = 0;
      exponent = 0;
      return;
    }
    const bool up = digits[keep] >= '5';
    count = keep;
    if (up) {
      int i = count - 1;
      while (i >= 0 && digits[i] == '9') --i;
      if (i < 0) {
        digits[0] = '1';
        count = 1;
        ++exponent;
      } else {
        ++digits[i];
        count = i + 1;
      }
    }
    DropTrailingZeros();
  }
};

// Reads the digits and exponent of the text that std::to_chars writes in
// scientific form ("d.ddde+XX"), of a value's magnitude.
DecimalDigits ParseScientific(const char* first, const char* last) {
  DecimalDigits d;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  int e = 0;
  if (p != last) std::from_chars(p + (p[1] == '+' ? 2 : 1), last, e);
  d.exponent = e + 1;
  // Leading zeros only come with a zero value.
  if (d.count > 0 && d.digits[0] == '0') d.count = 0;
  d.DropTrailingZeros();
  return d;
}

// The shortest digits that read back as the same double.
DecimalDigits ShortestDigits(double magnitude) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  return ParseScientific(buf, res.ptr);
}

// The value rounded to `precision` significant digits.
DecimalDigits DigitsWithPrecision(double magnitude, int precision) {
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
  return ParseScientific(buf, res.ptr);
}

const char16_t* NonFiniteText(double value) {
  if (std::isnan(value)) return u"NAN";
  return value < 0 ? u"-INF" : u"INF";
}

// ---------------------------------------------------------------------------
// Patterns

constexpr size_t kMaxFormatLength = 224;
constexpr int kGeneralPrecision = 15;

bool IsExponentAt(std::u16string_view text, size_t i) {
  return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() &&
         (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// The index of the quote that closes the quoted text starting at i, or npos
// when the text is not closed (it then runs to the end).
size_t ClosingQuote(std::u16string_view text, size_t i) { return text.find(text[i], i + 1); }

// The index after a quoted text starting at i.
size_t SkipQuoted(std::u16string_view text, size_t i) {
  size_t close = ClosingQuote(text, i);
  return close == std::u16string_view::npos ? text.size() : close + 1;
}

bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// The first three ';'-separated sections of a pattern; a quoted ';' does not
// separate. Text after a third ';' is not used.
struct Sections {
  std::u16string_view part[3];
  int count = 0;
};

Sections SplitSections(std::u16string_view format) {
  Sections s;
  size_t start = 0;
  for (size_t i = 0;;) {
    if (i == format.size() || format[i] == u';') {
      s.part[s.count++] = format.substr(start, i - start);
      if (i == format.size() || s.count == 3) break;
      start = ++i;
    } else {
      i = IsQuote(format[i]) ? SkipQuoted(format, i) : i + 1;
    }
  }
  return s;
}

// What a section asks for, from one scan of its text.
struct SectionLayout {
  std::u16string_view text;
  int intPlaces = 0;        // digit places before the decimal point
  int fracPlaces = 0;       // digit places after it
  int forcedInt = 0;        // integer digits always shown (from the first '0')
  int forcedFrac = 0;       // decimals always shown (up to the last '0')
  bool grouping = false;    // a ',' asks for thousands separators
  bool scientific = false;  // an E+, E-, e+ or e- exponent
};

SectionLayout ScanSection(std::u16string_view text) {
  SectionLayout l;
  l.text = text;
  bool afterPoint = false;
  int firstZero = -1;
  for (size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    if (IsQuote(c)) {
      i = SkipQuoted(text, i);
      continue;
    }
    if (IsExponentAt(text, i)) {
      l.scientific = true;
      i += 2;
      while (i < text.size() && text[i] == u'0') ++i;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (afterPoint) {
        ++l.fracPlaces;
        if (c == u'0') l.forcedFrac = l.fracPlaces;
      } else {
        if (c == u'0' && firstZero < 0) firstZero = l.intPlaces;
        ++l.intPlaces;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',') {
      l.grouping = true;
    }
    ++i;
  }
  if (firstZero >= 0) l.forcedInt = l.intPlaces - firstZero;
  return l;
}

// The digits to write for one section: the integer part (with its forced
// leading zeros), the decimals (trailing zeros beyond the forced ones
// dropped) and, in scientific notation, the decimal exponent.
struct NumberText {
  std::string intDigits;
  std::string fracDigits;
  int exponent = 0;
};

void TrimDecimals(std::string& frac, int forced) {
  while (static_cast<int>(frac.size()) > forced && frac.back() == '0') frac.pop_back();
}

// Fills the fixed-notation digits; the value is already rounded to the
// section's decimals.
NumberText FixedText(const DecimalDigits& d, const SectionLayout& l) {
  NumberText t;
  for (int i = 0; i < d.exponent; ++i) t.intDigits.push_back(d.At(i));
  if (static_cast<int>(t.intDigits.size()) < l.forcedInt)
    t.intDigits.insert(0, l.forcedInt - t.intDigits.size(), '0');
  for (int k = 0; k < l.fracPlaces; ++k) t.fracDigits.push_back(d.At(d.exponent + k));
  TrimDecimals(t.fracDigits, l.forcedFrac);
  return t;
}

// Fills the scientific digits: every integer place takes a digit, and the
// exponent makes up for where the decimal point falls.
NumberText ScientificText(const DecimalDigits& d, const SectionLayout& l) {
  NumberText t;
  if (d.IsZero()) {
    t.intDigits.assign(std::max(l.forcedInt, l.intPlaces > 0 ? 1 : 0), '0');
  } else {
    for (int i = 0; i < l.intPlaces; ++i) t.intDigits.push_back(d.At(i));
    t.exponent = d.exponent - l.intPlaces;
  }
  for (int k = 0; k < l.fracPlaces; ++k) t.fracDigits.push_back(d.IsZero() ? '0' : d.At(l.intPlaces + k));
  TrimDecimals(t.fracDigits, l.forcedFrac);
  return t;
}

// Writes a section with its number: literals stay where the pattern has
// them, the integer digits fill the integer places from the right (all
// digits that do not fit go to the first place), the decimals fill the
// decimal places from the left.
class SectionWriter {
 public:
  SectionWriter(const SectionLayout& l, const NumberText& t, const TFormatSettings& s, UnicodeString& out)
      : l_(l), t_(t), s_(s), out_(out) {}

  void Write() {
    std::u16string_view text = l_.text;
    const int len = static_cast<int>(t_.intDigits.size());
    int place = l_.intPlaces;  // the position, from the right, of the next integer place
    size_t fracIndex = 0;
    bool afterPoint = false;
    for (size_t i = 0; i < text.size();) {
      char16_t c = text[i];
      if (IsQuote(c)) {
        size_t close = ClosingQuote(text, i);
        out_.append(text.substr(i + 1, close == std::u16string_view::npos ? close : close - i - 1));
        i = SkipQuoted(text, i);
        continue;
      }
      if (IsExponentAt(text, i)) {
        size_t zeros = 0;
        size_t j = i + 2;
        while (j < text.size() && text[j] == u'0') ++j, ++zeros;
        WriteExponent(c, text[i + 1], zeros);
        i = j;
        continue;
      }
      if ((c == u'0' || c == u'#') && !afterPoint) {
        if (place == l_.intPlaces) {
          for (int q = len; q > place; --q) PutIntDigit(q);
        }
        if (len >= place) PutIntDigit(place);
        --place;
      } else if (c == u'0' || c == u'#') {
        if (fracIndex < t_.fracDigits.size()) out_.push_back(static_cast<char16_t>(t_.fracDigits[fracIndex]));
        ++fracIndex;
      } else if (c == u'.') {
        if (!afterPoint) {
          afterPoint = true;
          // Without integer places the integer digits go before the
          // separator; a section without any digit place shows no number.
          if (l_.intPlaces == 0 && l_.fracPlaces > 0)
            for (int q = len; q > 0; --q) PutIntDigit(q);
          if (!t_.fracDigits.empty()) out_.push_back(s_.DecimalSeparator);
        }
      } else if (c != u',') {
        out_.push_back(c);
      }
      ++i;
    }
  }

 private:
  // Writes the integer digit at position q from the right (1 = units) and
  // the thousands separator that follows it.
  void PutIntDigit(int q) {
    out_.push_back(static_cast<char16_t>(t_.intDigits[t_.intDigits.size() - q]));
    if (l_.grouping && s_.ThousandSeparator != 0 && q > 1 && (q - 1) % 3 == 0)
      out_.push_back(s_.ThousandSeparator);
  }

  void WriteExponent(char16_t letter, char16_t signStyle, size_t minDigits) {
    out_.push_back(letter);
    if (t_.exponent < 0)
      out_.push_back(u'-');
    else if (signStyle == u'+')
      out_.push_back(u'+');
    char buf[12];
    auto res = std::to_chars(buf, buf + sizeof buf, std::abs(t_.exponent));
    size_t n = static_cast<size_t>(res.ptr - buf);
    if (n < minDigits) out_.append(minDigits - n, u'0');
    out_.append(buf, res.ptr);
  }

  const SectionLayout& l_;
  const NumberText& t_;
  const TFormatSettings& s_;
  UnicodeString& out_;
};

// Rounds the value's digits as the section asks.
DecimalDigits RoundForSection(DecimalDigits d, const SectionLayout& l) {
  if (l.scientific)
    d.RoundTo(std::max(l.intPlaces + l.fracPlaces, 1));
  else
    d.RoundTo(d.exponent + l.fracPlaces);
  return d;
}

void WriteSection(const SectionLayout& l, const DecimalDigits& rounded, const TFormatSettings& s,
                  UnicodeString& out) {
  NumberText t = l.scientific ? ScientificText(rounded, l) : FixedText(rounded, l);
  SectionWriter(l, t, s, out).Write();
}

}  // namespace

UnicodeString FloatToStr(double Value, const TFormatSettings& Settings) {
  if (!std::isfinite(Value)) return NonFiniteText(Value);
  if (Value == 0) return u"0";
  DecimalDigits d = DigitsWithPrecision(std::fabs(Value), kGeneralPrecision);
  UnicodeString out;
  if (Value < 0) out.push_back(u'-');
  if (d.exponent > kGeneralPrecision || d.exponent < -4) {
    out.push_back(static_cast<char16_t>(d.digits[0]));
    if (d.count > 1) {
      out.push_back(Settings.DecimalSeparator);
      for (int i = 1; i < d.count; ++i) out.push_back(static_cast<char16_t>(d.digits[i]));
    }
    out.push_back(u'E');
    const int e = d.exponent - 1;
    if (e < 0) out.push_back(u'-');
    char buf[12];
    auto res = std::to_chars(buf, buf + sizeof buf, std::abs(e));
    out.append(buf, res.ptr);
    return out;
  }
  if (d.exponent <= 0) {
    out.push_back(u'0');
    out.push_back(Settings.DecimalSeparator);
    out.append(static_cast<size_t>(-d.exponent), u'0');
    for (int i = 0; i < d.count; ++i) out.push_back(static_cast<char16_t>(d.digits[i]));
    return out;
  }
  for (int i = 0; i < d.exponent; ++i) out.push_back(static_cast<char16_t>(d.At(i)));
  if (d.count > d.exponent) {
    out.push_back(Settings.DecimalSeparator);
    for (int i = d.exponent; i < d.count; ++i) out.push_back(static_cast<char16_t>(d.digits[i]));
  }
  return out;
}

UnicodeString FormatFloat(std::u16string_view Format, double Value, const TFormatSettings& Settings) {
  if (Format.size() > kMaxFormatLength) throw EConvertError(SFormatTooLong);
  if (!std::isfinite(Value)) return NonFiniteText(Value);
  const Sections sections = SplitSections(Format);
  // The section by sign; a missing or empty one falls back to the first.
  auto chosen = [&](int index) {
    return index < sections.count && !sections.part[index].empty() ? index : 0;
  };
  int index = Value > 0 ? 0 : Value < 0 ? chosen(1) : chosen(2);
  if (sections.part[index].empty()) return FloatToStr(Value, Settings);

  SectionLayout layout = ScanSection(sections.part[index]);
  const DecimalDigits rounded = RoundForSection(ShortestDigits(std::fabs(Value)), layout);
  bool minus = Value < 0 && index == 0;
  if (rounded.IsZero()) {
    // A value rounded away to nothing is written as zero is.
    minus = false;
    if (chosen(2) != index) {
      index = chosen(2);
      if (sections.part[index].empty()) return FloatToStr(0, Settings);
      layout = ScanSection(sections.part[index]);
    }
  }
  UnicodeString out;
  if (minus) out.push_back(u'-');
  WriteSection(layout, rounded, Settings, out);
  return out;
}
