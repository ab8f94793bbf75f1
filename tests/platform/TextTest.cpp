#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"
#include "text/CaseMap.h"
#include "text/CodePage.h"
#include "text/LocaleCompare.h"
#include "text/NumberFormat.h"
#include "text/UnicodeText.h"

namespace {

struct Utf8Case {
  const char* utf8;
  std::u16string utf16;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << '"' << c.utf8 << '"'; }
};

class Utf8RoundTrip : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8RoundTrip, DecodesAndEncodes) {
  const auto& c = GetParam();
  EXPECT_EQ(Utf8ToString(c.utf8), c.utf16);
  EXPECT_EQ(StringToUtf8(c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8RoundTrip,
                         testing::Values(Utf8Case{"", u""}, Utf8Case{"abc", u"abc"},
                                         Utf8Case{"\xC5\xBD\xC4\x8D", u"\u017D\u010D"},   // Žč
                                         Utf8Case{"\xE2\x82\xAC", u"\u20AC"},            // €
                                         Utf8Case{"\xF0\x9F\x98\x80", u"\U0001F600"}));  // surrogate pair

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToString("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8ToString("\xC5"), u"\uFFFD");              // truncated sequence
  EXPECT_EQ(Utf8ToString("\xC0\x80"), u"\uFFFD\uFFFD");    // overlong form
  EXPECT_EQ(StringToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(Utf8ToString(static_cast<const char*>(nullptr)), u"");
}

// The library starts with the code page of a program of the system: the
// ANSI code page on Windows, that of the suite's home systems on Linux.
TEST(CodePage, DefaultIsTheSystemsAnsiCodePageOnWindowsAndWindows1250OnLinux) {
#if defined(_WIN32)
  EXPECT_EQ(AnsiCodePage(), "windows-" + std::to_string(GetACP()));
  SetAnsiCodePage("windows-1250");
#else
  EXPECT_EQ(AnsiCodePage(), "windows-1250");
#endif
  EXPECT_EQ(AnsiEncode(u"\u017D\u0161\u010D"), "\x8E\x9A\xE8");  // Žšč
  EXPECT_EQ(AnsiDecode("\x8E\x9A\xE8"), u"\u017D\u0161\u010D");
  // A character the code page cannot hold becomes its default character.
  EXPECT_EQ(AnsiEncode(u"a\u20ACb\u4E2D"), "a\x80" "b?");
}

TEST(CodePage, EveryByteDecodesAndEncodesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(AnsiEncode(AnsiDecode(all)), all);
}

TEST(CodePage, CanBeChangedAndRefusesUnknownOrMultiByte) {
  SetAnsiCodePage("windows-1252");
  EXPECT_EQ(AnsiDecode("\xE9"), u"\u00E9");
  EXPECT_THROW(SetAnsiCodePage("no-such-code-page"), Exception);
  EXPECT_THROW(SetAnsiCodePage("UTF-8"), Exception);
  EXPECT_EQ(AnsiCodePage(), "windows-1252");
  SetAnsiCodePage("windows-1250");
}

// Code pages are named as ICU names them, in any case, on every system.
TEST(CodePage, TakesTheNamesOfEachFamily) {
  struct Case {
    const char* name;
    const char* bytes;
    std::u16string text;
  } cases[] = {
      {"cp1250", "\xE8\x9A", u"\u010D\u0161"},           // čš
      {"iso-8859-2", "\xE8\xB9", u"\u010D\u0161"},       // čš where Latin-2 has them
      {"WINDOWS-1252", "\xE9\x80", u"\u00E9\u20AC"},     // é€
      {"ibm-037", "\x81\xC1", u"aA"},                    // EBCDIC
  };
  for (const Case& c : cases) {
    SetAnsiCodePage(c.name);
    EXPECT_EQ(AnsiDecode(c.bytes), c.text) << c.name;
    EXPECT_EQ(AnsiEncode(c.text), c.bytes) << c.name;
  }
  SetAnsiCodePage("windows-1250");
}

#if defined(_WIN32)
// The table-driven conversion gives the bytes and characters that the
// system's own conversions give for the code page.
TEST(CodePage, ConvertsAsTheSystemDoesUnderWindows1250) {
  SetAnsiCodePage("windows-1250");
  EXPECT_EQ(AnsiDecode("\xE8\x9A\x9E"), u"\u010D\u0161\u017E");  // čšž
  EXPECT_EQ(AnsiEncode(u"\u010D\u0161\u017E"), "\xE8\x9A\x9E");
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t expected = 0;
    ASSERT_EQ(MultiByteToWideChar(1250, 0, &byte, 1, &expected, 1), 1) << b;
    const UnicodeString decoded = AnsiDecode(std::string(1, byte));
    EXPECT_EQ(decoded, std::u16string(1, static_cast<char16_t>(expected))) << "byte " << b;
    char back = 0;
    ASSERT_EQ(WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, &expected, 1, &back, 1, nullptr, nullptr), 1);
    EXPECT_EQ(AnsiEncode(decoded), std::string(1, back)) << "byte " << b;
  }
  // Without a byte of its own a character becomes '?', where the system's
  // best fit would turn ā into a.
  char fitted = 0;
  const wchar_t aMacron = 0x0101;
  ASSERT_EQ(WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, &aMacron, 1, &fitted, 1, nullptr, nullptr), 1);
  EXPECT_EQ(AnsiEncode(u"\u0101"), std::string(1, fitted));
  EXPECT_EQ(AnsiEncode(u"\u0101"), "?");
}
#endif

// Bytes count as ASCII only when the selected code page reads each as
// itself; an EBCDIC code page reads "a" as another character.
TEST(CodePage, AsciiBytesAreTheirOwnTextOnlyWhereTheCodePageSaysSo) {
  EXPECT_TRUE(AnsiIsAscii("plain text 0-9 {}"));
  EXPECT_TRUE(AnsiIsAscii(""));
  EXPECT_FALSE(AnsiIsAscii("a\x8E"));
  SetAnsiCodePage("ibm-037");
  EXPECT_FALSE(AnsiIsAscii("a"));
  SetAnsiCodePage("windows-1250");
}

// The one-pass round trip gives what encoding and decoding back give, in a
// code page that reads ASCII as itself and in one that does not.
TEST(CodePage, TheRoundTripEqualsEncodingAndDecodingBack) {
  const std::u16string texts[] = {u"", u"plain", u"\u017Daba", u"a\u4E2Db\u20AC", std::u16string(u"a\0b", 3),
                                  u"?\u00E9\u0101"};
  for (const char* page : {"windows-1250", "windows-1252", "ibm-037"}) {
    SetAnsiCodePage(page);
    for (const std::u16string& text : texts)
      EXPECT_EQ(AnsiRoundTrip(text), AnsiDecode(AnsiEncode(text))) << page << " " << StringToUtf8(text);
  }
  SetAnsiCodePage("windows-1250");
}

TEST(CaseMap, MapsPerCodeUnitWithoutChangingLength) {
  EXPECT_EQ(WideLowerCase(u"\u00C4B"), u"\u00E4b");
  EXPECT_EQ(WideUpperCase(u"\u010D\u0161\u017E"), u"\u010C\u0160\u017D");  // čšž
  EXPECT_EQ(WideLowerCase(u"\u010C\u0160\u017D"), u"\u010D\u0161\u017E");
  EXPECT_EQ(WideUpperCase(u"stra\u00DFe"), u"STRA\u00DFE");  // ß has no one-unit upper case
  EXPECT_EQ(WideUpperCase(u"\U0001F600x"), u"\U0001F600X");
}

TEST(LocaleCompare, OrdersAndIgnoresCaseOnRequest) {
  const std::u16string a = u"apple", A = u"APPLE", b = u"banana";
  EXPECT_LT(CompareStringLocale(a.data(), a.size(), b.data(), b.size(), false), 0);
  EXPECT_NE(CompareStringLocale(a.data(), a.size(), A.data(), A.size(), false), 0);
  EXPECT_EQ(CompareStringLocale(a.data(), a.size(), A.data(), A.size(), true), 0);
}

int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase = false) {
  return CompareStringLocale(a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

// What every locale's collation agrees on: a letter with a caron comes
// after its plain letter and before the next, and case alone counts only
// when asked.
TEST(LocaleCompare, PutsCaronLettersBeforeTheNextLetterAndCaseApartOnlyWhenAsked) {
  EXPECT_EQ(Compare(u"\u010D", u"d"), -1);  // č
  EXPECT_EQ(Compare(u"d", u"\u010D"), 1);
  EXPECT_EQ(Compare(u"c", u"\u010D"), -1);
  EXPECT_EQ(Compare(u"\u010C", u"\u010D", true), 0);  // Č, č
  EXPECT_NE(Compare(u"\u010C", u"\u010D"), 0);
  EXPECT_EQ(Compare(u"\u010D", u"\u010D"), 0);
  EXPECT_NE(Compare(u"\u010D", u"c", true), 0) << "accents still count";
}

// Whether the user's locale is Slovenian: the environment's on Linux, the
// user's setting on Windows (under Wine, LC_ALL=sl_SI.UTF-8 makes it so).
bool UserLocaleIsSlovenian() {
#if defined(_WIN32)
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  return GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 && std::wstring(name).rfind(L"sl", 0) == 0;
#else
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return std::string(v).rfind("sl", 0) == 0;
  }
  return false;
#endif
}

// In Slovenian č is a letter of its own, after c: "ča" follows "cz".
TEST(LocaleCompare, FollowsTheSlovenianAlphabetUnderASlovenianLocale) {
  if (!UserLocaleIsSlovenian()) {
    // The suite's Slovenian run sets the variable: there a skip would hide
    // a locale that did not take.
    if (std::getenv("QX_REQUIRE_SLOVENIAN_LOCALE") != nullptr) FAIL() << "the Slovenian locale did not take";
    GTEST_SKIP() << "the user's locale is not Slovenian";
  }
  EXPECT_EQ(Compare(u"\u010Da", u"cz"), 1);
  EXPECT_EQ(Compare(u"\u010Da", u"da"), -1);
  EXPECT_EQ(Compare(u"\u010Ca", u"cz", true), 1);
}

#if defined(_WIN32)
// Windows names a locale "sl-SI"; the names a POSIX environment uses stand
// for it, and the C locale has the invariant separators.
TEST(FormatSettings, LocaleNamesOfBothFormsGiveTheLocalesSeparators) {
  struct Case {
    const char* name;
    char16_t decimal;
    char16_t thousands;
  } cases[] = {
      {"sl-SI", u',', u'.'}, {"sl_SI.UTF-8", u',', u'.'}, {"sl_SI", u',', u'.'},
      {"en-US", u'.', u','}, {"C", u'.', u','},           {"no_SUCH.locale", u'.', u','},
  };
  for (const Case& c : cases) {
    const TFormatSettings s = FormatSettingsOfLocale(c.name);
    EXPECT_EQ(s.DecimalSeparator, c.decimal) << c.name;
    EXPECT_EQ(s.ThousandSeparator, c.thousands) << c.name;
  }
}
#endif

// The reasons the shared code tells apart each have the system's own text,
// shown inside the platform's sentences: no line end, no closing full stop.
TEST(SysErrorMessage, GivesEachNamedReasonItsOwnTextWithoutAClosingStop) {
  std::vector<UnicodeString> texts;
  for (int code : {kErrNotFound, kErrExists, kErrIsFolder, kErrNotFolder, kErrBadHandle, kErrLinkNotFollowed}) {
    const UnicodeString text = SysErrorMessage(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_NE(text.back(), u'.') << code;
    EXPECT_GT(text.back(), u' ') << code;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << StringToUtf8(text);
    texts.push_back(text);
  }
#if defined(_WIN32)
  EXPECT_EQ(SysErrorMessage(999999), u"Unknown error 999999");
#endif
}

TEST(TextHelpers, TrimAndAsciiCase) {
  EXPECT_EQ(Trim(u"\t a b \r\n"), u"a b");
  EXPECT_TRUE(SameTextAscii(u"RowId", u"ROWID"));
  EXPECT_FALSE(SameTextAscii(u"\u00E4", u"\u00C4"));
  int64_t v = 0;
  EXPECT_TRUE(TryStrToInt64(u" -42 ", v));
  EXPECT_EQ(v, -42);
  EXPECT_FALSE(TryStrToInt64(u"4x", v));
}

}  // namespace
