// TSQLite3Query over a real database: opening and walking, field names and
// types, values of every field type, NULLs, origins, refresh, and the bad
// inputs that must fail clearly and leave the query closed and reusable.
#include <cmath>

#include "QueryFixture.h"
#include "db/FieldDefs.h"
#include "text/CodePage.h"

namespace {

using querytest::ErrorOf;

class Query : public querytest::QueryTest {};

TEST_F(Query, WalksEveryRowWithNextAndReadsTypedValues) {
  db.Execute(u"create table T(ID integer primary key, NAME varchar(20), PRICE double, DATA blob);"
             u"insert into T values(1, 'one', 1.5, x'0102');"
             u"insert into T values(2, 'two', 2.25, null)");
  Open(u"select * from T order by ID");
  // Rows are fetched as the walk goes on, so their number is not known in advance and -1 is the
  // answer.
  EXPECT_EQ(query.RecordCount(), -1);
  std::vector<std::u16string> names;
  double sum = 0;
  for (; !query.Eof(); query.Next()) {
    names.push_back(F(u"NAME").AsString());
    sum += F(u"PRICE").AsFloat();
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_DOUBLE_EQ(sum, 3.75);
  EXPECT_EQ(FieldTypeName(F(u"ID").DataType()), u"ftInteger");
  EXPECT_EQ(FieldTypeName(F(u"NAME").DataType()), u"ftString");
  EXPECT_EQ(F(u"NAME").Size(), 20);
  EXPECT_EQ(FieldTypeName(F(u"PRICE").DataType()), u"ftFloat");
  EXPECT_EQ(FieldTypeName(F(u"DATA").DataType()), u"ftBlob");
  EXPECT_FALSE(F(u"NAME").Required());
}

TEST_F(Query, AResultWithoutRowsIsAtItsEndAtOnce) {
  Open(u"select 1 as A, 'x' as B where 0");
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.IsEmpty());
  // With no row there is no stored value to take a type from, and an expression has no declared
  // type either. The column therefore keeps the provisional wide string of 8192 characters.
  EXPECT_EQ(FieldTypeName(F(u"B").DataType()), u"ftWideString");
  EXPECT_EQ(F(u"B").Size(), 8192);
  EXPECT_TRUE(F(u"A").IsNull());
}

TEST_F(Query, RepeatedColumnNamesAreMadeUnique) {
  Open(u"select 1 as ID, 2 as ID, 3 as id, 4 as ID_1");
  std::vector<std::u16string> names;
  for (int i = 0; i < query.FieldCount(); ++i) names.push_back(query.Fields()[i]->FieldName());
  // Names are compared without regard to case. The second ID becomes ID_1; for id both the plain
  // name and id_1 are then taken, giving id_2; the real ID_1 now collides with the generated one
  // and becomes ID_1_1.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ID", u"ID_1", u"id_2", u"ID_1_1"}));
  EXPECT_EQ(query.FieldByName(u"ID_1_1")->AsInteger(), 4);
}

TEST_F(Query, OriginsNameSchemaTableAndColumnQuotedWhereNeeded) {
  db.Execute(u"create table \"my table\"(col text, \"a.b\" int)");
  db.Execute(u"insert into \"my table\" values('v', 1)");
  Open(u"select col, \"a.b\", col || 'x' as expr from \"my table\"");
  // Parts are quoted only where needed: main and col stay bare, the table name has a space, and in
  // "a.b" the dot would otherwise read as a separator. An expression comes from no column and has
  // an empty origin.
  EXPECT_EQ(F(u"col").Origin(), u"main.\"my table\".col");
  EXPECT_EQ(F(u"a.b").Origin(), u"main.\"my table\".\"a.b\"");
  EXPECT_EQ(F(u"expr").Origin(), u"");
}

TEST_F(Query, FieldDeclTypeAnswersOnlyForColumnsOfAnOpenQuery) {
  db.Execute(u"create table T(A varchar(5), B zblob)");
  Open(u"select A, B, B as \"C:blob\" from T");
  // Columns are numbered from 1, so 0 and 4 lie outside the three columns and give an empty text
  // instead of an error.
  EXPECT_EQ(query.FieldDeclType(1), u"varchar(5)");
  EXPECT_EQ(query.FieldDeclType(2), u"zblob");
  // The column is declared zblob, but the type in the alias "C:blob" takes precedence.
  EXPECT_EQ(query.FieldDeclType(3), u"blob");
  EXPECT_EQ(query.FieldDeclType(0), u"");
  EXPECT_EQ(query.FieldDeclType(4), u"");
  query.Close();
  EXPECT_EQ(query.FieldDeclType(1), u"");
}

TEST_F(Query, StringFieldsGoThroughTheSingleByteCodePageWideOnesKeepEveryCharacter) {
  db.Execute(u"create table T(S varchar(10), W widevarchar(10))");
  db.Execute(u"insert into T values('Žaba 日本 and more text', 'Žaba 日本 and more text')");
  Open(u"select S, W from T");
  // Both fields are cut to the ten declared characters. In S the two Japanese characters have no
  // place in the code page and turn into one question mark each, which keeps the length at ten; Ž
  // is in the code page and survives.
  EXPECT_EQ(F(u"S").AsString(), u"Žaba ?? an");
  EXPECT_EQ(F(u"W").AsString(), u"Žaba 日本 an");
  EXPECT_EQ(FieldTypeName(F(u"W").DataType()), u"ftWideString");
}

TEST_F(Query, ValuesOfEveryMappedType) {
  db.Execute(u"create table T(SI smallint, I integer, L bigint, B boolean, F real, C currency,"
             u" N numeric(30,4), D date, TM time, DT datetime, TS timestamp, M text, WM widetext, BL blob)");
  const TDateTime when = EncodeDateTime(2024, 3, 5, 7, 8, 9, 10);
  TSQLite3Stmt insert(&db);
  insert.Prepare(u"insert into T values(-2, 70000, 5000000000, 1, 0.5, 12.3456, 1234567.891,"
                 u" ?, ?, ?, ?, 'memo', 'wide memo', x'00ff')");
  // Parameters 1 to 4 are D, TM, DT and TS. All get the same full moment, so the checks below show
  // the date field dropping the time and the time field dropping the date.
  for (int i = 1; i <= 4; ++i) insert.Bind_DateTime(i, when);
  insert.StepAndReset();
  // Must be set before the open, which is when field types are chosen. Without it N would map to a
  // float field.
  query.SetBcdMapping(true);
  Open(u"select * from T");
  EXPECT_EQ(F(u"SI").AsInteger(), -2);
  EXPECT_EQ(F(u"I").AsInteger(), 70000);
  // 5000000000 does not fit in 32 bits, so this value has to be read as a large integer.
  EXPECT_EQ(F(u"L").AsLargeInt(), 5000000000);
  EXPECT_TRUE(F(u"B").AsBoolean());
  EXPECT_EQ(F(u"B").AsString(), u"True");
  EXPECT_DOUBLE_EQ(F(u"F").AsFloat(), 0.5);
  EXPECT_DOUBLE_EQ(F(u"C").AsFloat(), 12.3456);
  EXPECT_EQ(FieldTypeName(F(u"N").DataType()), u"ftFMTBcd");
  EXPECT_EQ(F(u"N").Precision(), 30);
  EXPECT_EQ(F(u"N").AsString(), u"1234567.891");
  EXPECT_EQ(F(u"D").AsString(), u"2024-03-05");
  EXPECT_EQ(F(u"TM").AsString(), u"07:08:09.010");
  EXPECT_EQ(F(u"DT").AsString(), u"2024-03-05 07:08:09.010");
  EXPECT_EQ(F(u"TS").AsString(), u"2024-03-05 07:08:09.010");
  // The values are in days, so the tolerance of 1e-8 is a little under one millisecond.
  EXPECT_NEAR(F(u"DT").AsDateTime(), when, 1e-8);
  EXPECT_EQ(F(u"M").AsString(), u"memo");
  EXPECT_EQ(FieldTypeName(F(u"WM").DataType()), u"ftWideMemo");
  EXPECT_EQ(F(u"WM").AsString(), u"wide memo");
  EXPECT_EQ(static_cast<TBlobField&>(F(u"BL")).AsBytes(), (std::vector<uint8_t>{0, 0xff}));

  // Native formats as the framework keeps them.
  int32_t days = 0, msecs = 0;
  double stamp = 0;
  ASSERT_TRUE(F(u"D").GetData(&days));
  ASSERT_TRUE(F(u"TM").GetData(&msecs));
  ASSERT_TRUE(F(u"DT").GetData(&stamp));
  EXPECT_EQ(days, DateTimeToTimeStamp(when).Date);
  // A time is kept as milliseconds since midnight: 7:08:09.010 is 25689 seconds and 10
  // milliseconds, or 25689010. A date is a whole day number, and a date with time is a double that
  // counts milliseconds.
  EXPECT_EQ(msecs, ((7 * 60 + 8) * 60 + 9) * 1000 + 10);
  EXPECT_DOUBLE_EQ(stamp, TimeStampToMSecs(DateTimeToTimeStamp(when)));
}

TEST_F(Query, ANullInEveryFieldTypeReadsAsANullField) {
  db.Execute(u"create table T(SI smallint, I integer, L bigint, B boolean, F real, C currency, N numeric(10,2),"
             u" D date, TM time, DT datetime, TS timestamp, S varchar(5), W widevarchar(5), M text, WM widetext,"
             u" BL blob, ZB zblob)");
  db.Execute(u"insert into T default values");
  query.SetBcdMapping(true);
  Open(u"select * from T");
  // Guards the loop below: all 17 declared columns must be present, or a type would go untested
  // unnoticed.
  ASSERT_EQ(query.FieldCount(), 17);
  for (int i = 0; i < query.FieldCount(); ++i) {
    TField& f = *query.Fields()[i];
    SCOPED_TRACE(StringToUtf8(f.FieldName()));
    EXPECT_TRUE(f.IsNull());
    // A null buffer asks only whether there is a value, so the answer is false here for each type,
    // including those that have no buffer format.
    EXPECT_FALSE(query.GetFieldData(&f, nullptr));
    EXPECT_EQ(f.AsString(), u"");
    EXPECT_TRUE(f.AsVariant().IsNull());
    if (!f.IsBlob() && f.DataType() != ftString && f.DataType() != ftWideString && f.DataType() != ftBoolean) {
      EXPECT_EQ(f.AsFloat(), 0.0);
    }
  }
}

// Number fields learn of a null from the value reading as zero: a stored
// zero, or a text that reads as zero, must stay a value.
TEST_F(Query, AZeroOrATextInANumberFieldIsAValueNotANull) {
  // The row of zeros has to come first, because the first row's storage takes part in choosing the
  // field types: an integer column starting with 'abc' would become a memo. SQLite keeps 'abc',
  // 'x' and '' as text in these columns, and they still read as values. The single null is C in
  // the third row.
  db.Execute(u"create table T(I integer, L bigint, F real, C currency);"
             u"insert into T values(0, 0, 0.0, 0); insert into T values('abc', 'x', '', '0');"
             u"insert into T values(-0.0, 5, -0.0, null)");
  Open(u"select * from T");
  const std::vector<std::vector<bool>> nulls = {{false, false, false, false}, {false, false, false, false},
                                                {false, false, false, true}};
  EXPECT_EQ(F(u"I").AsInteger(), 0);
  EXPECT_EQ(F(u"F").AsString(), u"0");
  for (size_t r = 0; r < nulls.size(); ++r) {
    const std::vector<bool>& row = nulls[r];
    for (int i = 0; i < query.FieldCount(); ++i) {
      TField& f = *query.Fields()[i];
      SCOPED_TRACE(StringToUtf8(f.FieldName()) + " row " + std::to_string(r));
      EXPECT_EQ(f.IsNull(), row[static_cast<size_t>(i)]);
      double value = -1;
      // The return value alone tells null from zero. The buffer merely provides room, and its
      // content is not examined.
      EXPECT_EQ(f.GetData(&value), !row[static_cast<size_t>(i)]);
    }
    query.Next();
  }
  EXPECT_TRUE(query.Eof());
}

TEST_F(Query, RefreshRunsTheStatementAgainWithFreshParameterValues) {
  db.Execute(u"create table T(A integer); insert into T values(1); insert into T values(2); insert into T values(3)");
  query.SQL().SetText(u"select A from T where A >= :low order by A");
  query.ParamByName(u"low").SetAsInteger(2);
  query.Open();
  query.Next();
  EXPECT_EQ(F(u"A").AsInteger(), 3);
  // LOW and low are the same parameter. The new value has no effect on the running statement until
  // Refresh executes it again, which moves from row 3 back to the first record, now 1.
  query.ParamByName(u"LOW").SetAsInteger(1);
  query.Refresh();
  EXPECT_TRUE(query.Bof());
  EXPECT_EQ(F(u"A").AsInteger(), 1);
  query.First();  // still on the first record: allowed
  query.Next();
  EXPECT_EQ(F(u"A").AsInteger(), 2);
}

TEST_F(Query, PersistentFieldsAreKeptAndBoundByName) {
  db.Execute(u"create table T(A integer, B text); insert into T values(7, 'b')");
  // A field attached before the open stops the query from creating fields of its own, so A gets
  // none and the count is 1. The class has to suit the column: a text column maps to a memo.
  auto* b = new TMemoField(&query);
  b->SetFieldName(u"B");
  b->SetDataSet(&query);
  Open(u"select A, B from T");
  ASSERT_EQ(query.FieldCount(), 1);
  // The number is the column's position in the result, not the field's index in the list, which is
  // 0.
  EXPECT_EQ(b->FieldNo(), 2);
  EXPECT_EQ(b->AsString(), u"b");
  EXPECT_EQ(b->Origin(), u"main.T.B");
  query.Close();
  // Closing discards fields the query made for itself but not those attached by the program.
  EXPECT_EQ(query.FieldCount(), 1);
}

TEST_F(Query, APersistentFieldOfAnotherTypeIsRefused) {
  db.Execute(u"create table T(A integer); insert into T values(1)");
  auto* a = new TLongWordField(&query);
  a->SetFieldName(u"A");
  a->SetDataSet(&query);
  query.SQL().SetText(u"select A from T");
  // The types are compared while the query is opening, so a mismatch leaves it closed rather than
  // open with an unusable field.
  EXPECT_EQ(ErrorOf([&] { query.Open(); }), "Type mismatch for field 'A', expecting: ftLongWord actual: ftInteger");
  EXPECT_FALSE(query.Active());
}

TEST_F(Query, AValueBufferForATypeOutsideTheTableIsRefused) {
  db.Execute(u"create table T(W widetext); insert into T values('w')");
  Open(u"select W from T");
  char buffer[64];
  // A wide memo has no fixed native format to copy into a buffer. The null buffer in the next
  // check asks only for presence and so never reaches that limit.
  EXPECT_EQ(ErrorOf([&] { query.GetFieldData(&F(u"W"), buffer); }), "Unsupported DataType");
  EXPECT_TRUE(query.GetFieldData(&F(u"W"), nullptr));
}

// --- bad input: a clear error, the query closed and usable again ---------------

class QueryBadInput : public querytest::QueryTest {
 protected:
  // Expects a query that is already closed, so tests that leave it open call Close first. Opening
  // another statement shows that no leftover of the failure gets in the way, and the query ends
  // closed.
  void ExpectClosedAndReusable() {
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(query.Prepared());
    query.Open(u"select 42 as ANSWER");
    EXPECT_EQ(query.FieldByName(u"ANSWER")->AsInteger(), 42);
    query.Close();
  }
};

TEST_F(QueryBadInput, AStatementWithoutColumnsRunsOnceAndFails) {
  db.Execute(u"create table T(A integer)");
  EXPECT_EQ(ErrorOf([&] { query.Open(u"insert into T values(1)"); }), "InternalIniFieldDefs error no columns exist");
  // The open runs the statement to reach a first row before it finds that there are no columns.
  // The insert has therefore taken effect, once, although the call reports an error.
  EXPECT_EQ(db.IntResult(u"select count(*) from T"), 1);
  ExpectClosedAndReusable();
}

TEST_F(QueryBadInput, DuplicateHintNamesFail) {
  EXPECT_EQ(ErrorOf([&] { query.Open(u"select 1 as \"X:int\", 2 as \"x:int\""); }),
            "Duplicate name 'x' in TFieldDefs");
  // The first definition, X, remains after the failure and the duplicate does not. The next open
  // has to start from a fresh list in spite of it.
  EXPECT_EQ(query.FieldDefs().Count(), 1);
  ExpectClosedAndReusable();
}

TEST_F(QueryBadInput, ABackwardMoveIsRefused) {
  query.SetName(u"quFiles");
  Open(u"select 1 as A union all select 2 order by 1");
  // The query must leave the first record before First is tried, since First is allowed while
  // still on it. After both refusals the current record is unchanged.
  query.Next();
  EXPECT_EQ(ErrorOf([&] { query.Prior(); }), "quFiles: Operation not allowed on a unidirectional dataset");
  EXPECT_EQ(ErrorOf([&] { query.First(); }), "quFiles: Operation not allowed on a unidirectional dataset");
  EXPECT_EQ(F(u"A").AsInteger(), 2);
  query.Close();
  ExpectClosedAndReusable();
}

TEST_F(QueryBadInput, AnEditIsRefused) {
  query.SetName(u"quFiles");
  Open(u"select 1 as A");
  EXPECT_EQ(ErrorOf([&] { query.Edit(); }), "quFiles: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { query.Insert(); }), "quFiles: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { query.Delete(); }), "quFiles: Cannot modify a read-only dataset");
  // Assigning to a field is checked against the dataset's state, hence a different message from
  // the three editing calls.
  EXPECT_EQ(ErrorOf([&] { F(u"A").SetAsInteger(2); }), "quFiles: Dataset not in edit or insert mode");
  EXPECT_EQ(query.State(), dsBrowse);
  query.Close();
  ExpectClosedAndReusable();
}

TEST_F(QueryBadInput, EngineErrorsAndAMissingConnectionFailTheOpen) {
  EXPECT_NE(ErrorOf([&] { query.Open(u"select * from missing"); }).find("no such table: missing"), std::string::npos);
  ExpectClosedAndReusable();
  TSQLite3Query orphan;
  EXPECT_EQ(ErrorOf([&] { orphan.Open(u"select 1"); }), "Missing dabatase");
  EXPECT_FALSE(orphan.Active());
}

TEST_F(Query, TheConnectionClosesItsQueriesAndLetsGoOfThemWhenFreed) {
  Open(u"select 1");
  db.Close();
  EXPECT_FALSE(query.Active());
  // Created on the heap so that it can be destroyed while the query still exists. The test never
  // opens this connection itself, so opening the query has to be enough.
  auto* other = new TSQLite3Database;
  other->SetDatabaseName(u":memory:");
  query.SetDatabase(other);
  Open(u"select 2 as B");
  delete other;
  EXPECT_FALSE(query.Active());
  // The dying connection must clear the query's pointer to it, or the query would go on to use
  // freed memory when the fixture destroys it.
  EXPECT_EQ(query.Database(), nullptr);
}

}  // namespace
