// The number pattern language of FormatFloat, and the SQL function over it.
#if defined(_WIN32)
#include <windows.h>
#else
#include <locale.h>
#endif

#include <cmath>
#include <limits>

#include "SqlFixture.h"
#include "core/Exceptions.h"
#include "text/NumberFormat.h"

namespace {

// The pattern and the expected text are narrow UTF-8 literals. The value is a double, so an
// integer such as -1234 in a table is converted before the call.
struct PatternCase {
  const char* pattern;
  double value;
  const char* expected;
};

// FormatFloat works on UTF-16 text, so the pattern is converted on the way in and the answer on
// the way out. The tables and the failure messages can then stay plain UTF-8.
std::string Formatted(const char* pattern, double value, const TFormatSettings& settings) {
  return StringToUtf8(FormatFloat(Utf8ToString(pattern), value, settings));
}

// A pair of pointers lets tables of different lengths share this loop. A failing row does not end
// it, since EXPECT_EQ only records the failure. As every row reports the same source line, the
// message has to name the pattern and the value.
void ExpectPatterns(const PatternCase* first, const PatternCase* last, const TFormatSettings& settings) {
  for (const PatternCase* c = first; c != last; ++c)
    EXPECT_EQ(Formatted(c->pattern, c->value, settings), c->expected) << "'" << c->pattern << "' of " << c->value;
}

// The decimal separator comes first, the thousand separator second. Passing fixed settings keeps
// the tables independent of the locale the tests run under.
const TFormatSettings kPointAndComma{u'.', u','};

// A 0 demands a digit and a # drops one that isn't needed: 0.5 under "#.##" is ".5", but under
// ".00" it is ".50". The 0 farthest from the point decides the padding, so "0.#0" writes 1.5 as
// "1.50" and "0,000" writes 5 as "0,005". A comma between the places turns grouping on for the
// whole number. A second point is ignored, while the places after it still count as decimals. The
// double nearest to 2.675 lies slightly below it, yet its shortest form ends in 5, which gives
// "2.68".
TEST(FormatFloat, DigitPlacesSeparatorsAndRounding) {
  const PatternCase cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"0.00", -3.14159, "-3.14"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0", -1234, "-1,234"},
      {"#,#", 1234567, "1,234,567"},
      {"0,000.00", 1234.5, "1,234.50"},
      {"0,000", 5, "0,005"},
      {"00000", 12, "00012"},
      {"0000.00", -3.14159, "-0003.14"},
      {"#.##", 0.5, ".5"},
      {"#", 0, ""},
      {"0.#", 0, "0"},
      {"0.0#", 1.234, "1.23"},
      {"0.0#", 1.2, "1.2"},
      {"0.#0", 1.5, "1.50"},
      {"0.", 5, "5"},
      {"0.##", 5, "5"},
      {".00", 12.345, "12.35"},
      {".00", 0.5, ".50"},
      {"0.0.0", 1.25, "1.25"},
      {"0.00", 999.999, "1000.00"},
      {"#", 0.5, "1"},
      {"#", 0.4, ""},
      // Halves go away from zero, judged on the shortest decimal form.
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0.285, "0.29"},
      {"0.0", -0.05, "-0.1"},
      {"0.000000000000000000", 0.1, "0.100000000000000000"},
      // Large values are written out in full.
      {"0", 9007199254740992.0, "9007199254740992"},
      {"#,##0", 1e20, "100,000,000,000,000,000,000"},
      {"0", 123456789012345678.0, "123456789012345680"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), kPointAndComma);
}

// Digits fill the places from the right, and those left over go in front of the first place:
// 123456 under "0-000" becomes "123-456". The minus sign stands before everything, literals
// included, even when the pattern has no digit place at all ("-abc"). Inside quotes the characters
// ; # , . and E lose their meaning, and an unclosed quote runs to the end of the pattern. An E
// with no sign after it is a literal.
TEST(FormatFloat, LiteralsStayWhereThePatternHasThem) {
  const PatternCase cases[] = {
      {"$0.00", -5, "-$5.00"},
      {"0.00 kg", 5, "5.00 kg"},
      {"0-000", 1234, "1-234"},
      {"0-000", 123456, "123-456"},
      {"00-00", 5, "00-05"},
      {"#-##", 5, "-5"},
      {"'x'0", 5, "x5"},
      {"\"a;b\"0", 5, "a;b5"},
      {"\"#,0.E+\" 0", 5, "#,0.E+ 5"},
      {"0\"x", 5, "5x"},
      {"0 E", 5, "5 E"},
      {"abc", 5, "abc"},
      {"abc", -5, "-abc"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), kPointAndComma);
}

// The places before the point set how many integer digits the mantissa gets: "##0.0E+0" turns
// 12345.678 into "123.5E+2", and ".00E+00" puts the mantissa below one. "E+" writes the sign of
// every exponent, "E-" only a minus. The zeros after it are a minimum width, so +300 is written
// whole under "E+00". Rounding can carry into the exponent: 9.999 becomes 10.00 and is written as
// "1.00E+1".
TEST(FormatFloat, ScientificNotation) {
  const PatternCase cases[] = {
      {"0.000E+00", 12345.678, "1.235E+04"},
      {"0.00E-00", 12345, "1.23E04"},
      {"0.00E-00", 0.0012345, "1.23E-03"},
      {"0.0e+00", -0.00012, "-1.2e-04"},
      {"0.0E-000", 0.00012, "1.2E-004"},
      {"##0.0E+0", 12345.678, "123.5E+2"},
      {".00E+00", 12345, ".12E+05"},
      {"0.00E+0", 9.999, "1.00E+1"},
      {"0.00E+00", 0, "0.00E+00"},
      {"#E+0", 0, "0E+0"},
      {"0E+", 5, "5E+0"},
      {"0.00E+000", -1.5e-300, "-1.50E-300"},
      {"0.0##E+00", 1.5e300, "1.5E+300"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), kPointAndComma);
}

// The negative section is given the magnitude, so -2.5 under "(0.00)" is "(2.50)" with no minus;
// falling back to the first section brings the minus back. Whether a value is zero is decided
// after rounding, which is why -0.001 reaches the third section. A semicolon inside quotes does
// not split the pattern, and a fourth section is ignored.
TEST(FormatFloat, SectionsForNegativeAndZero) {
  const PatternCase cases[] = {
      {"0.00;(0.00);zero", 2.5, "2.50"},
      {"0.00;(0.00);zero", -2.5, "(2.50)"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -0.0, "zero"},
      // A value that rounds to zero is written as zero is, without sign.
      {"0.00;(0.00);zero", -0.001, "zero"},
      {"0.00;(0.00)", -0.001, "0.00"},
      {"0.00", -0.001, "0.00"},
      {"0", -0.4, "0"},
      // Missing or empty sections fall back to the first.
      {"0.00;;zero", -2.5, "-2.50"},
      {"0.00;", -2.5, "-2.50"},
      {"0;(0)", 0, "0"},
      {"zero;neg;0", 0, "0"},
      {"'a;b'0;'c;d'0", -1, "c;d1"},
      {"0;1;2;3", 0, "2"},
      // An empty first section, like an empty pattern, gives the general form.
      {";", -5, "-5"},
      {";(0)", 5, "5"},
      {";(0.00)", -0.001, "0"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), kPointAndComma);
}

// The general form keeps 15 significant digits, so 0.30000000000000004 is written as "0.3". The 15
// digits of 123456789012345 fit and are written out, while 1e15 would need 16 and takes an
// exponent. Small values stay plain down to 0.00001. Infinities and NaN ignore the pattern, as the
// last two rows show with "0.00".
TEST(FormatFloat, GeneralFormOfAnEmptyPattern) {
  const PatternCase cases[] = {
      {"", 0, "0"},
      {"", -2.5, "-2.5"},
      {"", 0.1, "0.1"},
      {"", 0.30000000000000004, "0.3"},
      {"", 123456789012345.0, "123456789012345"},
      {"", 1e15, "1E15"},
      {"", 1e20, "1E20"},
      {"", 0.0001, "0.0001"},
      {"", 0.00001, "0.00001"},
      {"", 1.5e-7, "1.5E-7"},
      {"", -1.25e-300, "-1.25E-300"},
      {"", std::numeric_limits<double>::infinity(), "INF"},
      {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
      {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), kPointAndComma);
}

// In the pattern the point and the comma keep their meaning whatever the settings are; only the
// output changes.
TEST(FormatFloat, TakesTheSeparatorsFromTheSettings) {
  const PatternCase cases[] = {
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"0.00E+00", 12345, "1,23E+04"},
      {"", 2.5, "2,5"},
      {"", 1.5e-7, "1,5E-7"},
  };
  ExpectPatterns(std::begin(cases), std::end(cases), TFormatSettings{u',', u'.'});
  // A thousand separator of 0 stands for none: the comma in the pattern then writes nothing
  // between the groups.
  EXPECT_EQ(Formatted("#,##0.00", 1234567.891, TFormatSettings{u'.', 0}), "1234567.89");
}

// The limit counts UTF-16 units of the whole pattern, literals included. Since x is a literal, the
// longest accepted pattern comes back unchanged, which also shows that nothing is cut off.
TEST(FormatFloat, RefusesPatternsLongerThan224Units) {
  EXPECT_EQ(FormatFloat(UnicodeString(224, u'x'), 1, kPointAndComma), UnicodeString(224, u'x'));
  // A try block instead of EXPECT_THROW, because the text of the message is checked as well as the
  // type.
  try {
    FormatFloat(UnicodeString(225, u'x'), 1, kPointAndComma);
    // Reached only when the call returns. ADD_FAILURE records the failure without throwing, so the
    // handler below plays no part in it.
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Format string too long");
  }
}

// The C locale itself defines no thousands separator, so the comma has to come from
// FormatSettingsOfLocale. An unknown name gets the same point and comma instead of an error.
TEST(FormatSettings, CLocalesWriteAPointAndGroupWithCommas) {
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "no_SUCH.locale"}) {
    TFormatSettings s = FormatSettingsOfLocale(name);
    EXPECT_EQ(s.DecimalSeparator, u'.') << name;
    EXPECT_EQ(s.ThousandSeparator, u',') << name;
  }
#if defined(_WIN32)
  // A Windows program has no locale of its environment: its settings are
  // those of the user's locale, whichever that is.
  wchar_t user[LOCALE_NAME_MAX_LENGTH];
  // The call returns 0 on failure and leaves no usable name in the buffer, so the test has to stop
  // here and not go on.
  ASSERT_GT(GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH), 0);
  // On Windows wchar_t is a 16-bit UTF-16 unit, so the buffer can be read as char16_t.
  const TFormatSettings users = FormatSettingsOfLocale(StringToUtf8(reinterpret_cast<const char16_t*>(user)));
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, users.DecimalSeparator);
  EXPECT_EQ(DefaultFormatSettings().ThousandSeparator, users.ThousandSeparator);
#else
  // The tests run under LC_ALL=C.UTF-8.
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, u'.');
  EXPECT_EQ(DefaultFormatSettings().ThousandSeparator, u',');
#endif
}

TEST(FormatSettings, OtherLocalesGiveTheirOwnSeparators) {
#if defined(_WIN32)
  // Windows has the data of every locale, by its own name as well.
  const char* const names[] = {"de_DE.UTF-8", "de-DE"};
#else
  // Only a probe. An unknown locale name quietly gives a point and a comma, so without this check
  // a machine lacking the locale would fail the test for the wrong reason.
  locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (german == static_cast<locale_t>(0)) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  // The handle is released at once, as the function under test takes the name and not the handle.
  freelocale(german);
  const char* const names[] = {"de_DE.UTF-8"};
#endif
  for (const char* name : names) {
    TFormatSettings s = FormatSettingsOfLocale(name);
    EXPECT_EQ(s.DecimalSeparator, u',') << name;
    EXPECT_EQ(s.ThousandSeparator, u'.') << name;
  }
}

// A number written with '.' and ',' as the process's settings write it.
// The Linux tests run in the C locale, which writes it as it is; a Windows
// program writes by its user's locale.
std::string WithDefaultSeparators(const std::string& number) {
  const TFormatSettings& s = DefaultFormatSettings();
  std::u16string out;
  // Both separators are replaced in a single pass. With the two swapped, "1,234.5" becomes
  // "1.234,5"; one replacement after the other would turn the first result back again. A thousand
  // separator of 0 drops the comma.
  for (const char16_t c : Utf8ToString(number)) {
    if (c == u'.') out += s.DecimalSeparator;
    else if (c != u',') out += c;
    else if (s.ThousandSeparator != u'\0') out += s.ThousandSeparator;
  }
  return StringToUtf8(out);
}

// The SQL function adds its own argument checks in front of the routine. A NULL in either place
// gives NULL, even beside an argument of the wrong type, while text or a blob in place of the
// number is an error.
TEST_F(SqlFunctionsTest, FormatFloatThroughSql) {
  // One unit over the limit of 224.
  const std::string longPattern(225, '0');
  // SQL's FormatFloat writes by the process's settings.
  const struct {
    const char* sql;
    const char* number;
  } numbers[] = {
      {"select FormatFloat('0.00', 3.14159)", "3.14"},
      {"select FormatFloat('#,##0.00', 1234567.891)", "1,234,567.89"},
      {"select FormatFloat('0.00', 7)", "7.00"},
      {"select FormatFloat('', 2.5)", "2.5"},
  };
  // The expected numbers are written with point and comma and converted here, so these rows hold
  // under any user locale.
  for (const auto& n : numbers) EXPECT_EQ(Eval(n.sql), "text:" + WithDefaultSeparators(n.number)) << n.sql;
  // None of these answers contains a separator, so they can be compared as they stand. In the
  // first row the number 0 serves as the pattern "0", and 2.5 rounds to 3.
  const SqlCase cases[] = {
      {"select FormatFloat(0, 2.5)", "text:3"},
      {"select FormatFloat('#', 0)", "text:"},
      {"select FormatFloat('0.00', 'x')", "error:Wrong argument for FormatFloat function"},
      {"select FormatFloat('0.00', x'01')", "error:Wrong argument for FormatFloat function"},
      {"select FormatFloat(NULL, 1)", "NULL"},
      {"select FormatFloat('0', NULL)", "NULL"},
      {"select FormatFloat(NULL, 'x')", "NULL"},
  };
  EXPECT_SQL_CASES(cases);
  // An exception thrown by the routine arrives as the error of the SQL statement with its message
  // intact.
  EXPECT_EQ(Eval("select FormatFloat('" + longPattern + "', 1)"), "error:Format string too long");
}

}  // namespace
