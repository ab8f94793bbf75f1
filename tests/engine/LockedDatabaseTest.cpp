// Another process holds a lock on the database file: a statement waits out
// a lock released within its retries, and otherwise fails with a clear
// "database is locked" error that leaves it ready to run again.
#include <gtest/gtest.h>

#include "DatabaseSupport.h"
#include "LockHolder.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"

using testsupport::FirstValue;
using testsupport::LockHolder;

namespace {

struct LockCase {
  const char* name;
  const char* holderBegins;  // the other process's transaction
  const char16_t* sql;       // the statement this process steps
  bool releasedAtOnce;       // the other process commits as the step starts
  bool waitsOut;             // the step succeeds
  friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
};

bool IsLockedError(const UnicodeString& message, const UnicodeString& command) {
  return message.rfind(u"SQLite3 error 5\r\n\r\ndatabase is locked", 0) == 0 &&
         message.find(u"executing command " + command + u"!") != UnicodeString::npos;
}

class LockedDatabase : public testing::TestWithParam<LockCase> {
 protected:
  testsupport::TempDir dir;
  std::string file = dir.Path("locked.db3").string();
  TSQLite3Database db;
  void SetUp() override {
    db.SetDatabaseName(Utf8ToString(file));
    db.Open();
    db.Execute(u"create table T(a); insert into T values (1)");
  }
};

TEST_P(LockedDatabase, StepWaitsOutAShortLockAndReportsALongOne) {
  const LockCase& c = GetParam();
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(c.sql);  // the schema is read before the lock is taken
  bool done = false;
  {
    LockHolder holder(file, c.holderBegins);
    if (c.releasedAtOnce) holder.ReleaseSoon();
    try {
      stmt.Step();
      done = true;
    } catch (const Exception& e) {
      EXPECT_TRUE(IsLockedError(e.Message(), u"step")) << StringToUtf8(e.Message());
      EXPECT_EQ(stmt.LastResult(), SQLiteResult::Busy);
      EXPECT_TRUE(stmt.Prepared());
    }
    EXPECT_EQ(done, c.waitsOut);
  }
  // With the other process gone the same statement runs.
  if (!done) stmt.Step();
  EXPECT_EQ(FirstValue(db, u"select count(*) from T"), c.sql[0] == u'i' ? u"2" : u"1");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedDatabase,
    testing::Values(LockCase{"WriteUnderExclusiveLockFails", "begin exclusive", u"insert into T values (2)", false, false},
                    LockCase{"ReadUnderExclusiveLockFails", "begin exclusive", u"select * from T", false, false},
                    LockCase{"WriteUnderReservedLockFails", "begin immediate", u"insert into T values (2)", false, false},
                    LockCase{"ReadUnderReservedLockRuns", "begin immediate", u"select * from T", false, true},
                    LockCase{"WriteWaitsOutAReleasedLock", "begin exclusive", u"insert into T values (2)", true, true},
                    LockCase{"ReadWaitsOutAReleasedLock", "begin exclusive", u"select * from T", true, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Opening an encrypted database while another process holds it (as an
// installation opening a package that is being written): the key is
// checked by the first pragma, which fails at once with the locked error
// (a script does not retry); once the lock is gone the connection opens.
TEST(LockedDatabaseOpen, ReportsTheLockAndOpensOnceItIsGone) {
  testsupport::TempDir dir;
  const std::string file = dir.Path("package.db3").string();
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file));
  db.SetPassword(u"738196");
  db.Open();
  db.Execute(u"create table FILES(DESTNAME text)");
  db.Close();
  {
    LockHolder holder(file, "begin exclusive", "738196");
    try {
      db.Open();
      ADD_FAILURE() << "the locked file was opened";
    } catch (const Exception& e) {
      EXPECT_TRUE(IsLockedError(e.Message(), u"step")) << StringToUtf8(e.Message());
    }
  }
  db.Close();  // a failed connect keeps its handle until closed
  db.Open();
  EXPECT_EQ(FirstValue(db, u"select count(*) from FILES"), u"0");
}

}  // namespace
