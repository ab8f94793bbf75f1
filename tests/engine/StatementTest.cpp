/*
 * Drives TSQLite3Stmt through its cycle of prepare, bind, step, read columns and reset, and checks
 * the values, states and error texts at each stage. Most tests run on a fresh in-memory database
 * from the fixture; the last two use a file that one connection locks while another steps an
 * insert. Date binding depends on the global DateTimeStorage, which the fixture sets back after
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "DatabaseSupport.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"

using testsupport::FirstValue;
using testsupport::OpenMemoryDatabase;

namespace {

class Statement : public testing::Test {
 protected:
  // Built anew for each test; statements local to a test body are destroyed before it, so none
  // outlives its connection.
  std::unique_ptr<TSQLite3Database> db = OpenMemoryDatabase();
  // Runs even when a fatal assertion leaves the test early, so a changed storage setting cannot
  // leak into the next test.
  void TearDown() override { DateTimeStorage = dtsJulianDay; }
};

// The second text covers characters of two, three and four UTF-8 bytes, the last being a surrogate
// pair in UTF-16. Both go through one prepared insert, reset after each step so that it can be
// bound again.
TEST_F(Statement, TextBindsAsTextAndReadsBackUnchanged) {
  db->Execute(u"create table T(v)");
  TSQLite3Stmt ins(db.get());
  ins.Prepare(u"insert into T values (?)");
  for (const std::u16string& s : {std::u16string(), std::u16string(u"\u017Dabe \u20AC \U0001F600")}) {
    ins.Bind_Str(1, s);
    ins.StepAndReset();
  }
  TSQLite3Stmt sel(db.get());
  sel.Prepare(u"select v, typeof(v) from T order by rowid");
  ASSERT_EQ(sel.Step(), SQLiteResult::Row);
  EXPECT_EQ(sel.Column_Str(1), u"text");  // an empty text is not NULL
  EXPECT_EQ(sel.Column_Str(0), u"");
  ASSERT_EQ(sel.Step(), SQLiteResult::Row);
  EXPECT_EQ(sel.Column_Str(0), u"\u017Dabe \u20AC \U0001F600");
  EXPECT_EQ(sel.Step(), SQLiteResult::Done);
}

// A text whose first character is U+FEFF or U+FFFE is stored with that
// character and the rest unchanged: the engine, given such UTF-16, would
// drop it as a byte-order mark or read the rest byte-swapped.
TEST_F(Statement, TextLeadingWithAByteOrderMarkCharacterIsStoredUnchanged) {
  // Static, because the disposer below must convert to a plain function pointer and so cannot
  // capture a local.
  static int disposed = 0;
  struct Case {
    std::u16string text;
    const char16_t* storedHex;
  };
  // The hex is that of the UTF-8 form: U+FEFF becomes EF BB BF and U+FFFE becomes EF BF BE. The
  // third case has the mark at the end, where it is an ordinary character.
  const Case cases[] = {
      {u"\uFEFFabc", u"EFBBBF616263"},
      {u"\uFFFEab", u"EFBFBE6162"},
      {u"a\uFEFF", u"61EFBBBF"},
  };
  for (const Case& c : cases) {
    TSQLite3Stmt sel(db.get());
    sel.Prepare(u"select hex(?), hex(?), hex(?)");
    sel.Bind_Str(1, c.text);
    // A length of -1 means up to the terminator, and the transient marker makes the engine take
    // its own copy, so c.text stays with the test.
    sel.Bind_Text(2, c.text.c_str(), -1, SQLITE_TRANSIENT_PTR);
    // A text the statement owns is disposed of once, whichever way it goes.
    auto* owned = new char16_t[c.text.size() + 1];
    std::copy(c.text.c_str(), c.text.c_str() + c.text.size() + 1, owned);
    disposed = 0;
    // The length is in bytes and leaves out the terminator: four UTF-16 units give 8.
    sel.Bind_Text(3, owned, static_cast<int>(c.text.size() * 2), [](void* p) {
      delete[] static_cast<char16_t*>(p);
      ++disposed;
    });
    ASSERT_EQ(sel.Step(), SQLiteResult::Row);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sel.Column_Str(i), c.storedHex) << "parameter " << i + 1;
    // Releases the bound values. Whether the buffer was disposed of while binding or only now, the
    // count must be exactly one by this point.
    sel.Unprepare();
    EXPECT_EQ(disposed, 1);
  }
}

TEST_F(Statement, PreparedStateFollowsSqlAndDatabase) {
  TSQLite3Stmt s(db.get());
  s.SetSql(u"select 1; select 2");
  s.Prepare();
  // Kept for comparison: an unchanged handle shows that asking for the prepared state again did
  // not compile the SQL a second time.
  sqlite3_stmt* first = s.Handle();
  s.SetPrepared(true);  // prepares once
  EXPECT_EQ(s.Handle(), first);
  EXPECT_EQ(s.Step(), SQLiteResult::Row);
  EXPECT_EQ(s.Column_Int(0), 1);  // only the first statement
  s.SetSql(s.Sql());              // the same text still unprepares
  EXPECT_FALSE(s.Prepared());
  // Text without a statement is no error; it leaves the object unprepared, and the queries below
  // give 0 or -1 instead of raising. Reading a column value, however, does raise.
  s.Prepare(u"  -- only a comment");
  EXPECT_FALSE(s.Prepared());
  EXPECT_EQ(s.Column_Count(), 0);
  EXPECT_EQ(s.Bind_ParamCount(), 0);
  EXPECT_EQ(s.Column_IndexByName(u"x"), -1);
  try {
    s.Column_Int(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot perform this operation on an open statement");
  }
}

TEST_F(Statement, PrepareOpensAClosedConnection) {
  db->Close();
  TSQLite3Stmt s(db.get());
  // The SQL needs no table, because the contents of an in-memory database go with the connection
  // that was closed.
  s.Prepare(u"select 1");
  EXPECT_TRUE(db->Connected());
}

TEST_F(Statement, SyntaxErrorCarriesTheMarker) {
  TSQLite3Stmt s(db.get());
  try {
    s.Prepare(u"select * fromm t");
    FAIL();
  } catch (const Exception& e) {
    // Position 9 is the zero-based byte offset of "fromm". The failed call leaves no prepared
    // statement, but its result code stays readable.
    EXPECT_EQ(e.Message(), u"SQLite3 error 1\r\n\r\nnear \"fromm\": syntax error at position 9, executing "
                           u"command prepare_v2!\r\n\r\nselect * <error> fromm t");
  }
  EXPECT_FALSE(s.Prepared());
  EXPECT_EQ(s.LastResult(), SQLiteResult::Error);
}

TEST_F(Statement, BindErrorsUseTheBindLabels) {
  TSQLite3Stmt s(db.get());
  s.Prepare(u"select ?");
  try {
    // The SQL has one parameter and numbering starts at 1, so 2 is out of range. The message ends
    // after the command, without the SQL text.
    s.Bind_Int(2, 1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"SQLite3 error 25\r\n\r\ncolumn index out of range, executing command bind_int!");
  }
}

// Parameters count from 1 and columns from 0. Parameter names keep their colon, and column lookup
// ignores case. The origin name sees through the alias to the table's column, while the expression
// 1 + 1 has no origin and gives an empty text.
TEST_F(Statement, ParameterNamesAndColumns) {
  db->Execute(u"create table T(id integer primary key, name varchar(20))");
  TSQLite3Stmt s(db.get());
  s.Prepare(u"select id, name as Label, 1 + 1 from T where id = :id");
  EXPECT_EQ(s.Bind_ParamCount(), 1);
  EXPECT_EQ(s.Bind_ParamIndex(u":id"), 1);
  EXPECT_EQ(s.Bind_ParamName(1), u":id");
  EXPECT_EQ(s.Column_IndexByName(u"LABEL"), 1);
  EXPECT_EQ(s.Column_DeclType(1), u"varchar(20)");
  EXPECT_EQ(s.Column_TableName(0), u"T");
  EXPECT_EQ(s.Column_OriginName(1), u"name");
  EXPECT_EQ(s.Column_DatabaseName(0), u"main");
  EXPECT_EQ(s.Column_OriginName(2), u"");
}

// Each value is read back as its storage type and text. The largest unsigned 32-bit value comes
// back as -1, so it is bound as a signed 32-bit integer, while 5000000000 keeps its 64 bits.
// Currency holds ten-thousandths, so 12345 is 1.2345. An array binds as NULL.
TEST_F(Statement, VariantsBindByKind) {
  const testsupport::ScopedAnsiCodePage codePage("windows-1250");  // 0xE8 is 'č'
  struct Case {
    Variant value;
    const char16_t* stored;
  } cases[] = {
      {Variant(), u"null:"},
      {Variant::Null(), u"null:"},
      {Variant(uint32_t{4294967295u}), u"integer:-1"},
      {Variant(int64_t{5000000000}), u"integer:5000000000"},
      {Variant::FromCurrency(12345), u"real:1.2345"},
      {Variant(true), u"integer:1"},
      {Variant(u"x\u00E9"), u"text:x\u00E9"},
      {Variant::FromAnsiString("\xE8"), u"text:\u010D"},
      {Variant::ArrayOf({Variant(int32_t{1})}), u"null:"},
  };
  TSQLite3Stmt s(db.get());
  // Both uses of ?1 share one binding; coalesce keeps the joined text from becoming NULL when the
  // value is.
  s.Prepare(u"select typeof(?1) || ':' || coalesce(?1, '')");
  for (const auto& c : cases) {
    s.Bind_Variant(1, c.value);
    ASSERT_EQ(s.Step(), SQLiteResult::Row);
    EXPECT_EQ(s.Column_Str(0), c.stored);
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    s.Reset();
  }
}

// The names are deliberately crossed: the first entry is called b but lands in :a, the first
// marker, so column 0 reads 2.
TEST_F(Statement, BindParamsGoesByPosition) {
  TParams params;
  params.AddParam(u"b").SetAsInteger(2);
  params.AddParam(u"a").SetAsString(u"one");
  params.AddParam(u"blob").SetAsBlob({});
  params.AddParam(u"n", ftString).Clear();
  TSQLite3Stmt s(db.get());
  s.Prepare(u"select :a, :b, typeof(:blob), typeof(:n)");
  s.BindParams(params);
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  EXPECT_EQ(s.Column_Str(0), u"2");
  EXPECT_EQ(s.Column_Str(1), u"one");
  EXPECT_EQ(s.Column_Str(2), u"null");  // an empty byte array binds NULL
  EXPECT_EQ(s.Column_Str(3), u"null");
  params.AddParam(u"extra").SetAsInteger(5);
  // Without the reset, binding to the stepped statement could fail by itself and hide what the
  // next line checks: five entries against four markers.
  s.Reset();
  EXPECT_THROW(s.BindParams(params), Exception);  // more entries than markers
}

TEST_F(Statement, DatesFollowTheStorageSetting) {
  const TDateTime noon2000 = EncodeDateTime(2000, 1, 1, 12, 0, 0, 0);
  const TDateTime moment = EncodeDateTime(2024, 3, 5, 7, 8, 9, 10);
  TSQLite3Stmt s(db.get());
  s.Prepare(u"select ?, typeof(?1)");

  DateTimeStorage = dtsJulianDay;
  s.Bind_DateTime(1, noon2000);
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  // Noon on 1 January 2000 is Julian day 2451545 exactly, since Julian days begin at noon.
  EXPECT_EQ(s.Column_Double(0), 2451545.0);
  EXPECT_DOUBLE_EQ(s.Column_DateTime(0), noon2000);
  s.Reset();

  DateTimeStorage = dtsUnixTime;
  s.Bind_Date(1, EncodeDate(1970, 1, 2));
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  // One day after the Unix epoch: 24 * 60 * 60 = 86400 seconds.
  EXPECT_EQ(s.Column_Int(0), 86400);
  EXPECT_DOUBLE_EQ(s.Column_Date(0), EncodeDate(1970, 1, 2));
  s.Reset();

  DateTimeStorage = dtsText;
  s.Bind_Time(1, EncodeTime(7, 8, 9, 10));
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  EXPECT_EQ(s.Column_Str(0), u"07:08:09.010");
  // Times are fractions of a day, where one millisecond is about 1.16e-8, so this tolerance still
  // catches an error of a single millisecond.
  EXPECT_NEAR(s.Column_Time(0), EncodeTime(7, 8, 9, 10), 1e-10);
  s.Reset();
  s.Bind_DateTime(1, moment);
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  EXPECT_EQ(s.Column_Str(0), u"2024-03-05 07:08:09.010");
  EXPECT_NEAR(s.Column_DateTime(0), moment, 1e-9);
  TSQLTimeStamp ts = s.Column_SQLTimeStamp(0);
  EXPECT_EQ(ts.Fractions, 10u);
  s.Reset();

  DateTimeStorage = dtsJulianDay;
  s.Bind_Double(1, 1.0);
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  // Julian day 1 lies thousands of years before year 1; reading it as a date raises instead of
  // returning a value.
  EXPECT_THROW(s.Column_DateTime(0), EConvertError);
}

// Two connections to one file: the second waits out a short lock and gives
// up on a long one.
class BusyFile : public testing::Test {
 protected:
  // Declared first and so destroyed last, after both connections to the file inside it are gone.
  testsupport::TempDir dir;
  TSQLite3Database holder, waiter;
  void SetUp() override {
    for (TSQLite3Database* d : {&holder, &waiter}) {
      d->SetDatabaseName(dir.File("busy.db3"));
      d->Open();
    }
    holder.Execute(u"create table T(a)");
    // Prepared before the lock is taken, because compiling the insert reads the schema, which the
    // exclusive transaction would block.
    stmt.Prepare(u"insert into T values (1)");
    holder.Execute(u"begin exclusive transaction");
  }
  // Declared after waiter, so it is built on a live connection and destroyed before it.
  TSQLite3Stmt stmt{&waiter};
};

TEST_F(BusyFile, GivesUpAfterEightAttempts) {
  TSQLite3Stmt& s = stmt;
  auto start = std::chrono::steady_clock::now();
  try {
    s.Step();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(u"SQLite3 error 5\r\n\r\ndatabase is locked", 0), 0u);
  }
  // Only a lower bound is checked, since a loaded machine may take longer. It shows that the step
  // waited between attempts and did not fail at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(75));
  EXPECT_EQ(s.LastResult(), SQLiteResult::Busy);
  EXPECT_TRUE(s.Prepared());
}

TEST_F(BusyFile, WaitsOutALockReleasedInTime) {
  // The lock goes after 25 ms, well within the 75 ms or more that the retries last. This thread
  // alone uses holder while the main thread steps on waiter.
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    holder.Commit();
  });
  // A non-fatal check, so a wrong result still reaches the join; destroying a thread that is still
  // joinable would end the process.
  EXPECT_EQ(stmt.Step(), SQLiteResult::Done);
  release.join();
}

}  // namespace
