/*
 * Exercises what a connection offers beyond plain script execution: single-value queries, change
 * counters, transactions, prepared statements and the stored password. Every test starts from a
 * new file database with a two-row table T, open and ready. Several then close the connection on
 * purpose, since the calls differ in what they do there: some open it for a moment, some raise and
 * some do nothing.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "DatabaseSupport.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"

using testsupport::FirstValue;

namespace {

class Commands : public testing::Test {
 protected:
  testsupport::TempDir dir;
  TSQLite3Database db;
  void SetUp() override {
    db.SetDatabaseName(dir.File("c.db3"));
    db.Open();
    db.Execute(u"create table T(a, b); insert into T values (1, 2.5), (2, null)");
  }
};

// No row and a missing table both answer 0, so a caller can't tell them from a real zero. A value
// too large for 32 bits keeps its low half: 5000000000 - 4294967296 = 705032704.
TEST_F(Commands, IntResultAnswersZeroInsteadOfFailing) {
  struct Case {
    const char16_t* sql;
    int32_t expected;
  } cases[] = {
      {u"select count(*) from T", 2},
      {u"select a from T where a > 5", 0},
      {u"select * from Missing", 0},
      {u"select 5000000000", 705032704},
  };
  for (const auto& c : cases) EXPECT_EQ(db.IntResult(c.sql), c.expected) << StringToUtf8(c.sql);
}

TEST_F(Commands, SingleValuesOpenAndCloseAClosedConnection) {
  db.Close();
  EXPECT_EQ(db.IntResult(u"select count(*) from T"), 2);
  EXPECT_FALSE(db.Connected());
  db.Open();
  EXPECT_EQ(db.VarResult(u"select 1").VType(), varInteger);
  EXPECT_TRUE(db.Connected());
  TSQLite3Database missing;
  // The folder does not exist, so the engine can't create the file in it.
  missing.SetDatabaseName(dir.File("nowhere/x.db3"));
  EXPECT_THROW(missing.IntResult(u"select 1"), Exception);  // opening still raises
}

TEST_F(Commands, VarResultTypesByTheEngine) {
  EXPECT_EQ(db.VarResult(u"select b from T where a = 1"), Variant(2.5));
  EXPECT_EQ(db.VarResult(u"select 7"), Variant(int32_t{7}));
  EXPECT_EQ(db.VarResult(u"select 'x'"), Variant(u"x"));
  EXPECT_EQ(db.VarResult(u"select x'4142'"), Variant(u"AB"));
  // A stored NULL, an empty result and a statement that does not parse all give the same Null.
  for (const char16_t* sql : {u"select b from T where a = 2", u"select a from T where 0", u"select from"})
    EXPECT_TRUE(db.VarResult(sql).IsNull()) << StringToUtf8(sql);
}

TEST_F(Commands, CountersNeedAnOpenConnection) {
  db.Execute(u"update T set a = a + 1");
  EXPECT_EQ(db.Changes(), 2);
  db.Execute(u"insert into T values (9, 9)");
  // The two rows of SetUp took rowids 1 and 2.
  EXPECT_EQ(db.LastInsertRowID(), 3);
  EXPECT_GE(db.TotalChanges(), 3);
  db.Close();
  EXPECT_THROW(db.Changes(), EDatabaseError);
  EXPECT_THROW(db.LastInsertRowID(), EDatabaseError);
}

TEST_F(Commands, TransactionsDoNotNest) {
  std::vector<std::u16string> statements;
  db.SetUseAuthorizer(true);
  db.OnAuthorize = [&](int32_t code, const UnicodeString& a, const UnicodeString&, const UnicodeString&,
                       const UnicodeString&) {
    // For this code the first text argument is the kind of transaction statement, so the list
    // shows which ones really reached the engine.
    if (code == SQLITE_TRANSACTION) statements.push_back(a);  // BEGIN/COMMIT/ROLLBACK
    return SQLITE_OK;
  };
  db.StartTransaction(tbImmediate);
  EXPECT_TRUE(db.InTransaction());
  db.StartTransaction(tbExclusive);  // already in one: nothing happens
  db.Execute(u"insert into T values (3, 3)");
  db.Commit();
  db.Commit();
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(statements, (std::vector<std::u16string>{u"BEGIN", u"COMMIT"}));
  db.StartTransaction();
  db.Execute(u"delete from T");
  db.Rollback();
  // The two first rows plus the one committed above; the delete was undone.
  EXPECT_EQ(FirstValue(db, u"select count(*) from T"), u"3");
  db.Close();
  db.Commit();  // silent on a closed connection
  EXPECT_THROW(db.StartTransaction(), EDatabaseError);
}

TEST_F(Commands, PrepareHandsOverAPreparedStatement) {
  // The caller owns the returned statement.
  std::unique_ptr<TSQLite3Stmt> s(db.Prepare(u"select a from T order by a"));
  ASSERT_TRUE(s->Prepared());
  EXPECT_EQ(s->Step(), SQLiteResult::Row);
  EXPECT_THROW(db.Prepare(u"select from"), Exception);
}

TEST_F(Commands, PasswordOnAClosedConnectionIsOnlyStored) {
  db.Close();
  db.SetPassword(u"pw");  // not re-keyed: the file stays plain
  db.SetPassword(u"pw");
  EXPECT_FALSE(IsEncryptedDatabaseFile(dir.File("c.db3")));
  EXPECT_EQ(db.Password(), u"pw");
}

}  // namespace
