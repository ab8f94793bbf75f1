// Query parameters, commands and the master/detail link.
#include "QueryFixture.h"
#include "db/DataSource.h"

namespace {

using querytest::ErrorOf;

class QueryParams : public querytest::QueryTest {
 protected:
  // All columns are nullable, so a test may insert DESTNAME alone and leave the other five null.
  void SetUp() override {
    db.Execute(u"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text,"
               u" FILE blob)");
  }
  // Fills the SQL text and nothing more: preparing is left to SetPrepared or to ExecSQL. Add
  // appends, so a second call without clearing the text first would leave two statements in it.
  void PrepareInsert() {
    query.SQL().Add(u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)");
    query.SQL().Add(u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)");
  }
};

TEST_F(QueryParams, ThePackageInsertBindsSixEntriesByPosition) {
  PrepareInsert();
  ASSERT_EQ(query.Params().Count(), 6);
  // Prepared ahead of the loop, the one statement serves both rows, and ExecSQL must hand it back
  // still prepared. In the next test ExecSQL prepares for itself and therefore unprepares again.
  query.SetPrepared(true);
  for (int row = 0; row < 2; ++row) {
    query.ParamByName(u"DESTDIR").SetAsString(u"{app}\\Lumar");
    query.ParamByName(u"DESTNAME").SetAsString(row == 0 ? u"Lumar.exe" : u"Šola.txt");
    query.ParamByName(u"FLAGS").Clear();
    query.ParamByName(u"ATTRIBS").SetAsString(u"hidden");
    query.ParamByName(u"COMPONENTS").Clear();
    // The last byte is the row number, so the second row stores 01 02 01. The hex check on rowid 2
    // would notice a blob left over from the first pass.
    query.ParamByName(u"FILE").SetAsBlob({1, 2, static_cast<uint8_t>(row)});
    EXPECT_EQ(query.ExecSQL(), 1);
    EXPECT_TRUE(query.Prepared());
  }
  query.SetPrepared(false);
  EXPECT_EQ(db.VarResult(u"select group_concat(DESTNAME) from FILES").AsString(), u"Lumar.exe,Šola.txt");
  EXPECT_EQ(db.IntResult(u"select count(*) from FILES where FLAGS is null and COMPONENTS is null"), 2);
  EXPECT_EQ(db.VarResult(u"select hex(FILE) from FILES where rowid = 2").AsString(), u"010201");
}

TEST_F(QueryParams, ExecSqlLeavesAnUnpreparedQueryUnpreparedAndAnswersTheChangeCount) {
  PrepareInsert();
  // None of the six parameters has been given a value, yet the insert runs and counts one changed
  // row.
  EXPECT_EQ(query.ExecSQL(), 1);
  EXPECT_FALSE(query.Prepared());
  query.SQL().SetText(u"select * from FILES");
  // A select changes no rows, and SQLite keeps the count of the last insert, update or delete, so
  // the answer stays 1 rather than dropping to 0.
  EXPECT_EQ(query.ExecSQL(), 1);  // the last insert's count
  EXPECT_FALSE(query.Prepared());
}

TEST_F(QueryParams, ExecSqlAndExecuteNeedAClosedQuery) {
  query.SetName(u"quInsert");
  query.Open(u"select 1");
  EXPECT_EQ(ErrorOf([&] { query.ExecSQL(); }), "quInsert: Cannot perform this operation on an open dataset");
  EXPECT_EQ(ErrorOf([&] { query.Execute(); }), "quInsert: Cannot perform this operation on an open dataset");
  // Both calls are refused before they touch the cursor, so the open result survives the two
  // errors.
  EXPECT_TRUE(query.Active());
  TSQLite3Query orphan;
  orphan.SQL().SetText(u"select 1");
  EXPECT_EQ(ErrorOf([&] { orphan.Execute(); }), "Missing dabatase");
  EXPECT_EQ(ErrorOf([&] { orphan.ExecSQL(); }), "Missing dabatase");
}

TEST_F(QueryParams, AFailingCommandIsUnpreparedAgain) {
  query.SQL().SetText(u"insert into NOPE values(:a)");
  EXPECT_NE(ErrorOf([&] { query.ExecSQL(); }).find("no such table: NOPE"), std::string::npos);
  EXPECT_FALSE(query.Prepared());
  query.SQL().SetText(u"insert into FILES(DESTNAME) values(:a)");
  query.Params()[0].SetAsString(u"x");
  // The statement has one placeholder but the list now holds two parameters. Binding goes by
  // position, so the second value aims at index 2, which SQLite rejects as out of range. This
  // failure comes after a successful prepare, unlike the missing table above, and must still end
  // unprepared.
  query.Params().AddParam(u"surplus", ftInteger).SetAsInteger(1);
  EXPECT_NE(ErrorOf([&] { query.ExecSQL(); }).find("bind_int"), std::string::npos);
  EXPECT_FALSE(query.Prepared());
}

TEST_F(QueryParams, ChangingTheSqlKeepsTheValuesOfSurvivingNamesAndCloses) {
  query.SQL().SetText(u"select :a, :b");
  query.ParamByName(u"a").SetAsInteger(1);
  query.ParamByName(u"b").SetAsString(u"two");
  query.Open();
  // Values follow names, without regard to case, and not positions: b moves from index 1 to index
  // 0 and keeps "two", a is dropped, and c is new and so null. Setting the text also closes the
  // open query.
  query.SQL().SetText(u"select :B as B, :c as C");
  EXPECT_FALSE(query.Active());
  ASSERT_EQ(query.Params().Count(), 2);
  EXPECT_EQ(query.Params()[0].AsString(), u"two");
  EXPECT_TRUE(query.Params()[1].IsNull());
  query.Open();
  EXPECT_EQ(F(u"B").AsString(), u"two");
  EXPECT_TRUE(F(u"C").IsNull());
  EXPECT_EQ(ErrorOf([&] { query.ParamByName(u"zz"); }), "Parameter 'zz' not found");
}

TEST_F(QueryParams, WithoutParamCheckTheTextGoesToTheEngineUnchanged) {
  // With the check off no parameters are collected, so nothing is bound. SQLite itself accepts
  // both placeholders and reads an unbound one as null.
  query.SetParamCheck(false);
  query.SQL().SetText(u"select :x as X, ?1 as Y");
  EXPECT_EQ(query.Params().Count(), 0);
  query.Open();
  EXPECT_TRUE(F(u"X").IsNull());
}

TEST_F(QueryParams, ExecuteRunsAWholeScriptAndOpenTakesATextItself) {
  query.SQL().SetText(u"insert into FILES(DESTNAME) values('a'); insert into FILES(DESTNAME) values('b')");
  query.Execute();
  query.Open(u"select count(*) as N from FILES");
  EXPECT_EQ(F(u"N").AsInteger(), 2);
  // The SQL is kept as a list of lines, and its text ends each line with a line break, the last
  // one included.
  EXPECT_EQ(query.PSGetCommandText(), u"select count(*) as N from FILES\r\n");
}

TEST_F(QueryParams, ProviderOperations) {
  db.Execute(u"create table K(A int, B text, C int, primary key(A, B))");
  query.Open(u"select * from K");
  EXPECT_EQ(query.PSGetKeyFields(), u"A;B");
  EXPECT_EQ(query.PSGetTableName(), u"\"main\".\"K\"");
  query.Close();
  // The table name can still be found after closing, and asking for it must not leave the query
  // prepared, as the next check shows.
  EXPECT_EQ(query.PSGetTableName(), u"\"main\".\"K\"");
  EXPECT_FALSE(query.Prepared());
  TParams params;
  params.AddParam(u"a", ftInteger).SetAsInteger(5);
  params.AddParam(u"b", ftString).SetAsString(u"x");
  EXPECT_EQ(query.PSExecuteStatement(u"insert into K(A, B) values(?, ?)", &params), 1);
  std::unique_ptr<TDataSet> result;
  TParams key;
  key.AddParam(u"a", ftInteger).SetAsInteger(5);
  // This overload hands the rows back as a new dataset owned by the unique_ptr. The key value is
  // matched to the question mark by position.
  query.PSExecuteStatement(u"select B from K where A = ?", &key, result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->FieldByName(u"B")->AsString(), u"x");
  query.PSStartTransaction();
  EXPECT_TRUE(query.PSInTransaction());
  query.PSEndTransaction(false);
  EXPECT_FALSE(query.PSInTransaction());
}

// --- master/detail ------------------------------------------------------------

class MasterDetail : public querytest::QueryTest {
 protected:
  // The query of the base fixture plays the detail, and its :ID takes the value of the master
  // field of that name. Master record 1 owns items a and b, record 2 owns c. Both datasets are
  // left closed for the tests to open.
  void SetUp() override {
    db.Execute(u"create table M(ID integer, NAME text); create table D(MID integer, ITEM text);"
               u"insert into M values(1, 'one'); insert into M values(2, 'two');"
               u"insert into D values(1, 'a'); insert into D values(1, 'b'); insert into D values(2, 'c')");
    master.SetDatabase(&db);
    master.SQL().SetText(u"select ID, NAME from M order by ID");
    source.SetDataSet(&master);
    query.SQL().SetText(u"select ITEM from D where MID = :ID order by ITEM");
    query.SetDataSource(&source);
  }
  // Reads from the current record to the end and leaves the query there. It cannot go back, so a
  // second call finds rows only if the detail has been run again in between.
  std::vector<std::u16string> Items() {
    std::vector<std::u16string> items;
    for (; !query.Eof(); query.Next()) items.push_back(F(u"ITEM").AsString());
    return items;
  }

  // Destruction runs in reverse: source, then master, then the query in the base class. The detail
  // thus outlives its data source and has to cope with the link going away.
  TSQLite3Query master;
  TDataSource source;
};

TEST_F(MasterDetail, TheDetailFollowsTheMastersCurrentRecord) {
  master.Open();
  query.Open();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"a", u"b"}));
  master.Next();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"c"}));
  EXPECT_EQ(FieldTypeName(query.Params()[0].DataType()), u"ftInteger");
  // A value copied from the master does not count as bound, which leaves it open to replacement at
  // the next master move. A value set by the program, as in the next test, stays.
  EXPECT_FALSE(query.Params()[0].Bound());
}

TEST_F(MasterDetail, AValueTheProgramSetIsNotOverwritten) {
  master.Open();
  query.ParamByName(u"ID").SetAsInteger(2);
  query.Open();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"c"}));
  // Reopening puts the master back on record 1, whose items are a and b. Getting c again shows
  // that the detail was rerun and that the value 2 was kept.
  master.Close();
  master.Open();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"c"}));
}

TEST_F(MasterDetail, AParameterNameThatNoMasterFieldHasFailsTheOpen) {
  master.SetName(u"quMaster");
  master.Open();
  query.SQL().SetText(u"select ITEM from D where MID = :MASTER_ID");
  // The lookup fails in the master, so the message carries the master's name and not that of the
  // query being opened.
  EXPECT_EQ(ErrorOf([&] { query.Open(); }), "quMaster: Field 'MASTER_ID' not found");
  EXPECT_FALSE(query.Active());
  query.SQL().SetText(u"select ITEM from D where MID = :ID order by ITEM");
  query.Open();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST_F(MasterDetail, ALinkBackToTheQueryIsRefused) {
  query.SetName(u"quDetail");
  TDataSource detailSource;
  detailSource.SetDataSet(&query);
  // SetUp already made the query a detail of master, so this link would close the loop master,
  // query, master. The second attempt makes the query its own master. A refused call must leave
  // the earlier link in place: none for master, source for the query.
  EXPECT_EQ(ErrorOf([&] { master.SetDataSource(&detailSource); }), "Circular datalinks are not allowed");
  EXPECT_EQ(ErrorOf([&] { query.SetDataSource(&detailSource); }), "quDetail: Circular datalinks are not allowed");
  EXPECT_EQ(master.DataLink()->DataSource(), nullptr);
  EXPECT_EQ(query.DataLink()->DataSource(), &source);
  EXPECT_EQ(query.DataLink()->GetDetailDataSet(), &query);
}

}  // namespace
