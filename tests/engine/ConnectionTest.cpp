/*
 * Follows a connection through its life: opening memory, temporary, plain and encrypted databases,
 * running scripts, calling hooks, and closing or being destroyed while datasets and statements
 * still refer to it. Most tests share a fixture with a temporary folder, a connection and a log of
 * its events, and compare the whole log so that a missing, extra or misplaced event shows. The
 * encrypted cases build on that fixture and first write a keyed file with a separate connection.
 * Error texts are matched in full where their layout is part of the contract.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <sqlite3.h>

#include "DatabaseSupport.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"

using testsupport::ErrorOf;
using testsupport::FirstValue;
using testsupport::TempDir;

namespace {

// A stand-in client dataset: open means "cursor open".
class StubDataSet : public TCustomSQLite3DataSet {
 public:
  using TCustomSQLite3DataSet::TCustomSQLite3DataSet;
  // Closed here and not left to the base destructor, because by then virtual calls no longer reach
  // this class and InternalClose would not run.
  ~StubDataSet() override { Close(); }
  std::vector<intptr_t> connectEvents;

  // Keeps the info value of each connect change: 1 after the connection opened, 0 when it closes.
  void DataEvent(TDataEvent event, intptr_t info) override {
    if (event == TDataEvent::deConnectChange) connectEvents.push_back(info);
  }

 protected:
  void InternalOpen() override { open_ = true; }
  void InternalClose() override { open_ = false; }
  bool IsCursorOpen() const override { return open_; }

 private:
  bool open_ = false;
};

// Records the connection's events in order.
struct EventLog {
  std::vector<std::string> events;
  // Takes over all seven events, so a test that needs a handler of its own for one of them must
  // set it after this call.
  void Attach(TSQLite3Database& db) {
    db.BeforeConnect = [this](TObject*) { events.push_back("BeforeConnect"); };
    db.AfterConnect = [this](TObject*) { events.push_back("AfterConnect"); };
    db.BeforeDisconnect = [this](TObject*) { events.push_back("BeforeDisconnect"); };
    db.AfterDisconnect = [this](TObject*) { events.push_back("AfterDisconnect"); };
    db.BeforeCreateDatabase = [this](TObject*) { events.push_back("BeforeCreateDatabase"); };
    db.AfterCreateDatabase = [this](TObject*) { events.push_back("AfterCreateDatabase"); };
    db.OnCreateFunctions = [this](TObject*) { events.push_back("OnCreateFunctions"); };
  }
};

// Gives the message of a failed open, or an empty string when it succeeded. The connection is left
// as the open left it, which lets callers check Connected afterwards. Exceptions of other types
// pass through.
std::u16string OpenError(TSQLite3Database& db) {
  try {
    db.Open();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

class Connection : public testing::Test {
 protected:
  TempDir dir;
  TSQLite3Database db;
  EventLog log;
  void SetUp() override { log.Attach(db); }
};

TEST_F(Connection, MemoryNameInAnyCaseOpensAMemoryDatabase) {
  db.SetDatabaseName(u":MeMoRy:");
  db.Open();
  EXPECT_TRUE(db.Connected());
  // The special name is stored in lower case, whatever way it was written.
  EXPECT_EQ(db.DatabaseName(), u":memory:");
  EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeConnect", "OnCreateFunctions", "AfterConnect"}));
}

TEST_F(Connection, CreatingAFileFiresTheCreateEventsOnce) {
  db.SetDatabaseName(dir.File("new.db3"));
  db.Open();
  db.Close();
  db.Open();
  // The second open finds the file in place, so the two create events are missing from its part of
  // the log.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"BeforeConnect", "BeforeCreateDatabase", "AfterCreateDatabase",
                                      "OnCreateFunctions", "AfterConnect", "BeforeDisconnect",
                                      "AfterDisconnect", "BeforeConnect", "OnCreateFunctions",
                                      "AfterConnect"}));
}

TEST_F(Connection, MissingFileWithoutCreateFailsAndCreatesNothing) {
  db.SetDatabaseName(dir.File("missing.db3"));
  db.SetCreateIfNotExists(false);
  std::u16string error = OpenError(db);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // Code 14 is SQLite's "unable to open database file".
  EXPECT_EQ(error.rfind(u"SQLite3 error 14\r\n\r\n", 0), 0u) << StringToUtf8(error);
  EXPECT_TRUE(error.ends_with(u", executing command open_v2!"));
  EXPECT_FALSE(db.Connected());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.db3")));
  // The event before creation fires even though creation is not allowed; the one after it does
  // not, as the open failed in between.
  EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeConnect", "BeforeCreateDatabase"}));
}

TEST_F(Connection, PathInAMissingFolderFails) {
  db.SetDatabaseName(dir.File("no/such/folder/x.db3"));
  EXPECT_NE(OpenError(db).find(u"executing command open_v2!"), std::u16string::npos);
  EXPECT_FALSE(db.Connected());
}

// No name was ever set. The engine then makes a database of its own, and the connection reports it
// as a creation.
TEST_F(Connection, EmptyNameOpensAPrivateTemporaryDatabase) {
  db.Open();
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(log.events[1], "BeforeCreateDatabase");
  EXPECT_EQ(log.events[2], "AfterCreateDatabase");
}

TEST_F(Connection, FileThatIsNotADatabaseFailsWhenThePragmasRun) {
  // The 16 header bytes are genuine and only the 2000 after them are junk. The file therefore
  // passes for a plain database, no password is asked for, and the engine finds the damage at its
  // first read with code 26. The size check expects 16 + 2000 bytes, untouched.
  testsupport::WriteFile(dir.Path("junk.db3"), "SQLite format 3" + std::string(1, '\0') + std::string(2000, 'x'));
  db.SetDatabaseName(dir.File("junk.db3"));
  std::u16string error = OpenError(db);
  EXPECT_EQ(error.rfind(u"SQLite3 error 26", 0), 0u) << StringToUtf8(error);
  db.Close();
  EXPECT_EQ(testsupport::ReadFile(dir.Path("junk.db3")).size(), 2016u);
}

// Bytes as the page codec writes them: salt and cipher text, which look
// random.
std::string CipherLikeBytes(size_t count) {
  // A fixed seed gives the same bytes on every run and platform, so a case can't pass one day and
  // fail the next.
  std::mt19937 random(20240611);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Text of exactly count bytes, in lines, with the white space and escape
// sequences that text files carry.
std::string TextOfSize(size_t count) {
  const std::string line = "Izbira ciljnega mesta\t\x1b[1m\xe8\x9a\x9e\x1b[0m \xc4\x8d\xc5\xa1\r\n";
  std::string text;
  while (text.size() < count) text += line;
  // Cuts the last line wherever the size falls: 4096 bytes are 102 lines of 40 bytes and the first
  // 16 bytes of another.
  text.resize(count);
  return text;
}

// Each case breaks one condition. 5000 bytes are no whole number of pages, while the plain header
// with 4080 bytes behind it fills exactly 4096 and is ruled out by its first bytes alone. The text
// case has the right size too, so there only the content can decide.
TEST_F(Connection, OnlyWholePagesThatAreNotTextCountAsEncrypted) {
  struct Case {
    const char* what;
    std::string bytes;  // the file's content; no file at all when "missing"
    bool encrypted;
  } cases[] = {
      {"missing", "", false},
      {"empty", "", false},
      {"shorter than the header", CipherLikeBytes(15), false},
      {"plain header", "SQLite format 3" + std::string(1, '\0') + CipherLikeBytes(4080), false},
      {"one line of text", "hello world, this is just a text file\n", false},
      {"text of one page", TextOfSize(4096), false},
      {"cipher bytes, not whole pages", CipherLikeBytes(5000), false},
      {"cipher bytes, one page", CipherLikeBytes(4096), true},
      {"cipher bytes, smallest pages", CipherLikeBytes(1024), true},
  };
  for (const Case& c : cases) {
    const auto path = dir.Path("case.db3");
    // Clears what the case before left behind; without it the missing file could turn out to
    // exist.
    std::filesystem::remove(path);
    if (std::string(c.what) != "missing") testsupport::WriteFile(path, c.bytes);
    EXPECT_EQ(IsEncryptedDatabaseFile(dir.File("case.db3")), c.encrypted) << c.what;
  }
}

TEST_F(Connection, TextFileWithoutPasswordIsNotADatabaseAndStaysAsItWas) {
  // A text file is no encrypted database: it opens unkeyed, and the first
  // statement that reads it names it, instead of asking for a password.
  const std::string text = TextOfSize(4096);
  testsupport::WriteFile(dir.Path("notes.txt"), text);
  db.SetDatabaseName(dir.File("notes.txt"));
  EXPECT_EQ(OpenError(db), u"SQLite3 error 26\r\n\r\nfile is not a database, executing command step!\r\n\r\n"
                           u"pragma synchronous=off");
  db.Close();
  EXPECT_EQ(testsupport::ReadFile(dir.Path("notes.txt")), text);
}

#if !defined(_WIN32)
// A FIFO named as the database is no plain file: the look for encryption
// passes it by instead of blocking on its read, and the engine's open
// reports it. Should the look block after all, writers are opened after a
// few seconds to release it, and the test fails rather than hanging.
TEST_F(Connection, AFifoInPlaceOfTheFileFailsWithoutBlocking) {
  const auto fifo = dir.Path("pipe.db3");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Shared by two threads without a lock, hence atomic. The test sets done, and the helper thread
  // sets released.
  std::atomic<bool> done{false}, released{false};
  std::thread release([&] {
    // Waits up to 100 * 50 ms, five seconds, and gives up early once the test is done, so a
    // passing run is not slowed down.
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Every blocked open is released, until the test is done.
    while (!done) {
      // Without a reader this open fails at once instead of waiting. It succeeds only when someone
      // has the FIFO open for reading, and closing it again then gives that reader an end of file.
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) {
        close(writer);
        released = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  EXPECT_FALSE(IsEncryptedDatabaseFile(dir.File("pipe.db3")));
  // Read before the engine gets its turn, so that it speaks for the encryption check alone. If
  // that check did block, the engine's open is skipped.
  const bool waited = released;
  if (!waited) {
    db.SetDatabaseName(dir.File("pipe.db3"));
    EXPECT_NE(OpenError(db), u"");
  }
  // Must come before the join, as the helper's second loop runs until it sees this. The checks
  // above are of the kind that do not leave the test, so this line is reached after a failed one
  // too.
  done = true;
  release.join();
  EXPECT_FALSE(waited) << "the look for encryption waited on the FIFO";
}
#endif

// Leaves an encrypted file on disk and points the logged connection at it, still closed and
// without a password. Each test then chooses the password to try.
class EncryptedFile : public Connection {
 protected:
  void SetUp() override {
    Connection::SetUp();
    TSQLite3Database maker;
    maker.SetDatabaseName(dir.File("enc.db3"));
    maker.SetPassword(u"738196");
    maker.Open();
    maker.Execute(u"create table T(a); insert into T values (42)");
    maker.Close();
    // Taken after Close, when everything has been written, so later comparisons can show that a
    // failed open changed no byte.
    original = testsupport::ReadFile(dir.Path("enc.db3"));
    db.SetDatabaseName(dir.File("enc.db3"));
    log.events.clear();
  }
  std::string original;
};

TEST_F(EncryptedFile, HasNoPlainHeader) {
  // The length is given because the literal holds a zero byte, at which the string would otherwise
  // end after 15 characters.
  EXPECT_NE(original.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_TRUE(IsEncryptedDatabaseFile(dir.File("enc.db3")));
}

TEST_F(EncryptedFile, OpensWithItsPassword) {
  db.SetPassword(u"738196");
  db.Open();
  EXPECT_EQ(FirstValue(db, u"select a from T"), u"42");
}

// The check comes after BeforeConnect and before the engine opens the file, so there is no handle
// to close, unlike with a wrong password.
TEST_F(EncryptedFile, EmptyPasswordIsRefusedBeforeOpening) {
  EXPECT_EQ(OpenError(db), u"Missing password for encrypted database");
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeConnect"}));
}

TEST_F(EncryptedFile, WrongPasswordFailsWithNotADatabaseAndLeavesTheHandleOpen) {
  db.SetPassword(u"000000");
  std::u16string error = OpenError(db);
  EXPECT_EQ(error, u"SQLite3 error 26\r\n\r\nfile is not a database, executing command step!\r\n\r\n"
                   u"pragma synchronous=off");
  // The handle stays until Close; clients and AfterConnect were not told.
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeConnect"}));
  db.Close();
  EXPECT_FALSE(db.Connected());
  // The failed attempt with the wrong key wrote nothing.
  EXPECT_EQ(testsupport::ReadFile(dir.Path("enc.db3")), original);
}

TEST_F(EncryptedFile, NewPasswordReKeysAnOpenDatabase) {
  db.SetPassword(u"738196");
  db.Open();
  // On an open connection this encrypts the file anew and also keeps the password, so the reopen
  // below works without setting it again.
  db.SetPassword(u"secret");
  db.Close();
  db.Open();
  EXPECT_EQ(FirstValue(db, u"select a from T"), u"42");
  db.Close();
  TSQLite3Database old;
  old.SetDatabaseName(dir.File("enc.db3"));
  old.SetPassword(u"738196");
  // The old password now gives the same code 26 as any wrong one.
  EXPECT_EQ(OpenError(old).rfind(u"SQLite3 error 26", 0), 0u);
}

// The two setters refuse in different ways on an open connection: SetReadOnly leaves the value as
// it was without a word, while SetOpenFlags raises.
TEST_F(Connection, SettingsThatOnlyApplyWhenClosed) {
  db.SetDatabaseName(u":memory:");
  db.Open();
  db.SetReadOnly(true);
  EXPECT_FALSE(db.ReadOnly());
  try {
    db.SetOpenFlags(1);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Cannot perform this operation on an open database");
  }
  // Writing the same name closes the connection.
  db.SetDatabaseName(u":memory:");
  EXPECT_FALSE(db.Connected());
}

TEST_F(Connection, ReadOnlyFlagsRefuseWrites) {
  {
    // Lives in a block of its own, so it is gone before the read-only connections open the file.
    TSQLite3Database maker;
    maker.SetDatabaseName(dir.File("ro.db3"));
    maker.Open();
    maker.Execute(u"create table T(a)");
  }
  // Both ways of asking for a read-only connection must end in the same engine error.
  for (bool viaFlags : {false, true}) {
    TSQLite3Database ro;
    ro.SetDatabaseName(dir.File("ro.db3"));
    if (viaFlags) ro.SetOpenFlags(SQLITE_OPEN_READONLY);
    else ro.SetReadOnly(true);
    ro.Open();
    EXPECT_EQ(testsupport::EngineMessage(ErrorOf(ro, u"insert into T values (1)")),
              u"attempt to write a readonly database");
  }
}

// A connection is used from the thread that owns it: it opens without the
// engine's lock around each call, unless OpenFlags asks for that lock.
TEST_F(Connection, OpensWithoutALockPerCallUnlessTheFlagsAskForOne) {
  for (bool fullMutex : {false, true}) {
    TSQLite3Database conn;
    conn.SetDatabaseName(dir.File("locks.db3"));
    if (fullMutex) conn.SetOpenFlags(SQLITE_OPEN_FULLMUTEX);
    conn.Open();
    // SQLite returns a null mutex for a connection that was opened without its own lock, so this
    // tells the two modes apart.
    EXPECT_EQ(sqlite3_db_mutex(conn.Handle()) != nullptr, fullMutex);
    EXPECT_EQ(conn.IntResult(u"select 6 * 7"), 42);
  }
}

TEST_F(Connection, NamedConnectionPrefixesItsStateErrors) {
  TComponent form;
  form.SetName(u"Form1");
  // Created with the form as its owner, which is where the first half of the prefix "Form1.dbUpd"
  // comes from. An unnamed connection gives the same kind of message without a prefix.
  auto* named = new TSQLite3Database(&form);
  named->SetName(u"dbUpd");
  try {
    named->Execute(u"select 1");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Form1.dbUpd: Cannot perform this operation on a closed database");
  }
}

// --- Execute ---------------------------------------------------------------

TEST_F(Connection, ExecuteRunsAScriptAndStopsAtTheFirstFailure) {
  db.SetDatabaseName(u":memory:");
  db.Open();
  // An empty script is allowed, and so is one that ends in blanks and a comment, as the next line
  // has it.
  db.Execute(u"");
  db.Execute(u"create table T(a);  \n -- trailing comment");
  try {
    // Statements run one by one and no transaction is put around them: the first row stays, the
    // second statement fails and the third never runs. The message quotes just the failing
    // statement, without the line break before it.
    db.Execute(u"insert into T values (1);\n insert into Missing values (2);\n insert into T values (3);");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"SQLite3 error 1\r\n\r\nno such table: Missing, executing command step!\r\n\r\n"
                           u"insert into Missing values (2);");
  }
  EXPECT_EQ(FirstValue(db, u"select group_concat(a) from T"), u"1");
  // A query inside a script runs to its end; its rows are dropped.
  db.Execute(u"select * from T; insert into T values (4)");
  // The rows are 1, from the script that broke off, and 4.
  EXPECT_EQ(FirstValue(db, u"select count(*) from T"), u"2");
}

TEST_F(Connection, ExecuteReportsAFailedPrepareWithItsPosition) {
  db.SetDatabaseName(u":memory:");
  db.Open();
  try {
    db.Execute(u"select 1;\nselect * fromm t; select 2");
    FAIL();
  } catch (const Exception& e) {
    // The position counts from 0 at the start of the failing statement and not of the script:
    // "select * " is nine characters long, so the bad word starts at 9. The quoted text stops
    // after that word, with the marker in front of it.
    EXPECT_EQ(e.Message(), u"SQLite3 error 1\r\n\r\nnear \"fromm\": syntax error at position 9, executing "
                           u"command step!\r\n\r\nselect * <error> fromm");
  }
}

TEST_F(Connection, ExecuteOnAClosedConnectionRaises) {
  // Even a script with nothing to run needs an open connection.
  EXPECT_THROW(db.Execute(u""), EDatabaseError);
}

// --- hooks -----------------------------------------------------------------

TEST_F(Connection, ProgressHandlerInterrupts) {
  db.SetDatabaseName(u":memory:");
  db.SetHandleProgress(true);
  // The handler is called about every 100 engine instructions, and a recursion of 100000 steps
  // runs far more than that.
  db.SetProgressOpCodes(100);
  db.Open();
  const std::u16string longQuery =
      u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) select count(*) from c";
  EXPECT_EQ(ErrorOf(db, longQuery), u"");  // no handler: nothing is interrupted
  // Any nonzero answer makes the engine stop the statement with code 9.
  db.OnProgress = [] { return 1; };
  EXPECT_EQ(ErrorOf(db, longQuery).rfind(u"SQLite3 error 9\r\n\r\ninterrupted", 0), 0u);
  // Takes effect on the open connection, although the handler itself is still assigned.
  db.SetHandleProgress(false);
  EXPECT_EQ(ErrorOf(db, longQuery), u"");
}

TEST_F(Connection, AuthorizerDeniesAndIgnoresOddResults) {
  db.SetDatabaseName(u":memory:");
  db.SetUseAuthorizer(true);
  db.Open();
  int32_t answer = SQLITE_DENY;
  std::vector<std::u16string> tables;
  // Takes answer by reference, so the assignments further down change what the engine is told
  // without setting a new handler.
  db.OnAuthorize = [&](int32_t, const UnicodeString& table, const UnicodeString&, const UnicodeString&,
                       const UnicodeString&) {
    tables.push_back(table);
    return answer;
  };
  // Even a query without a table is put to the authorizer, so denying everything stops it while it
  // is being prepared.
  EXPECT_EQ(testsupport::EngineMessage(ErrorOf(db, u"select 1")), u"not authorized");
  answer = 7;  // low byte 3 or more counts as allow
  EXPECT_EQ(ErrorOf(db, u"select 1"), u"");
  db.SetUseAuthorizer(false);
  answer = SQLITE_DENY;
  EXPECT_EQ(ErrorOf(db, u"select 1"), u"");
}

TEST_F(Connection, CollationsCompareByLocale) {
  db.SetDatabaseName(u":memory:");
  db.Open();
  db.Execute(u"create table W(w); insert into W values ('b'), ('A'), ('a'), (''), ('B')");
  // Ignoring case, the five words fall into three groups: the empty one, a and b. The
  // case-sensitive collation keeps all five apart.
  EXPECT_EQ(FirstValue(db, u"select count(distinct w collate systemnocase) from W"), u"3");
  EXPECT_EQ(FirstValue(db, u"select count(distinct w collate system) from W"), u"5");
  // The leading comma comes from the empty string, which sorts first. Lower case goes right before
  // upper case of the same letter, where comparing bytes would give ",A,B,a,b".
  EXPECT_EQ(FirstValue(db, u"select group_concat(w, ',') from (select w from W order by w collate system)"),
            u",a,A,b,B");
}

// --- clients and statements -----------------------------------------------

TEST_F(Connection, ClosingClosesDatasetsAndUnpreparesStatements) {
  db.SetDatabaseName(u":memory:");
  StubDataSet ds;
  ds.SetDatabase(&db);
  db.Open();
  EXPECT_EQ(ds.connectEvents, std::vector<intptr_t>{1});
  ds.Open();
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(u"select 1");
  // Closing reaches both kinds of clients: the dataset is closed and told, and the statement loses
  // its prepared state but keeps its SQL text, which the later Prepare without an argument uses.
  db.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_FALSE(stmt.Prepared());
  EXPECT_EQ(ds.connectEvents, (std::vector<intptr_t>{1, 0}));
  stmt.Prepare();  // opens the connection again
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(stmt.Step(), SQLiteResult::Row);
}

TEST(ConnectionLifetime, DestroyingLeavesStatementsAndDatasetsDetached) {
  auto db = std::make_unique<TSQLite3Database>();
  db->SetDatabaseName(u":memory:");
  StubDataSet ds;
  ds.SetDatabase(db.get());
  TSQLite3Stmt stmt(db.get());
  stmt.Prepare(u"select 1");
  ds.Open();
  // Destroyed while a dataset is open and a statement is prepared. Both must come out closed and
  // with no pointer to the dead connection, so that using them later raises an error instead of
  // reaching freed memory.
  db.reset();
  EXPECT_EQ(ds.Database(), nullptr);
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(stmt.Database(), nullptr);
  EXPECT_FALSE(stmt.Prepared());
  try {
    stmt.Prepare();
    FAIL();
  } catch (const Exception& e) {
    // Compared letter by letter, so the text here has to stay the same as the one the library
    // raises.
    EXPECT_EQ(e.Message(), u"Missing dabatase");
  }
}

TEST(ConnectionLifetime, OpenNewStartsAnEmptyDatabase) {
  TempDir dir;
  TSQLite3Database db;
  db.SetDatabaseName(dir.File("x.db3"));
  db.Open();
  db.Execute(u"create table T(a)");
  // Called on an open connection whose file already has a table; afterwards the schema is empty,
  // so nothing of the old content is left in the database.
  db.OpenNew();
  EXPECT_EQ(FirstValue(db, u"select count(*) from sqlite_master"), u"0");
}

// The dataset and the connection have the same owner, and that owner's state decides: there is no
// match at run time, a match while designing, and none again once the form is loading.
TEST(DesignTime, QueryFindsTheConnectionOnlyWhileDesigning) {
  TComponent form;
  auto* db = new TSQLite3Database(&form);
  auto* ds = new StubDataSet(&form);
  EXPECT_EQ(FindDefaultDatabase(ds), nullptr);
  form.SetDesigning(true);
  EXPECT_EQ(FindDefaultDatabase(ds), db);
  form.Loading();
  EXPECT_EQ(FindDefaultDatabase(ds), nullptr);
}

}  // namespace
