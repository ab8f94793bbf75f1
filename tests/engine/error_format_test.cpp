/*
 * Compares whole error messages from FormatSQLiteError with literal texts, then checks that
 * CheckSQLiteResult raises for failure codes and stays quiet for the others. Result codes are
 * written as plain numbers, so the cases pin the values that appear in the messages.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "DatabaseSupport.h"
#include "qx_SQLite3Utils.h"

namespace {

struct FormatCase {
  const char* name;
  int code;
  int offset;
  // Held as UTF-8, while expected is UTF-16: "é" is two units here and one there.
  std::string sql;
  std::u16string expected;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ErrorFormat, BuildsTheMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(FormatSQLiteError(c.code, u"msg", c.offset, u"step", c.sql), c.expected);
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores. Trimming takes spaces and line breaks but not tabs, and SQL that trims to nothing
// reads like no SQL. In the last case the byte before offset 11 is 10, the second byte of "é", so
// the marker moves back to 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorFormat,
    testing::Values(
        FormatCase{"NoSql", 1, 5, "", u"SQLite3 error 1\r\n\r\nmsg, executing command step!"},
        FormatCase{"MarkerBeforeTheFailingToken", 1, 9, "select * fromm t",
                   u"SQLite3 error 1\r\n\r\nmsg at position 9, executing command step!\r\n\r\nselect * <error> fromm t"},
        FormatCase{"OffsetZeroHasNoMarker", 1, 0, "fromm t",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\nfromm t"},
        FormatCase{"OffsetMinusOneHasNoMarker", 19, -1, "insert into t values(1)",
                   u"SQLite3 error 19\r\n\r\nmsg, executing command step!\r\n\r\ninsert into t values(1)"},
        FormatCase{"LeadingBreaksMoveThePosition", 1, 12, "\r\n select * fromm t \r\n",
                   u"SQLite3 error 1\r\n\r\nmsg at position 9, executing command step!\r\n\r\nselect * <error> fromm t"},
        FormatCase{"LeadingBreaksCanDropThePosition", 1, 3, "\r\n xyz",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\nxyz"},
        FormatCase{"TabsStay", 1, 0, "\tselect 1\t",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\n\tselect 1\t"},
        FormatCase{"OffsetBeyondTheEndAppends", 1, 40, "select",
                   u"SQLite3 error 1\r\n\r\nmsg at position 40, executing command step!\r\n\r\nselect <error>"},
        FormatCase{"BlanksOnlyIsTheShortForm", 1, 2, " \r\n \n",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!"},
        FormatCase{"ExtendedCodeInFull", 2067, -1, "x",
                   u"SQLite3 error 2067\r\n\r\nmsg, executing command step!\r\n\r\nx"},
        // The position counts UTF-8 bytes: 'é' takes two.
        FormatCase{"PositionInBytes", 1, 12, "select '\xC3\xA9' fromm",
                   u"SQLite3 error 1\r\n\r\nmsg at position 12, executing command step!\r\n\r\nselect '\u00E9' <error> fromm"},
        // A token right after a non-ASCII character ("select ab\u00E9)"): the
        // marker goes before that whole character, not between its bytes.
        FormatCase{"MarkerNeverSplitsACharacter", 1, 11, "select ab\xC3\xA9)",
                   u"SQLite3 error 1\r\n\r\nmsg at position 11, executing command step!\r\n\r\nselect ab <error>\u00E9)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CheckSQLiteResult, RaisesOnlyForFailures) {
  // 256 and 512 are extended codes with a low byte of 0, so they count as success. No connection
  // is needed for codes that do not raise.
  for (int code : {0, 100, 101, 256, 512}) EXPECT_NO_THROW(CheckSQLiteResult(nullptr, code, u"x")) << code;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // 2067 is 8 * 256 + 19, an extended form of constraint error 19; the message must show it whole.
  for (int code : {1, 5, 19, 26, 2067}) {
    try {
      CheckSQLiteResult(db, code, u"bind_int");
      ADD_FAILURE() << code;
    } catch (const Exception& e) {
      // Only the start and end are compared: the codes are passed in by hand, not produced by a
      // failed call on this connection.
      EXPECT_EQ(e.Message().rfind(u"SQLite3 error " + IntToStr(code) + u"\r\n\r\n", 0), 0u);
      EXPECT_TRUE(e.Message().ends_with(u", executing command bind_int!"));
    }
  }
  sqlite3_close(db);
}

}  // namespace
