#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "text/CaseMap.h"
#include "text/CodePage.h"
#include "text/LocaleCompare.h"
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

TEST(CodePage, DefaultIsWindows1250) {
  EXPECT_EQ(AnsiCodePage(), "windows-1250");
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

TEST(CaseMap, MapsPerCodeUnitWithoutChangingLength) {
  EXPECT_EQ(WideLowerCase(u"\u00C4B"), u"\u00E4b");
  EXPECT_EQ(WideUpperCase(u"stra\u00DFe"), u"STRA\u00DFE");  // ß has no one-unit upper case
  EXPECT_EQ(WideUpperCase(u"\U0001F600x"), u"\U0001F600X");
}

TEST(LocaleCompare, OrdersAndIgnoresCaseOnRequest) {
  const std::u16string a = u"apple", A = u"APPLE", b = u"banana";
  EXPECT_LT(CompareStringLocale(a.data(), a.size(), b.data(), b.size(), false), 0);
  EXPECT_NE(CompareStringLocale(a.data(), a.size(), A.data(), A.size(), false), 0);
  EXPECT_EQ(CompareStringLocale(a.data(), a.size(), A.data(), A.size(), true), 0);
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
