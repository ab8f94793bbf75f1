// A query on another connection as the source: a table copied from one
// database into another, through the importer and through qxsql's .import.
#include <gtest/gtest.h>

#include "DatabaseSupport.h"
#include "Process.h"
#include "TestSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace {

using testsupport::FirstValue;

// The source table T: every column kind the query maps, three rows (one of
// them all null). A date column has numeric affinity: a whole Julian day is
// held as an integer.
void FillSource(TSQLite3Database& db) {
  db.Execute(
      u"create table T (ID integer primary key, NAME varchar(20) not null, NOTE text, PRICE real, "
      u"QTY bigint, D date, PIC blob);"
      u"insert into T values (1, 'one', 'line1\nline2', 1.5, 5000000000, 2451545.0, x'0102');"
      u"insert into T values (2, '\u010d\u0161\u017e', null, null, null, null, null);"
      u"insert into T values (3, 'three', 'n', -2.25, 7, 2451546.5, x'');");
}

// Every row of T2 as one text.
std::u16string Rows(TSQLite3Database& db, const std::u16string& table) {
  return FirstValue(db, u"select group_concat(quote(ID) || '|' || quote(NAME) || '|' || quote(NOTE) || '|' || "
                        u"quote(PRICE) || '|' || quote(QTY) || '|' || quote(D) || '|' || quote(PIC), ';') from "
                        u"(select * from " + table + u" order by ID)");
}

// A filled source connection with a query on it, and an empty target.
class ImportFromQuery : public ::testing::Test {
 protected:
  ImportFromQuery() {
    FillSource(*source);
    query.SetDatabase(source.get());
  }
  // NAME, an 8-bit string field, holds letters of windows-1250.
  testsupport::ScopedAnsiCodePage codePage{"windows-1250"};
  std::unique_ptr<TSQLite3Database> source = testsupport::OpenMemoryDatabase();
  std::unique_ptr<TSQLite3Database> target = testsupport::OpenMemoryDatabase();
  TSQLite3Query query;
};

TEST_F(ImportFromQuery, ATableIsCopiedFromOneConnectionToAnother) {
  query.SQL().SetText(u"select * from T");

  EXPECT_EQ(target->ImportDataSet(&query, u"T2"), 3);
  EXPECT_FALSE(query.Active());  // closed before, closed after
  EXPECT_EQ(FirstValue(*target, u"select sql from sqlite_master where name='T2'"),
            u"CREATE TABLE T2 (\r\n  ID integer,\r\n  NAME varchar(20) collate systemnocase not null,\r\n"
            u"  NOTE text,\r\n  PRICE real,\r\n  QTY largeint,\r\n  D date,\r\n  PIC blob)");
  // Memo line breaks become CR LF; everything else as it was.
  EXPECT_EQ(Rows(*target, u"T2"),
            u"1|'one'|'line1\r\nline2'|1.5|5000000000|2451545|X'0102';"
            u"2|'\u010d\u0161\u017e'|NULL|NULL|NULL|NULL|NULL;"
            u"3|'three'|'n'|-2.25|7|2451546.5|X''");
}

TEST_F(ImportFromQuery, AnOpenForwardOnlyQueryImportsFromItsRowAndHasNoBookmark) {
  query.Open(u"select ID, NAME from T order by ID");
  query.Next();
  EXPECT_THROW(query.GetBookmark(), EDatabaseError);

  TSQLite3Importer importer;
  importer.SetDatabase(target.get());
  importer.SetDataSet(&query);
  importer.SetTableName(u"T2");
  EXPECT_EQ(importer.Execute(true), 2);
  EXPECT_EQ(FirstValue(*target, u"select group_concat(ID) from T2"), u"2,3");
  // Still open, at its end: there was no bookmark to go back to.
  EXPECT_TRUE(query.Active());
  EXPECT_TRUE(query.Eof());
}

testsupport::ProcessResult Qxsql(std::vector<std::string> args) {
  args.insert(args.begin(), testsupport::BinPath("qxsql"));
  return testsupport::RunProcess(args);
}

TEST(QxsqlImport, CopiesATableWithItsRowsAndColumnTypes) {
  testsupport::TempDir dir;
  const std::string oldDb = dir.Path("old.db").string(), newDb = dir.Path("new.db").string();
  {
    TSQLite3Database db;
    db.SetDatabaseName(Utf8ToString(oldDb));
    db.Open();
    FillSource(db);
  }
  auto r = Qxsql({newDb, ".import " + oldDb + " \"select * from T\" T2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");

  TSQLite3Database copy;
  copy.SetDatabaseName(Utf8ToString(newDb));
  copy.Open();
  EXPECT_EQ(FirstValue(copy, u"select group_concat(name || ' ' || type, ', ') from pragma_table_info('T2')"),
            u"ID INTEGER, NAME varchar(20), NOTE TEXT, PRICE REAL, QTY largeint, D date, PIC BLOB");
  // The shell reads NAME, an 8-bit string field, through its default code
  // page, the one this process has as well: windows-1250 on Linux, the
  // system's ANSI code page on Windows, where a letter it lacks becomes '?'.
  EXPECT_EQ(Rows(copy, u"T2"),
            u"1|'one'|'line1\r\nline2'|1.5|5000000000|2451545|X'0102';"
            u"2|'" + AnsiDecode(AnsiEncode(u"\u010d\u0161\u017e")) + u"'|NULL|NULL|NULL|NULL|NULL;"
            u"3|'three'|'n'|-2.25|7|2451546.5|X''");
}

TEST(QxsqlImport, PasswordsOptionsAndErrors) {
  testsupport::TempDir dir;
  const std::string secret = dir.Path("secret.db").string(), plain = dir.Path("plain.db").string(),
                    target = dir.Path("target.db").string();
  {
    TSQLite3Database db;
    db.SetDatabaseName(Utf8ToString(secret));
    db.SetPassword(u"pw");
    db.Open();
    db.Execute(u"create table S (A integer); insert into S values (1), (2)");
  }
  {
    TSQLite3Database db;
    db.SetDatabaseName(Utf8ToString(plain));
    db.Open();
    db.Execute(u"create table P (B text); insert into P values ('x')");
  }
  // An encrypted source takes the shell's password; a plain one none.
  auto r = Qxsql({"--password", "pw", target, ".import " + secret + " \"select A from S where A > 1\" S2",
                  ".import " + plain + " 'select * from P' P2 QuotedNames collate:nocase",
                  "select sql from sqlite_master where name = 'P2'", "select A from S2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n1\nCREATE TABLE \"P2\" (\r\n  \"B\" text)\n2\n");

  // Without the password the encrypted source cannot be read.
  r = Qxsql({dir.Path("other.db").string(), ".import " + secret + " \"select * from S\" S2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Missing password for encrypted database\n");
  // A source that does not exist is not created.
  const std::string missing = dir.Path("missing.db").string();
  r = Qxsql({"--password", "pw", target, ".import " + missing + " \"select 1\" X"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Source database not found: " + missing + "\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
  r = Qxsql({"--password", "pw", target, ".import " + plain + " \"select 1\""});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Usage: .import SRCDB SELECT TABLE [OPTIONS]"), std::string::npos) << r.err;
}

}  // namespace
