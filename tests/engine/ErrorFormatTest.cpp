/*
 * Checks the wording of SQLite error messages and which result codes raise them. A table of cases
 * goes through FormatSQLiteError with the message "msg" and the command "step" held fixed, so the
 * expected texts vary by code, offset and SQL alone. The last test calls CheckSQLiteResult with
 * chosen codes, on a null connection for codes that must pass and on an open one for codes that
 * must raise.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "DatabaseSupport.h"
#include "qx_SQLite3Utils.h"

namespace {

struct FormatCase {
  const char* name;
  int code;
  // A byte offset into sql as given, before trimming; zero or a negative value yields neither
  // position nor marker.
  int offset;
  std::string sql;
  std::u16string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ErrorFormat, BuildsTheMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(FormatSQLiteError(c.code, u"msg", c.offset, u"step", c.sql), c.expected);
}

// The expected texts fit a marker with a leading space, put in one byte before the offset: in
// "select * fromm t" the token starts at byte 9 and the marker goes in at 8. Leading blanks and
// line breaks are trimmed and the offset moves with them, 12 - 3 = 9; where it drops to 0, as in 3
// - 3, the marker goes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorFormat,
    testing::Values(
        FormatCase{"NoSql", SQLiteResult::Error, 5, "", u"SQLite3 error 1\r\n\r\nmsg, executing command step!"},
        FormatCase{"MarkerBeforeTheFailingToken", SQLiteResult::Error, 9, "select * fromm t",
                   u"SQLite3 error 1\r\n\r\nmsg at position 9, executing command step!\r\n\r\nselect * <error> fromm t"},
        FormatCase{"OffsetZeroHasNoMarker", SQLiteResult::Error, 0, "fromm t",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\nfromm t"},
        FormatCase{"OffsetMinusOneHasNoMarker", SQLiteResult::Constraint, -1, "insert into t values(1)",
                   u"SQLite3 error 19\r\n\r\nmsg, executing command step!\r\n\r\ninsert into t values(1)"},
        FormatCase{"LeadingBreaksMoveThePosition", SQLiteResult::Error, 12, "\r\n select * fromm t \r\n",
                   u"SQLite3 error 1\r\n\r\nmsg at position 9, executing command step!\r\n\r\nselect * <error> fromm t"},
        FormatCase{"LeadingBreaksCanDropThePosition", SQLiteResult::Error, 3, "\r\n xyz",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\nxyz"},
        FormatCase{"TabsStay", SQLiteResult::Error, 0, "\tselect 1\t",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!\r\n\r\n\tselect 1\t"},
        FormatCase{"OffsetBeyondTheEndAppends", SQLiteResult::Error, 40, "select",
                   u"SQLite3 error 1\r\n\r\nmsg at position 40, executing command step!\r\n\r\nselect <error>"},
        FormatCase{"BlanksOnlyIsTheShortForm", SQLiteResult::Error, 2, " \r\n \n",
                   u"SQLite3 error 1\r\n\r\nmsg, executing command step!"},
        FormatCase{"ExtendedCodeInFull", SQLITE_CONSTRAINT_UNIQUE, -1, "x",
                   u"SQLite3 error 2067\r\n\r\nmsg, executing command step!\r\n\r\nx"},
        // The position counts UTF-8 bytes: 'é' takes two.
        FormatCase{"PositionInBytes", SQLiteResult::Error, 12, "select '\xC3\xA9' fromm",
                   u"SQLite3 error 1\r\n\r\nmsg at position 12, executing command step!\r\n\r\nselect '\u00E9' <error> fromm"},
        // A token right after a non-ASCII character ("select ab\u00E9)"): the
        // marker goes before that whole character, not between its bytes.
        FormatCase{"MarkerNeverSplitsACharacter", SQLiteResult::Error, 11, "select ab\xC3\xA9)",
                   u"SQLite3 error 1\r\n\r\nmsg at position 11, executing command step!\r\n\r\nselect ab <error>\u00E9)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CheckSQLiteResult, RaisesOnlyForFailures) {
  // Ok, Row, Done, and extended codes whose low byte is Ok.
  for (int code :
       {SQLiteResult::Ok, SQLiteResult::Row, SQLiteResult::Done, SQLITE_OK_LOAD_PERMANENTLY, SQLITE_OK_SYMLINK})
    EXPECT_NO_THROW(CheckSQLiteResult(nullptr, code, u"x")) << code;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  for (int code : {SQLiteResult::Error, SQLiteResult::Busy, SQLiteResult::Constraint, SQLiteResult::NotADb,
                   SQLITE_CONSTRAINT_UNIQUE}) {
    try {
      CheckSQLiteResult(db, code, u"bind_int");
      // A non-fatal failure, so the remaining codes are still tried.
      ADD_FAILURE() << code;
    } catch (const Exception& e) {
      // With a start index of 0, rfind can match only at the beginning, so this is a prefix test.
      EXPECT_EQ(e.Message().rfind(u"SQLite3 error " + IntToStr(code) + u"\r\n\r\n", 0), 0u);
      EXPECT_TRUE(e.Message().ends_with(u", executing command bind_int!"));
    }
  }
  sqlite3_close(db);
}

}  // namespace
