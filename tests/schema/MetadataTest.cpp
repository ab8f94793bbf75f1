// Metadata queries of the connection: name quoting, existence tests, name
// lists, counts and the recreation script.
#include "SchemaFixture.h"

using schematest::Lines;
using schematest::SchemaTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A name stands bare only if it has the form of an identifier and is no keyword in any case;
// otherwise it is wrapped in quotes and its inner quotes are doubled. A name already quoted passes
// unchanged, but only if its quotes really enclose one name: "a" b "c" begins and ends with a
// quote, yet the inner ones are single, so all four are doubled and a new pair goes around them.
TEST(ProperName, QuotesWhatCannotStandBare) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"FILES", u"FILES"},
      {u"main", u"main"},
      {u"", u""},
      {u"\"my table\"", u"\"my table\""},  // already quoted
      {u"my-table", u"\"my-table\""},
      {u"my table", u"\"my table\""},
      {u"a.b", u"\"a.b\""},
      {u"\u0160ifre_2", u"\u0160ifre_2"},  // letters outside ASCII stand bare
      {u"we\"ird", u"\"we\"\"ird\""},      // an inner quote is doubled
      {u"\"open", u"\"\"\"open\""},        // a quote that does not close a name
      {u"\"a\" b \"c\"", u"\"\"\"a\"\" b \"\"c\"\"\""},
      {u"t/**/where", u"\"t/**/where\""},  // no blank, yet not a bare name
      {u"t;drop", u"\"t;drop\""},
      {u"Drop", u"\"Drop\""},  // keywords
      {u"order", u"\"order\""},
      {u"Orders", u"Orders"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringToUtf8(TSQLite3Database::ProperName(c.in)), StringToUtf8(c.out)) << StringToUtf8(c.in);
}

// The fixture ends SetUp with a closed connection, so each test can tell whether a query opens it
// and whether it closes it again.
class MetadataTest : public SchemaTest {
 protected:
  void SetUp() override {
    db = NewDb("meta.db3");
    // Files gets ids 1 to 20, which the counts and the last rowid rely on. The other tables carry
    // what is easily mishandled: an inner quote, a hyphen, a keyword, a letter outside ASCII, a
    // catalogue column's name, and a key declared in another order than its columns.
    Run(*db,
        "CREATE TABLE Files (id integer primary key, name text, code text unique);"
        "CREATE INDEX Files_name ON Files(name);"
        "CREATE VIEW FilesView AS SELECT id, name FROM Files;"
        "CREATE TABLE \"\xC4\x8C" "ebela\" (a);"  // Čebela
        "CREATE TABLE \"my-table\" (x);"
        "CREATE TABLE Keyed (a int, b int, c int, primary key (b, a));"
        "CREATE TABLE Empty (v);"
        "CREATE TABLE \"we\"\"ird\" (\"co\"\"l\" integer primary key, x);"
        "CREATE TABLE name (v);"
        "CREATE TABLE \"Order\" (\"group\" primary key);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
        "  INSERT INTO Files (id, name, code) SELECT i, 'f' || i, 'c' || i FROM n;"
        "INSERT INTO \"we\"\"ird\" VALUES (7, 'x');");
    db->Close();
  }

  std::unique_ptr<TSQLite3Database> db;
};

TEST_F(MetadataTest, ExistenceIgnoresCaseAndLeavesTheConnectionAsItWas) {
  struct Case {
    std::u16string schema, name;
    bool table, view;
  } cases[] = {
      {u"", u"files", true, false},
      {u"", u"FILES", true, false},
      {u"main", u"fIlEs", true, false},
      {u"MAIN", u"Files", true, false},
      {u"", u"filesview", false, true},
      {u"", u"\u010Debela", true, false},  // čebela: case folded beyond ASCII
      {u"", u"my-table", true, false},
      {u"", u"we\"ird", true, false},
      {u"", u"name", true, false},      // a table named like a catalogue column
      {u"", u"tbl_name", false, false},  // ... and a name that is only a column
      {u"", u"missing", false, false},
      {u"nosuch", u"Files", false, false},  // an unknown schema answers false
      {u"", u"x\" or 1=1 --", false, false},
  };
  // Both questions are asked of every name, so a table must not pass for a view or the other way
  // round. The connection is closed before each pair and must be closed after it, also when the
  // schema is unknown.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.schema + u"." + c.name));
    EXPECT_EQ(db->TableExists(c.schema, c.name), c.table);
    EXPECT_EQ(db->ViewExists(c.schema, c.name), c.view);
    EXPECT_FALSE(db->Connected());
  }
  // A connection that was open beforehand must stay open; the query closes only what it opened
  // itself.
  db->Open();
  EXPECT_TRUE(db->TableExists(u"files"));
  EXPECT_TRUE(db->Connected());
}

TEST_F(MetadataTest, ExistenceOnAnEncryptedFileWithAWrongOrMissingPasswordIsFalse) {
  auto secret = NewDb("secret.db3");
  // The password is set before the first write, so the file is encrypted from its beginning.
  secret->SetPassword(u"right");
  Run(*secret, "create table Files (a)");
  secret->Close();
  for (const char16_t* password : {u"wrong", u""}) {
    auto other = NewDb("secret.db3");
    other->SetPassword(password);
    // A file that cannot be read answers false like a missing table, without an exception. A false
    // result is therefore no proof that the table does not exist.
    EXPECT_FALSE(other->TableExists(u"Files"));
    EXPECT_FALSE(other->ViewExists(u"Files"));
    EXPECT_FALSE(other->Connected());
  }
}

TEST_F(MetadataTest, ListsOfNames) {
  TStrings list;
  db->GetTableNames(list);
  // Names are ordered by their bytes, not by alphabet: capitals come before small letters, so
  // Order precedes my-table, and the name starting with byte C4 comes last. Views are left out.
  EXPECT_THAT(Lines(list),
              ElementsAre("Empty", "Files", "Keyed", "Order", "my-table", "name", "we\"ird", "\xC4\x8C" "ebela"));
  db->GetViewNames(list, u"main");
  EXPECT_THAT(Lines(list), ElementsAre("FilesView"));
  db->GetFieldNames(list, u"Files");
  EXPECT_THAT(Lines(list), ElementsAre("id", "name", "code"));
  db->GetFieldNames(list, u"main", u"filesview");
  EXPECT_THAT(Lines(list), ElementsAre("id", "name"));
  db->GetFieldNames(list, u"we\"ird");
  EXPECT_THAT(Lines(list), ElementsAre("co\"l", "x"));
  // A missing table is no error here. The list still held two names from the call before, so an
  // empty result shows that it is cleared as well.
  db->GetFieldNames(list, u"missing");
  EXPECT_THAT(Lines(list), IsEmpty());
}

TEST_F(MetadataTest, KeyColumnsComeInDeclarationOrder) {
  struct Case {
    std::u16string table;
    std::vector<std::string> keys;
  } cases[] = {
      {u"Keyed", {"a", "b"}},  // declared as primary key (b, a)
      {u"files", {"id"}},
      {u"we\"ird", {"co\"l"}},
      {u"Empty", {}},
      {u"order", {"group"}},
      {u"FilesView", {}},  // a view has no key
      {u"missing", {}},
  };
  TStrings list;
  // Keys follow the order of the table's columns, not that of the key clause. Keyed declares (b,
  // a), yet a comes first, so a caller cannot learn the key's own order from this list. The list
  // is reused without clearing, which makes the empty results meaningful.
  for (const Case& c : cases) {
    db->GetKeyFieldNames(list, c.table);
    EXPECT_EQ(Lines(list), c.keys) << StringToUtf8(c.table);
  }
}

TEST_F(MetadataTest, ColumnExists) {
  // Column names are compared without regard to case, and views have columns too. A missing table
  // gives false, as a missing column does.
  EXPECT_TRUE(db->ColumnExists(u"Files", u"CODE"));
  EXPECT_TRUE(db->ColumnExists(u"main", u"FilesView", u"name"));
  EXPECT_TRUE(db->ColumnExists(u"we\"ird", u"co\"l"));
  EXPECT_FALSE(db->ColumnExists(u"Files", u"nosuch"));
  EXPECT_FALSE(db->ColumnExists(u"missing", u"id"));
}

TEST_F(MetadataTest, ListsLeaveUpdateModeAndEmptyWhenTheQueryFails) {
  TStrings list;
  int changes = 0;
  // The handler counts notifications. Adding the stale line fires it too, which is why the counter
  // is reset before the call under test.
  list.OnChange = [&](TObject*) { ++changes; };
  list.Add(u"stale");
  changes = 0;
  // An unknown schema throws here, whereas TableExists answers false for one.
  EXPECT_THROW(db->GetTableNames(list, u"nosuch"), Exception);
  // The update mode has to be left even when the query throws; a list stuck in it would hold back
  // its change events from then on.
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(changes, 1);  // one change, when the update mode ended
  EXPECT_FALSE(db->Connected());

  list.Add(u"stale");
  db->GetFieldNames(list, u"missing");
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(MetadataTest, SchemaNamesWithFilesAndMemory) {
  TStrings list;
  db->GetSchemaNames(list, true);
  EXPECT_THAT(Lines(list), ElementsAre("main=" + dir.Path("meta.db3").string()));
  db->Open();
  // An attached schema belongs to the open connection and is gone once it closes, so the
  // connection is opened explicitly first.
  db->Execute(u"attach ':memory:' as scratch");
  db->GetSchemaNames(list);
  EXPECT_THAT(Lines(list), ElementsAre("main", "scratch"));
  db->GetSchemaNames(list, true);
  // A schema without a file is listed as :memory:, the same text that opens one.
  EXPECT_EQ(StringToUtf8(list[1]), "scratch=:memory:");
  EXPECT_TRUE(db->SchemaExists(u"SCRATCH"));
  EXPECT_FALSE(db->SchemaExists(u"other"));

  auto memory = NewDb(":memory:");
  memory->GetSchemaNames(list, true);
  EXPECT_THAT(Lines(list), ElementsAre("main=:memory:"));
}

TEST_F(MetadataTest, RecordCountAndLastRowid) {
  struct Case {
    std::u16string table, filter;
    int32_t count;
  } counts[] = {
      {u"Files", u"", 20},
      {u"files", u"id > 10", 10},
      {u"Files", u"this is not sql", 0},
      {u"missing", u"", 0},
      {u"we\"ird", u"", 1},
      {u"Files\" where 0 --", u"", 0},  // a name, not SQL
  };
  for (const Case& c : counts) {
    // The filter id > 10 leaves 10 of the ids 1 to 20. A broken filter and a missing table both
    // count 0 without an exception, so 0 does not prove an empty table. The last name is quoted as
    // a whole, and no table is called that.
    EXPECT_EQ(db->RecordCount(c.table, c.filter), c.count) << StringToUtf8(c.table + u" " + c.filter);
    EXPECT_FALSE(db->Connected());
  }
  // With three arguments the schema comes first. Two arguments are taken as table and filter, so a
  // count in a schema without a filter needs an empty third argument.
  EXPECT_EQ(db->RecordCount(u"main", u"Files", u"id <= 5"), 5);

  // The results tell three situations apart: -1 for a missing table, 0 for one without rows,
  // otherwise the highest rowid. In we"ird the integer primary key is the rowid, hence 7.
  EXPECT_EQ(db->LastRowid(u"missing"), -1);
  EXPECT_EQ(db->LastRowid(u"Empty"), 0);
  EXPECT_EQ(db->LastRowid(u"files"), 20);
  EXPECT_EQ(db->LastRowid(u"main", u"we\"ird"), 7);
  EXPECT_FALSE(db->Connected());
}

TEST_F(MetadataTest, RecreationScriptOfATableWithIndexAndUniqueConstraint) {
  // Unlike the existence tests and counts, the script functions do not open a closed connection;
  // they answer an empty string, so the caller has to open it first.
  EXPECT_EQ(db->CreateTableSQL(u"Files"), u"");  // closed: nothing, nothing opened
  EXPECT_FALSE(db->Connected());
  db->Open();
  // The script is the drop line, the table's stored text and the text of each index, joined by a
  // blank line and each closed with a semicolon. The drop line takes the name as passed, files,
  // and the rest keeps the stored spelling.
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"files")),
            "drop table if exists files;"
            "\r\n\r\nCREATE TABLE Files (id integer primary key, name text, code text unique);"
            "\r\n\r\n;"  // the engine's own index for the UNIQUE constraint
            "\r\n\r\nCREATE INDEX Files_name ON Files(name);");
  EXPECT_EQ(StringToUtf8(db->CreateViewSQL(u"", u"FilesView")),
            "drop view if exists FilesView;\r\n\r\nCREATE VIEW FilesView AS SELECT id, name FROM Files;");
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"my-table")),
            "drop table if exists \"my-table\";\r\n\r\nCREATE TABLE \"my-table\" (x);");
  // An integer primary key is the rowid itself and needs no index, so no lone semicolon follows
  // here. The untyped key of Order below does get an index of the engine, and with it an entry
  // without text.
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"we\"ird")),
            "drop table if exists \"we\"\"ird\";"
            "\r\n\r\nCREATE TABLE \"we\"\"ird\" (\"co\"\"l\" integer primary key, x);");
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"Order")),
            "drop table if exists \"Order\";\r\n\r\nCREATE TABLE \"Order\" (\"group\" primary key);"
            "\r\n\r\n;");
  EXPECT_EQ(db->CreateTableSQL(u""), u"");
  // A table is looked up by tbl_name alone, which a view has too; a view
  // by its type and name.
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"FilesView")),
            "drop table if exists FilesView;\r\n\r\nCREATE VIEW FilesView AS SELECT id, name FROM Files;");
  // A table's name finds no view, but the drop line is written all the same. A script that is not
  // empty is thus no sign that the object was found.
  EXPECT_EQ(StringToUtf8(db->CreateViewSQL(u"Files")), "drop view if exists Files;");
}

TEST_F(MetadataTest, RecreationScriptDropsAStoredLineBreakAtTheEnd) {
  // The line break before the semicolon is stored as part of the table's text. It is trimmed, or
  // the script's own semicolon would land on a line by itself.
  Run(*db, "CREATE TABLE Tail (a)\r\n;");
  EXPECT_EQ(StringToUtf8(db->CreateTableSQL(u"Tail")), "drop table if exists Tail;\r\n\r\nCREATE TABLE Tail (a);");
}

TEST_F(MetadataTest, RecreationScriptInAnotherSchema) {
  auto other = NewDb("other.db3");
  // Column Ty_id begins with the table's name, so replacing every occurrence would damage the
  // column list. In the index text the prefix goes to the index name and ON Ty stays bare, since
  // SQLite takes no schema there.
  Run(*other,
      "CREATE TABLE Ty (Ty_id int);"
      "CREATE INDEX Ty_i ON Ty(Ty_id);"
      "CREATE TABLE Tq (a, b CHECK (b <> \"Tq\"));"
      "CREATE TABLE \"sp ace\" (a);");
  other->Close();
  // Attaching needs an open connection, and so do the scripts.
  db->Open();
  db->AttachDatabase(dir.File("other.db3"), u"aux");

  struct Case {
    std::u16string schema, name;
    std::string script;
  } cases[] = {
      // Only the first occurrence of the name is qualified, in each text.
      {u"aux", u"Ty",
       "drop table if exists aux.Ty;\r\n\r\nCREATE TABLE aux.Ty (Ty_id int);"
       "\r\n\r\nCREATE INDEX aux.Ty_i ON Ty(Ty_id);"},
      // A quoted occurrence wins over an earlier bare one.
      {u"aux", u"Tq", "drop table if exists aux.Tq;\r\n\r\nCREATE TABLE Tq (a, b CHECK (b <> aux.\"Tq\"));"},
      // schema.name wins over the schema argument.
      {u"ignored", u"aux.Ty",
       "drop table if exists aux.Ty;\r\n\r\nCREATE TABLE aux.Ty (Ty_id int);"
       "\r\n\r\nCREATE INDEX aux.Ty_i ON Ty(Ty_id);"},
      {u"aux", u"sp ace", "drop table if exists aux.\"sp ace\";\r\n\r\nCREATE TABLE aux.\"sp ace\" (a);"},
      // main is written without a prefix.
      {u"main", u"Empty", "drop table if exists Empty;\r\n\r\nCREATE TABLE Empty (v);"},
      {u"other", u"main.Empty", "drop table if exists Empty;\r\n\r\nCREATE TABLE Empty (v);"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringToUtf8(db->CreateTableSQL(c.schema, c.name)), c.script) << StringToUtf8(c.name);
}

TEST_F(MetadataTest, WhichOperationsLeaveAClosedConnectionOpen) {
  TStrings list;
  db->GetTableNames(list);
  db->GetSchemaNames(list);
  db->SchemaExists(u"main");
  db->GetFieldNames(list, u"missing");
  EXPECT_FALSE(db->Connected());
  // Reading the columns of an existing table prepares a statement, which
  // opens the connection; it stays open.
  db->GetFieldNames(list, u"Files");
  // A caller that counts on a closed connection has to close it after reading field names.
  EXPECT_TRUE(db->Connected());
}

TEST_F(MetadataTest, AttachedSchemaQueries) {
  auto other = NewDb("Stock.db3");
  // The key is text, so the rowid is separate from it: the two rows get 1 and 2, and LastRowid
  // answers 2.
  Run(*other, "CREATE TABLE Items (sku text primary key, qty int); INSERT INTO Items VALUES ('a', 1), ('b', 2);");
  other->Close();
  db->Open();
  db->AttachDatabase(dir.File("Stock.db3"), u"my stock");
  TStrings list;
  db->GetTableNames(list, u"my stock");
  EXPECT_THAT(Lines(list), ElementsAre("Items"));
  EXPECT_TRUE(db->TableExists(u"MY STOCK", u"items"));
  // The schema argument limits the search: a table found in the attached file is not reported for
  // main.
  EXPECT_FALSE(db->TableExists(u"main", u"items"));
  db->GetKeyFieldNames(list, u"my stock", u"Items");
  EXPECT_THAT(Lines(list), ElementsAre("sku"));
  EXPECT_EQ(db->RecordCount(u"my stock", u"Items", u"qty > 1"), 1);
  EXPECT_EQ(db->LastRowid(u"my stock", u"Items"), 2);
}
