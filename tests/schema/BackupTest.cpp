// Copying a database to a file and back, refusing copies across the page
// codec, and deleting the database file.
#include <filesystem>

#include "SchemaFixture.h"

using schematest::SchemaTest;
using ::testing::HasSubstr;

namespace {

// Searched for in the raw bytes of files, so it must be text that SQLite stores as it stands in an
// unencrypted page.
const char kMarker[] = "MARKER-7f3a9c-plain-text";

// Reads each row as one string such as "1:MARKER-7f3a9c-plain-text1". The order by id makes the
// lists of two databases comparable element by element.
std::vector<std::string> Rows(TSQLite3Database& db) {
  std::vector<std::string> rows;
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(u"select id || ':' || txt from Data order by id");
  while (stmt.Step() == SQLITE_ROW) rows.push_back(stmt.Column_Utf8(0));
  return rows;
}

}  // namespace

class BackupTest : public SchemaTest {
 protected:
  // A database with a table Data of 300 rows that carry the marker text,
  // with a password when one is given.
  std::unique_ptr<TSQLite3Database> Filled(const std::string& file, const char16_t* password = u"") {
    auto db = NewDb(file);
    // Set before the first statement writes, so that a keyed file is encrypted from its first
    // page.
    db->SetPassword(password);
    // The recursion starts at 1 and adds i + 1 while i is below 300: row 299 still yields 300, row
    // 300 yields nothing, which makes 300 rows. The marker alone comes to 7200 bytes of text.
    Run(*db,
        "create table Data (id integer primary key, txt text);"
        "create index Data_txt on Data(txt);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)"
        "  insert into Data select i, '" + std::string(kMarker) + "' || i from n;");
    return db;
  }
};

TEST_F(BackupTest, BackupToAMissingFileThenRestoreRoundTrips) {
  auto db = Filled("source.db3");
  const std::vector<std::string> before = Rows(*db);
  // Without this check, two empty lists would compare equal below and the round trip would prove
  // nothing.
  ASSERT_EQ(before.size(), 300u);
  ASSERT_FALSE(std::filesystem::exists(dir.Path("copy.db3")));

  EXPECT_TRUE(db->BackupDatabase(dir.File("copy.db3")));
  auto copy = NewDb("copy.db3");
  copy->Open();
  EXPECT_EQ(Rows(*copy), before);
  EXPECT_EQ(StringToUtf8(copy->CreateTableSQL(u"Data")), StringToUtf8(db->CreateTableSQL(u"Data")));
  copy->Close();

  // Makes the source differ from its copy in both rows and schema. Restoring must bring back rows
  // 11 to 300 and also remove Extra, so it has to replace the whole database rather than merge
  // into it.
  db->Execute(u"delete from Data where id > 10; create table Extra (x)");
  EXPECT_TRUE(db->RestoreDatabase(dir.File("copy.db3")));
  EXPECT_EQ(Rows(*db), before);
  EXPECT_FALSE(db->TableExists(u"Extra"));
}

// RecordCount and IntResult answer 0 for SQL that fails instead of raising. Each failure comes
// right before a copy on the same connection, so a copy that took its result from a leftover error
// code would return false here.
TEST_F(BackupTest, AnEarlierFailedStatementDoesNotSpoilTheAnswer) {
  auto db = Filled("source.db3");
  EXPECT_EQ(db->RecordCount(u"Data", u"not valid sql"), 0);  // leaves an error code behind
  EXPECT_TRUE(db->BackupDatabase(dir.File("copy.db3")));
  EXPECT_EQ(db->IntResult(u"select count(*) from nosuch"), 0);
  EXPECT_TRUE(db->RestoreDatabase(dir.File("copy.db3")));
}

TEST_F(BackupTest, BackupOfAMemoryDatabase) {
  auto db = NewDb(":memory:");
  Run(*db, "create table Data (id integer primary key, txt text); insert into Data values (1, 'one');");
  EXPECT_TRUE(db->BackupDatabase(dir.File("mem.db3")));
  auto copy = NewDb("mem.db3");
  copy->Open();
  EXPECT_EQ(Rows(*copy), std::vector<std::string>{"1:one"});
}

TEST_F(BackupTest, RestoreFromAMissingFileRaisesAndChangesNothing) {
  auto db = Filled("source.db3");
  try {
    db->RestoreDatabase(dir.File("missing.db3"));
    // FAIL records the failure and returns from the test; the catch below sees only what
    // RestoreDatabase raises.
    FAIL() << "restored from a missing file";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("executing command open_v2"));
  }
  // The source must be opened without creating it; otherwise a mistyped name could leave an empty
  // file and copy that emptiness over the 300 rows.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing.db3")));
  EXPECT_EQ(Rows(*db).size(), 300u);
}

TEST_F(BackupTest, NoCopyAcrossThePageCodecAndNoPageInTheClear) {
  auto secret = Filled("secret.db3", u"s3cret");
  ASSERT_TRUE(IsEncryptedDatabaseFile(dir.File("secret.db3")));

  // Backing up a keyed database into an unkeyed file is refused.
  EXPECT_FALSE(secret->BackupDatabase(dir.File("leak.db3")));
  // Looks at the raw bytes, which would show a copied page even if no table led to it; the check
  // through a connection below covers the schema.
  EXPECT_EQ(testsupport::ReadFile(dir.Path("leak.db3")).find(kMarker), std::string::npos);
  auto leak = NewDb("leak.db3");
  EXPECT_FALSE(leak->TableExists(u"Data"));

  // Restoring an unkeyed file into a keyed database is refused as well:
  // the keyed file stays encrypted and keeps its rows.
  auto plain = Filled("plain.db3");
  // Both databases hold 300 rows with the same text until here. The new text tells them apart,
  // since the row count alone would not show that the plain rows had replaced the secret ones.
  plain->Execute(u"update Data set txt = 'PLAIN-ONLY-' || id");
  plain->Close();
  EXPECT_FALSE(secret->RestoreDatabase(dir.File("plain.db3")));
  EXPECT_EQ(Rows(*secret).size(), 300u);
  EXPECT_EQ(secret->IntResult(u"select count(*) from Data where txt like 'PLAIN-ONLY-%'"), 0);
  secret->Close();
  EXPECT_TRUE(IsEncryptedDatabaseFile(dir.File("secret.db3")));
  EXPECT_EQ(testsupport::ReadFile(dir.Path("secret.db3")).find("PLAIN-ONLY-"), std::string::npos);

  // An encrypted source cannot even be opened without its password.
  auto other = Filled("other.db3");
  // Here the refusal is an exception, while the two mismatches above return false.
  try {
    other->RestoreDatabase(dir.File("secret.db3"));
    FAIL() << "restored from an encrypted file";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Missing password for encrypted database");
  }
}

TEST_F(BackupTest, ClosedConnectionRaises) {
  auto db = Filled("source.db3");
  db->Close();
  db->SetName(u"dbUpd");
  EXPECT_THROW(db->BackupDatabase(dir.File("copy.db3")), EDatabaseError);
  // The file source.db3 exists, so what raises is the closed connection and not a missing source.
  EXPECT_THROW(db->RestoreDatabase(dir.File("source.db3")), EDatabaseError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("copy.db3")));
}

TEST_F(BackupTest, DropDatabase) {
  auto file = Filled("drop.db3");
  file->DropDatabase();
  EXPECT_FALSE(file->Connected());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("drop.db3")));

  // A memory database has no file to delete: dropping it just closes the connection, and the name
  // stays as it was.
  auto memory = NewDb(":memory:");
  memory->Open();
  memory->DropDatabase();
  EXPECT_FALSE(memory->Connected());
  EXPECT_EQ(StringToUtf8(memory->DatabaseName()), ":memory:");
}
