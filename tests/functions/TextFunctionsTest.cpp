// Pos, LastDelimiter, the case functions and NameCase through SQL.
#include "SqlFixture.h"

namespace {

// Positions start at 1 and count from the start of the text, not from the offset: 'b' in 'abcb'
// from 3 is found at 4. An offset below 1 or past the end gives 0, as does an empty search text.
// Only the low 32 bits of the offset count, so 4294967299, which is 2^32 + 3, acts as 3. A NULL
// offset gives 0, while a NULL in either text gives NULL. Numbers are searched as text.
TEST_F(SqlFunctionsTest, PosFindsTheFirstOccurrenceFromAnOffset) {
  const SqlCase cases[] = {
      {"select Pos('b', 'abcb')", "int:2"},
      {"select Pos('b', 'abcb', 3)", "int:4"},
      {"select Pos('cb', 'abcb', 3)", "int:3"},
      {"select Pos('cb', 'abcb', 4)", "int:0"},
      {"select Pos('b', 'abcb', 5)", "int:0"},
      {"select Pos('b', 'abc', 0)", "int:0"},
      {"select Pos('b', 'abc', -1)", "int:0"},
      {"select Pos('b', 'abc', 2147483647)", "int:0"},
      {"select Pos('b', 'abcb', 4294967299)", "int:4"},
      {"select Pos('b', 'abc', 2.9)", "int:2"},
      {"select Pos('', 'abc')", "int:0"},
      {"select Pos('a', '')", "int:0"},
      {"select Pos('B', 'abc')", "int:0"},
      {"select Pos('abcd', 'abc')", "int:0"},
      {"select Pos(2, 12.25)", "int:2"},
      // Positions count UTF-16 code units: the emoji takes two.
      {"select Pos('x', '\xF0\x9F\x98\x80x')", "int:3"},
      {"select Pos('\xC4\x8D', 'ab\xC4\x8D')", "int:3"},
      {"select Pos('x', NULL)", "NULL"},
      {"select Pos(NULL, 'x')", "NULL"},
      {"select Pos('b', 'abc', NULL)", "int:0"},
  };
  EXPECT_SQL_CASES(cases);
}

// The first argument is a set of single characters, not a text to find: with backslash and point
// in the set, the point at 12 wins over the backslash at 7. The backslashes are doubled only for
// C++, since SQL text has no such escape.
TEST_F(SqlFunctionsTest, LastDelimiterFindsTheLastUnitOfTheSet) {
  const SqlCase cases[] = {
      {"select LastDelimiter('\\.', 'C:\\dir\\file.txt')", "int:12"},
      {"select LastDelimiter('\\', 'C:\\dir\\file.txt')", "int:7"},
      {"select LastDelimiter('/', 'abc')", "int:0"},
      {"select LastDelimiter('', 'abc')", "int:0"},
      {"select LastDelimiter('/', '')", "int:0"},
      {"select LastDelimiter('.', 1.5)", "int:2"},
      {"select LastDelimiter(NULL, 'a.b')", "NULL"},
      {"select LastDelimiter('.', NULL)", "NULL"},
  };
  EXPECT_SQL_CASES(cases);
}

// Some literals are split after an escape because a following letter such as e or b would be read
// as another hex digit. In the last row the mark must survive as EF BB BF in front of the 41 of A.
TEST_F(SqlFunctionsTest, CaseFunctionsMapEveryCodeUnitAndKeepTheLength) {
  const SqlCase cases[] = {
      {"select LowerCase('ABC def')", "text:abc def"},
      {"select UpperCase('abc DEF')", "text:ABC DEF"},
      // Lower and Upper replace the engine's ASCII-only lower() and upper().
      {"select lower('\xC3\x80\xC3\x89')", "text:\xC3\xA0\xC3\xA9"},
      {"select lower('\xC3\x84' || 'B')", "text:\xC3\xA4" "b"},
      {"select upper('\xC4\x8D\xC5\xA1\xC5\xBE')", "text:\xC4\x8C\xC5\xA0\xC5\xBD"},
      // No mapping that changes the length: the sharp s stays.
      {"select upper('stra\xC3\x9F" "e')", "text:STRA\xC3\x9F" "E"},
      {"select length(upper('stra\xC3\x9F" "e'))", "int:6"},
      // Language-neutral: the capital I lowers to a dotted i everywhere.
      {"select LowerCase('I')", "text:i"},
      {"select UpperCase('')", "text:"},
      {"select UpperCase(12.5)", "text:12.5"},
      {"select LowerCase(NULL)", "NULL"},
      {"select Upper(NULL)", "NULL"},
      // A leading U+FEFF is a character like any other, not a byte-order mark.
      {"select hex(UpperCase(char(65279) || 'a'))", "text:EFBBBF41"},
  };
  EXPECT_SQL_CASES(cases);
}

// Every letter that does not start a word is lowered, so 'mc-doNALD' becomes "Mc-donald". A
// hyphen, an apostrophe, a point or a tab does not start a new word. Letters outside ASCII are
// mapped too.
TEST_F(SqlFunctionsTest, NameCaseStartsAWordOnlyAfterASpace) {
  const SqlCase cases[] = {
      {"select NameCase('jOHN mc-doNALD')", "text:John Mc-donald"},
      {"select NameCase('o''NEIL')", "text:O'neil"},
      {"select NameCase('  ab')", "text:  Ab"},
      {"select NameCase('a' || char(9) || 'b')", "text:A\tb"},
      {"select NameCase('dr.jEKYLL')", "text:Dr.jekyll"},
      {"select NameCase('\xC4\x8D" "EBELA \xC5\xA1" "ola')", "text:\xC4\x8C" "ebela \xC5\xA0" "ola"},
      {"select NameCase('')", "text:"},
      {"select NameCase(NULL)", "NULL"},
  };
  EXPECT_SQL_CASES(cases);
}

}  // namespace
