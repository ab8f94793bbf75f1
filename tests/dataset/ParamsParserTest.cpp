// The SQL parameter marker parser: markers become question marks and, when
// asked, entries named after them, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/Params.h"

namespace {

// Feeds SQL texts to TParams::ParseSQL and compares the rewritten text and the names of the
// entries it makes. Each ParseCase holds the input, the expected text and the expected names in
// order. Every case is parsed twice, with and without creating entries, and the text must be the
// same both times.
struct ParseCase {
  const char16_t* sql;
  const char16_t* parsed;
  std::vector<std::u16string> names;
};

class ParseSQLTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSQLTest, ReplacesMarkersAndCreatesEntries) {
  const ParseCase& c = GetParam();
  TParams params;
  EXPECT_EQ(params.ParseSQL(c.sql, true), c.parsed);
  std::vector<std::u16string> names;
  for (int i = 0; i < params.Count(); ++i) names.push_back(params[i].Name());
  // Comparing the whole list checks count, order and repeats at once: :x used twice must give two
  // entries, one for each question mark.
  EXPECT_EQ(names, c.names);
  // Without DoCreate the text is the same and no entry is made.
  TParams none;
  EXPECT_EQ(none.ParseSQL(c.sql, false), c.parsed);
  EXPECT_EQ(none.Count(), 0);
}

// Colons inside quotes or backticks stay, and a doubled quote does not end the literal. A doubled
// colon becomes a single one (a::b gives a:b), and a colon with no name after it is left alone.
INSTANTIATE_TEST_SUITE_P(
    Markers, ParseSQLTest,
    ::testing::Values(
        ParseCase{u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)\n"
                  u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)",
                  u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)\nvalues (?,?,?,?,?,?)",
                  {u"DESTDIR", u"DESTNAME", u"FLAGS", u"ATTRIBS", u"COMPONENTS", u"FILE"}},
        ParseCase{u"select * from t where a = :x or b = :x", u"select * from t where a = ? or b = ?", {u"x", u"x"}},
        ParseCase{u"select uncompress(FILE) \"FILE:blob\" from FILES", u"select uncompress(FILE) \"FILE:blob\" from FILES", {}},
        ParseCase{u"select 'a:b', `c:d` from t", u"select 'a:b', `c:d` from t", {}},
        ParseCase{u"select 'it''s :no' || :yes", u"select 'it''s :no' || ?", {u"yes"}},
        ParseCase{u"select a::b", u"select a:b", {}},
        ParseCase{u"select :\"my name\", :'q'", u"select ?, ?", {u"my name", u"q"}},
        ParseCase{u"values(:a;:b\r\n:c :d", u"values(?;?\r\n? ?", {u"a", u"b", u"c", u"d"}},
        ParseCase{u"select :p)", u"select ?)", {u"p"}},
        ParseCase{u"select 1 : 2, x:", u"select 1 : 2, x:", {}},
        ParseCase{u"select 'unterminated :x", u"select 'unterminated :x", {}}));

}  // namespace
