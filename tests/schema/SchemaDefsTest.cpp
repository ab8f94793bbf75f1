// Attaching and detaching schemas, one by one and through SchemaDefs.
#include <filesystem>

#include "SchemaFixture.h"

using schematest::Lines;
using schematest::SchemaTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every test starts with an open connection on main.db3 and four closed files beside it, each with
// a table T of one row. A count of 1 through a schema name thus shows that the right kind of file
// is behind it and that the name can be used in a query.
class AttachTest : public SchemaTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.Path("sub"));
    for (const char* file : {"sub/Stock.db3", "archive.v2.db", "Drop.db3", "Keep.db3"}) {
      // The connection is freed at the end of each pass, so no other handle holds the files when
      // the tests attach or delete them.
      auto other = NewDb(file);
      Run(*other, "create table T (a); insert into T values (1)");
    }
    db = NewDb("main.db3");
    db->Open();
  }

  std::unique_ptr<TSQLite3Database> db;
};

TEST_F(AttachTest, SchemaNameDefaultsToTheFileStemAndOddNamesAreQuoted) {
  struct Case {
    std::string file;
    std::u16string schema, expected;
  } cases[] = {
      {"sub/Stock.db3", u"", u"Stock"},
      {"archive.v2.db", u"", u"archive.v2"},
      {"Keep.db3", u"my-schema", u"my-schema"},
      {"Drop.db3", u"two words", u"two words"},
  };
  // Without a schema name the stem is used, and only the last extension is cut: archive.v2.db
  // becomes archive.v2. Callers pass odd names plain; the quoting happens inside.
  for (const Case& c : cases) {
    db->AttachDatabase(dir.File(c.file), c.schema);
    EXPECT_TRUE(db->SchemaExists(c.expected)) << c.file;
    EXPECT_EQ(db->RecordCount(c.expected, u"T", u""), 1) << c.file;
  }
  TStrings list;
  db->GetSchemaNames(list, true);
  // The lookup by stock also finds Stock. The expected path is converted to the platform's
  // separators, because the name given here contains a slash.
  EXPECT_EQ(StringToUtf8(list.Values(u"stock")), testsupport::PathUtf8(dir.Path("sub/Stock.db3").make_preferred()));
}

TEST_F(AttachTest, FileAndSchemaNamesWithQuotesCannotChangeTheStatement) {
  // The file name is a value and the schema name an identifier: neither can
  // end the statement or attach anything else. Windows allows no '"' in a
  // file name: there the name holds the quote of SQL values.
#if defined(_WIN32)
  const std::string file = "q' as evil; --.db3";
  const std::u16string schema = u"q' as evil; --";
#else
  const std::string file = "q\" as evil; --.db3";
  const std::u16string schema = u"q\" as evil; --";
#endif
  // The schema name comes from the stem, so the quote in the file name reaches both places of the
  // statement, the file and the schema.
  db->AttachDatabase(dir.File(file), u"");
  EXPECT_TRUE(std::filesystem::exists(dir.Path(file)));
  EXPECT_TRUE(db->SchemaExists(schema));
  // Had the quote ended the name early, the text behind it would have attached the file as evil.
  EXPECT_FALSE(db->SchemaExists(u"evil"));

  db->AttachDatabase(u":memory:", u"odd\"name");
  // SQL written by hand must double the quote in the name, while the connection's methods take the
  // name as it is.
  db->Execute(u"create table \"odd\"\"name\".T (a)");
  EXPECT_TRUE(db->TableExists(u"odd\"name", u"t"));
  db->DetachDatabase(u"odd\"name");
  EXPECT_FALSE(db->SchemaExists(u"odd\"name"));
}

TEST_F(AttachTest, DetachWithAndWithoutDroppingTheFile) {
  db->AttachDatabase(dir.File("Drop.db3"), u"");
  db->AttachDatabase(dir.File("Keep.db3"), u"");
  db->AttachDatabase(u":memory:", u"mem");
  db->AttachDatabase(u":memory:", u"\u010Cebela");
  struct Case {
    std::u16string schema;
    bool drop;
    const char* file;  // the file to look at afterwards, or null
    bool fileStays;
  } cases[] = {
      {u"keep", false, "Keep.db3", true},     // detached, file kept
      {u"DROP", true, "Drop.db3", false},     // detached, file deleted
      {u"mem", true, nullptr, false},         // memory: nothing to delete
      {u"\u010Debela", false, nullptr, false},  // case beyond ASCII
      {u"Stock", true, "sub/Stock.db3", true},  // not attached: nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.schema));
    // The file is deleted only when the schema was really attached: DROP finds Drop whatever its
    // case and removes Drop.db3, but Stock is not attached here, so its file survives the request
    // to drop it.
    db->DetachDatabase(c.schema, c.drop);
    EXPECT_FALSE(db->SchemaExists(c.schema));
    if (c.file != nullptr) {
      EXPECT_EQ(std::filesystem::exists(dir.Path(c.file)), c.fileStays);
    }
  }
  TStrings list;
  db->GetSchemaNames(list);
  EXPECT_THAT(Lines(list), ElementsAre("main"));
}

TEST_F(AttachTest, ClosedConnectionAndEngineErrors) {
  db->AttachDatabase(dir.File("Keep.db3"), u"k");
  try {
    // K collides with the attached k. The error joins the engine's message with the step that
    // failed.
    db->AttachDatabase(dir.File("Drop.db3"), u"K");
    FAIL() << "a schema name in use attached twice";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("already in use"));
    EXPECT_THAT(e.what(), HasSubstr("executing command step"));
  }
  EXPECT_THROW(db->AttachDatabase(dir.File("no/such/folder.db3"), u"x"), Exception);

  db->Close();
  // The component's name becomes the prefix of the error on a closed connection.
  db->SetName(u"dbMain");
  // The plus sign turns each lambda into a plain function pointer. Without it the three would have
  // different types and could not share one braced list.
  for (auto op : {+[](TSQLite3Database& d) { d.AttachDatabase(u"x.db3", u"x"); },
                  +[](TSQLite3Database& d) { d.DetachDatabase(u"x", true); },
                  +[](TSQLite3Database& d) { d.AttachDatabases(); }}) {
    try {
      op(*db);
      ADD_FAILURE() << "no error on a closed connection";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "dbMain: Cannot perform this operation on a closed database");
    }
  }
  db->DetachDatabases();  // only clears flags
}

TEST_F(AttachTest, SchemaDefsActivateOnlyWhileOpenAndEnabled) {
  db->Close();
  TSchemaDef* def = db->SchemaDefs()->AddSchemaDef();
  def->SetSchemaName(u"aux");
  def->SetDatabaseName(dir.File("Keep.db3"));
  EXPECT_TRUE(def->Enabled());
  EXPECT_EQ(def->SQLiteDatabase(), db.get());

  // Activating an item on a closed connection is ignored rather than remembered: the later Open
  // does not make up for it.
  def->SetActive(true);  // closed: stays inactive, no error
  EXPECT_FALSE(def->Active());
  db->Open();
  EXPECT_FALSE(def->Active());  // opening attaches nothing
  EXPECT_FALSE(db->SchemaExists(u"aux"));
  db->AttachDatabases();
  EXPECT_TRUE(def->Active());
  EXPECT_EQ(db->RecordCount(u"aux", u"T", u""), 1);
  // Closing ends every attachment in the engine, so the item's flag has to fall with it. Opening
  // again does not restore it; AttachDatabases or SetActive must be called anew.
  db->Close();
  EXPECT_FALSE(def->Active());
  db->Open();
  EXPECT_FALSE(def->Active());
  EXPECT_FALSE(db->SchemaExists(u"aux"));

  def->SetEnabled(false);
  // A disabled item is skipped without an error.
  db->AttachDatabases();
  EXPECT_FALSE(def->Active());
  def->SetEnabled(true);
  def->SetActive(true);
  EXPECT_TRUE(db->SchemaExists(u"aux"));
  def->SetEnabled(false);  // disabling detaches
  EXPECT_FALSE(def->Active());
  EXPECT_FALSE(db->SchemaExists(u"aux"));
}

TEST_F(AttachTest, ChangingSettingsDetachesUnderTheOldName) {
  TSchemaDef* def = db->SchemaDefs()->AddSchemaDef();
  def->SetSchemaName(u"aux");
  def->SetDatabaseName(dir.File("Keep.db3"));
  def->SetActive(true);
  def->SetSchemaName(u"aux");  // the same value changes nothing
  EXPECT_TRUE(def->Active());

  // A new name on an active item first detaches the schema under the old one, aux, and leaves the
  // item inactive. The caller has to activate it again for the new name to take effect.
  def->SetSchemaName(u"renamed");
  EXPECT_FALSE(def->Active());
  EXPECT_FALSE(db->SchemaExists(u"aux"));
  EXPECT_FALSE(db->SchemaExists(u"renamed"));
  def->SetActive(true);
  EXPECT_TRUE(db->SchemaExists(u"renamed"));

  // Changing the file works the same way, so an active item never shows settings other than those
  // it was attached with.
  def->SetDatabaseName(dir.File("Drop.db3"));
  EXPECT_FALSE(def->Active());
  EXPECT_FALSE(db->SchemaExists(u"renamed"));

  // Without a schema name the item attaches under the file's stem, and
  // deactivating detaches that schema.
  def->SetSchemaName(u"");
  def->SetActive(true);
  EXPECT_TRUE(db->SchemaExists(u"Drop"));
  def->SetActive(false);
  EXPECT_FALSE(db->SchemaExists(u"Drop"));
}

TEST_F(AttachTest, AFailedAttachLeavesTheItemInactive) {
  TSchemaDef* def = db->SchemaDefs()->AddSchemaDef();
  def->SetSchemaName(u"bad");
  def->SetDatabaseName(dir.File("no/such/folder.db3"));
  // A real failure to attach is thrown, in contrast to activating on a closed connection, and
  // AttachDatabases passes it on too. The flag is set only after success.
  EXPECT_THROW(def->SetActive(true), Exception);
  EXPECT_FALSE(def->Active());
  EXPECT_THROW(db->AttachDatabases(), Exception);
  EXPECT_FALSE(def->Active());
}

TEST_F(AttachTest, ItemTakesEmptySettingsFromAnotherConnectionAndLetsGoWhenItIsFreed) {
  TComponent form;
  TSQLite3Database* conn = new TSQLite3Database(&form);
  conn->SetDatabaseName(dir.File("main.db3"));
  auto* other = new TSQLite3Database(&form);
  other->SetDatabaseName(dir.File("sub/Stock.db3"));
  other->SetSchemaName(u"linked");

  conn->Open();
  TSchemaDef* def = conn->SchemaDefs()->AddSchemaDef();
  // The item has neither a schema name nor a file of its own, so both are taken from the linked
  // connection, which itself need not be open.
  def->SetDatabase(other);
  EXPECT_EQ(StringToUtf8(def->EffectiveSchemaName()), "linked");
  def->SetActive(true);
  TStrings list;
  conn->GetSchemaNames(list, true);
  EXPECT_EQ(StringToUtf8(list.Values(u"linked")), testsupport::PathUtf8(dir.Path("sub/Stock.db3").make_preferred()));

  // Freeing the linked connection clears the pointer in the item and detaches the schema, while
  // conn stays open.
  delete other;
  EXPECT_EQ(def->Database(), nullptr);
  EXPECT_FALSE(def->Active());
  EXPECT_FALSE(conn->SchemaExists(u"linked"));
}

TEST_F(AttachTest, ALinkIsClearedEvenWhenDetachingFails) {
  auto other = std::make_unique<TSQLite3Database>();
  other->SetDatabaseName(dir.File("Keep.db3"));
  other->SetSchemaName(u"linked");
  TSchemaDef* def = db->SchemaDefs()->AddSchemaDef();
  def->SetDatabase(other.get());
  def->SetActive(true);

  // A running query holds the schema: it cannot be detached now.
  TSQLite3Stmt reading(db.get());
  reading.Prepare(u"select a from linked.T");
  // The statement has to stand on a row, since only a running query keeps the engine from
  // detaching; the rest of the test would mean nothing otherwise.
  ASSERT_EQ(reading.Step(), SQLITE_ROW);
  // The link must go in any case, as it would point to a freed object. The flag stays true because
  // the schema is in fact still attached, and the failed detach does not surface as an exception.
  other.reset();
  EXPECT_EQ(def->Database(), nullptr);
  EXPECT_TRUE(def->Active());
  EXPECT_TRUE(db->SchemaExists(u"linked"));

  reading.Unprepare();
  // The item's own settings are empty and the link is gone, so the name to detach can only be the
  // one kept from the time of attaching.
  def->SetActive(false);  // detaches the schema it was attached under
  EXPECT_FALSE(db->SchemaExists(u"linked"));
}

TEST_F(AttachTest, SchemaDefsLookupAndCopy) {
  TSchemaDefs* defs = db->SchemaDefs();
  TSchemaDef* a = defs->AddSchemaDef();
  a->SetSchemaName(u"Alpha");
  a->SetDatabaseName(dir.File("Keep.db3"));
  TSchemaDef* b = defs->AddSchemaDef();
  b->SetEnabled(false);
  b->SetDatabase(db.get());  // its effective name would be the connection's
  EXPECT_EQ(defs->FindBySchemaName(u"ALPHA"), a);
  // The search compares the item's own schema name, not the effective one, and therefore finds b
  // under the empty name.
  EXPECT_EQ(defs->FindBySchemaName(u""), b);
  EXPECT_EQ(defs->FindBySchemaName(u"beta"), nullptr);
  EXPECT_EQ(defs->GetOwner(), db.get());
  // The source item is activated so that an inactive copy shows the flag was left behind.
  a->SetActive(true);

  auto copy = NewDb("copy.db3");
  // The copy gets items of its own that belong to the new connection, but a linked database is
  // taken over as the same pointer.
  copy->SetSchemaDefs(defs);
  ASSERT_EQ(copy->SchemaDefs()->Count(), 2);
  TSchemaDef* c = copy->SchemaDefs()->Items(0);
  EXPECT_EQ(c->SQLiteDatabase(), copy.get());
  EXPECT_EQ(StringToUtf8(c->SchemaName()), "Alpha");
  EXPECT_EQ(c->DatabaseName(), a->DatabaseName());
  EXPECT_FALSE(c->Active());  // the flag is never copied
  EXPECT_FALSE(copy->SchemaDefs()->Items(1)->Enabled());
  EXPECT_EQ(copy->SchemaDefs()->Items(1)->Database(), db.get());

  // Assigning by index copies the values of a into the existing item; the list keeps its two
  // items, so index 2 is out of range.
  copy->SchemaDefs()->SetItems(1, a);
  EXPECT_EQ(StringToUtf8(copy->SchemaDefs()->Items(1)->SchemaName()), "Alpha");
  EXPECT_THROW(copy->SchemaDefs()->Items(2), EListError);

  TStrings notDefs;
  // A string list cannot take over schema items, and the mismatch is reported as a conversion
  // error.
  EXPECT_THROW(notDefs.Assign(defs), EConvertError);
}
