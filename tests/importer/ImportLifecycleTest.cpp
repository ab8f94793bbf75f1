// The import as a whole: its checks, its events in order, the transaction
// around it, what it puts back after success and failure, the links to
// connection and dataset, and the connection's shortcuts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ImporterFixture.h"
#include "TestSupport.h"
#include "qx_SQLite3Query.h"
#include "ui/UserInterface.h"

namespace importertest {
namespace {

// Each case starts from a complete importer and takes parts away, so the message can only come
// from what is missing. The checks run before the first state event and before the dataset is
// opened.
TEST_F(ImporterTest, ExecuteChecksItsPartsFirstAndChangesNothing) {
  struct Case {
    std::function<void(TSQLite3Importer&)> unset;
    const char16_t* message;
  };
  // The messages are compared whole, so a change to their wording in the importer has to be made
  // here as well.
  const Case cases[] = {
      {[](TSQLite3Importer& i) { i.SetDatabase(nullptr); }, u"Missing dabatase"},
      {[](TSQLite3Importer& i) { i.SetDataSet(nullptr); }, u"Missing dataset"},
      {[](TSQLite3Importer& i) { i.SetTableName(u""); }, u"TableName missing"},
      // The first missing part is the one reported.
      {[](TSQLite3Importer& i) {
         // The dataset is cleared first, yet the connection is reported: the order of the checks
         // decides, not the order of clearing.
         i.SetDataSet(nullptr);
         i.SetDatabase(nullptr);
       },
       u"Missing dabatase"},
  };
  Define({{u"N", ftInteger}});
  // The import opens a closed dataset, so one that is still closed afterwards shows that the
  // checks came earlier.
  ds.Close();
  for (const Case& c : cases) {
    TSQLite3Importer run;
    run.SetDatabase(db.get());
    run.SetDataSet(&ds);
    run.SetTableName(u"T");
    int events = 0;
    run.OnStateChange = [&](TSQLite3Importer*, TSQLite3ImporterState) { ++events; };
    c.unset(run);
    EXPECT_EQ(ErrorText([&] { run.Execute(true); }), c.message);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(ds.Active());
  }
}

// Execute(false) leaves out only the table state and still reports the index state. CreateTable
// called alone reports its own state without a begin or an end.
TEST_F(ImporterTest, StatesComeInTheirOrder) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2});
  std::vector<TSQLite3ImporterState> states;
  importer.OnStateChange = [&](TSQLite3Importer* sender, TSQLite3ImporterState state) {
    EXPECT_EQ(sender, &importer);
    states.push_back(state);
  };
  using S = std::vector<TSQLite3ImporterState>;
  ds.First();
  importer.Execute(true);
  EXPECT_EQ(states, (S{isBeginImport, isCreateTable, isInsert, isCreateIndex, IsEndImport}));
  states.clear();
  ds.First();
  // Inserts into the table T that the run before created.
  importer.Execute(false);
  EXPECT_EQ(states, (S{isBeginImport, isInsert, isCreateIndex, IsEndImport}));
  states.clear();
  importer.CreateTable();
  EXPECT_EQ(states, S{isCreateTable});
  // A failure stops the sequence where it happened; the end still comes.
  states.clear();
  // Throws at the first record, so the index state is never reached.
  importer.OnProgress = [](TSQLite3Importer*, int32_t) { throw std::runtime_error("stop"); };
  ds.First();
  EXPECT_THROW(importer.Execute(true), std::runtime_error);
  EXPECT_EQ(states, (S{isBeginImport, isCreateTable, isInsert, IsEndImport}));
}

TEST_F(ImporterTest, AFailingProgressHandlerUndoesTheWholeImport) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2, 3});
  // Fails at the second record, when there is already work to undo.
  importer.OnProgress = [](TSQLite3Importer*, int32_t position) {
    if (position == 2) throw std::runtime_error("cancelled");
  };
  // A table made by the import is gone again.
  ds.First();
  EXPECT_THROW(importer.Execute(true), std::runtime_error);
  EXPECT_FALSE(TableExists(u"T"));
  EXPECT_FALSE(db->InTransaction());
  // A table of that name that was there keeps its rows.
  db->Execute(u"create table T (OLD text); insert into T values ('kept')");
  ds.First();
  EXPECT_THROW(importer.Execute(true), std::runtime_error);
  // The import's own T has a column N and no OLD, so this select works only if the rollback
  // brought the former table back.
  EXPECT_EQ(Column(u"select OLD from T"), u"kept");
}

// The import ends a transaction that the caller began. On success the caller's earlier changes are
// committed with it, and on failure they are lost with it, so the caller has nothing left to
// commit or roll back.
TEST_F(ImporterTest, TheCallersTransactionIsJoinedAndEndedWithTheImport) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2});
  db->Execute(u"create table LOG (S text)");
  struct Case {
    bool fail;
    const char16_t* log;
    bool table;
  };
  const Case cases[] = {{false, u"before", true}, {true, u"", false}};
  for (const Case& c : cases) {
    // Runs before the transaction starts, so the rollback of the failing case cannot bring back
    // the log row and the table of the first case.
    db->Execute(u"delete from LOG; drop table if exists T");
    db->StartTransaction(tbImmediate);
    db->Execute(u"insert into LOG values ('before')");
    importer.OnProgress = [&](TSQLite3Importer*, int32_t) {
      if (c.fail) throw std::runtime_error("fail");
    };
    ds.First();
    if (c.fail) {
      EXPECT_THROW(importer.Execute(true), std::runtime_error);
    } else {
      EXPECT_EQ(importer.Execute(true), 2);
    }
    // Committed with the import, or rolled back with it.
    EXPECT_FALSE(db->InTransaction()) << c.fail;
    EXPECT_EQ(Column(u"select S from LOG"), c.log) << c.fail;
    EXPECT_EQ(TableExists(u"T"), c.table) << c.fail;
  }
}

// Connection, dataset and controls are put back as they were, after
// success and after failure.
TEST(ImporterState, ConnectionDataSetAndControlsAreRestored) {
  // disabled means that the caller had switched the controls off before the import, and fail that
  // the progress handler throws.
  struct Case {
    bool connected, active, disabled, fail;
  };
  const Case cases[] = {
      {false, false, false, false}, {false, false, false, true}, {true, true, true, false},
      {true, true, true, true},     {false, true, false, true},  {true, false, true, false},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    // The four flags, such as 0101, name the database file as well as the case. No two cases share
    // a combination, so none meets a table left by another.
    const std::string label = std::to_string(c.connected) + std::to_string(c.active) +
                              std::to_string(c.disabled) + std::to_string(c.fail);
    TSQLite3Database db;
    db.SetDatabaseName(dir.File("state" + label + ".db3"));
    TClientDataSet ds;
    ds.FieldDefs().Add(u"N", ftInteger);
    ds.CreateDataSet();
    for (int v : {1, 2, 3}) {
      ds.Append();
      ds.FieldByName(u"N")->SetAsInteger(v);
      ds.Post();
    }
    ds.SetRecNo(2);
    // Closing gives up the position. The import then opens the dataset at its first record and
    // takes all 3, while a dataset left open on record 2 gives 2.
    if (!c.active) ds.Close();
    if (c.disabled) ds.DisableControls();
    db.SetConnected(c.connected);

    TSQLite3Importer importer;
    importer.SetDatabase(&db);
    importer.SetDataSet(&ds);
    importer.SetTableName(u"T");
    bool sawOpen = false;
    importer.OnProgress = [&](TSQLite3Importer*, int32_t) {
      // While records are being imported the connection and the dataset are open and the controls
      // are off, whatever the caller's state was.
      sawOpen = db.Connected() && ds.Active() && ds.ControlsDisabled();
      if (c.fail) throw std::runtime_error("fail");
    };
    if (c.fail) {
      EXPECT_THROW(importer.Execute(true), std::runtime_error) << label;
    } else {
      EXPECT_EQ(importer.Execute(true), c.active ? 2 : 3) << label;
    }

    EXPECT_TRUE(sawOpen) << label;
    EXPECT_EQ(db.Connected(), c.connected) << label;
    EXPECT_EQ(ds.Active(), c.active) << label;
    EXPECT_EQ(ds.ControlsDisabled(), c.disabled) << label;
    // A closed dataset has no position to compare.
    if (c.active) {
      EXPECT_EQ(ds.RecNo(), 2) << label;
    }
    // Disabling is counted. One call must be enough to undo the caller's own, which shows that the
    // importer matched each of its disables with an enable.
    if (c.disabled) ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled()) << label;
    EXPECT_EQ(db.IntResult(u"select count(*) from T"), c.fail ? 0 : (c.active ? 2 : 3)) << label;
    db.Close();
  }
}

TEST_F(ImporterTest, WaitCursorAndMessagePumpDuringTheImport) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2, 3});
  int pumped = 0;
  // The handler belongs to the whole application and refers to a local counter, so it has to be
  // removed before the test ends.
  Application::SetProcessMessagesHandler([&] { ++pumped; });
  // A cursor other than the default tells restoring the former one apart from a plain reset to
  // crDefault.
  Screen().SetCursor(crHourGlass);
  TCursor during = crDefault;
  importer.OnProgress = [&](TSQLite3Importer*, int32_t) { during = Screen().Cursor(); };
  ds.First();
  importer.Execute(true);
  EXPECT_EQ(during, crSQLWait);
  EXPECT_EQ(Screen().Cursor(), crHourGlass);
  // One call for each of the three records.
  EXPECT_EQ(pumped, 3);
  // Without them: no pump, no wait cursor.
  importer.SetProcessMessages(false);
  // The wait cursor is an option of the connection, the message pump one of the importer.
  db->SetUseWaitCursor(false);
  ds.First();
  importer.Execute(true);
  // Now the caller's cursor stays on during the import. The value changed from crSQLWait, so the
  // handler did run again.
  EXPECT_EQ(during, crHourGlass);
  EXPECT_EQ(pumped, 3);
  Application::SetProcessMessagesHandler(nullptr);
  Screen().SetCursor(crDefault);
}

// The importer owns neither part. When one is destroyed its link becomes null, and the link to the
// other stays.
TEST_F(ImporterTest, RemovedConnectionAndDataSetAreLetGo) {
  auto other = std::make_unique<TSQLite3Database>();
  auto source = std::make_unique<TClientDataSet>();
  importer.SetDatabase(other.get());
  importer.SetDataSet(source.get());
  other.reset();
  EXPECT_EQ(importer.Database(), nullptr);
  EXPECT_EQ(importer.DataSet(), source.get());
  source.reset();
  EXPECT_EQ(importer.DataSet(), nullptr);
  // An importer freed first leaves nothing behind in the connection.
  {
    // Destroyed at the end of the block while db lives on, the opposite order to the one above.
    TSQLite3Importer shortLived;
    shortLived.SetDatabase(db.get());
  }
}

TEST(ImporterDesign, ImporterAndQueryFindTheConnectionOfAnImporterInTheDesigner) {
  // Declared before db and so destroyed after it: the components that form owns outlive the
  // connection they point to and depend on being told of its end.
  TComponent form;
  TSQLite3Database db;
  // Has to be set before the components are created, because they look for a connection in their
  // constructors.
  form.SetDesigning(true);
  auto* first = new TSQLite3Importer(&form);
  EXPECT_EQ(first->Database(), nullptr);  // nothing to find yet
  first->SetDatabase(&db);
  // db has no owner, so the search through form can reach it only by way of the first importer.
  auto* second = new TSQLite3Importer(&form);
  EXPECT_EQ(second->Database(), &db);
  auto* query = new TSQLite3Query(&form);
  EXPECT_EQ(query->Database(), &db);
  // Outside the designer nothing is looked for.
  TComponent plain;
  auto* third = new TSQLite3Importer(&plain);
  EXPECT_EQ(third->Database(), nullptr);
}

// Both checks come before the old table is dropped, so a refused call costs no data.
TEST_F(ImporterTest, CreateTableWithoutFieldsKeepsTheOldTable) {
  db->Execute(u"create table T (OLD text); insert into T values ('kept')");
  TClientDataSet closed;  // closed, no persistent fields: no fields at all
  // A definition alone does not count as a field; the closed dataset has not built any from it.
  closed.FieldDefs().Add(u"N", ftInteger);
  EXPECT_EQ(ErrorText([&] { db->CreateTableFrom(&closed, u"T"); }), u"DataSet has no fields");
  EXPECT_EQ(ErrorText([&] { db->CreateTableFrom(nullptr, u"T"); }), u"Missing dataset");
  EXPECT_EQ(Column(u"select OLD from T"), u"kept");
}

TEST(ImporterShortcuts, CreateTableFromImportDataSetAndImportData) {
  testsupport::TempDir dir;
  TSQLite3Database db;
  db.SetDatabaseName(dir.File("shortcuts.db3"));
  TClientDataSet ds;
  ds.FieldDefs().Add(u"A", ftString, 5);
  ds.FieldDefs().Add(u"B", ftInteger);
  ds.CreateDataSet();
  for (int v : {1, 2}) {
    ds.Append();
    ds.FieldByName(u"A")->SetAsString(u"k" + IntToStr(v));
    ds.FieldByName(u"B")->SetAsInteger(v);
    ds.Post();
  }
  ds.First();

  // Only the table; a closed connection is opened and stays open.
  db.CreateTableFrom(&ds, u"T1", u"A");
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(db.VarResult(u"select sql from sqlite_master where name='T1'").AsString(),
            u"CREATE TABLE T1 (\r\n  A varchar(5),\r\n  B integer,\r\n  primary key (A))");
  EXPECT_EQ(db.IntResult(u"select count(*) from T1"), 0);
  EXPECT_EQ(ds.RecNo(), 1);

  // Table and records, with the key and the options.
  EXPECT_EQ(db.ImportDataSet(&ds, u"T2", u"A", u"QuotedNames collate:nocase"), 2);
  EXPECT_EQ(db.VarResult(u"select sql from sqlite_master where name='T2'").AsString(),
            u"CREATE TABLE \"T2\" (\r\n  \"A\" varchar(5),\r\n  \"B\" integer,\r\n  primary key (\"A\"))");
  // The values 1 and 2 add up to 3, so both records arrived.
  EXPECT_EQ(db.IntResult(u"select sum(B) from T2"), 3);

  // Records into the existing table, or a new one without a key.
  ds.SetRecNo(2);
  EXPECT_EQ(db.ImportData(&ds, u"T1", false), 1);
  EXPECT_EQ(db.IntResult(u"select B from T1"), 2);
  ds.First();
  EXPECT_EQ(db.ImportData(&ds, u"T3", true), 2);
  EXPECT_EQ(db.VarResult(u"select sql from sqlite_master where name='T3'").AsString(),
            u"CREATE TABLE T3 (\r\n  A varchar(5) collate systemnocase,\r\n  B integer)");
  // A failing shortcut passes the error on.
  EXPECT_EQ(ErrorText([&] { db.ImportData(&ds, u"", true); }), u"TableName missing");
}

}  // namespace
}  // namespace importertest
