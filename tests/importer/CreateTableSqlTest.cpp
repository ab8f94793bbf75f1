// The CREATE TABLE text: declared types, collation, keys, checks, names,
// the options that change them, and the types the importer refuses.
#include <gtest/gtest.h>

#include <regex>

#include "ImporterFixture.h"

namespace importertest {
namespace {

// One importer serves both cases, so the text has to be built anew from the current options on
// each call.
TEST_F(ImporterTest, ItemsExampleGivesItsFourLines) {
  struct Case {
    bool bcdToFloat;
    const char16_t* expected;
  };
  const Case cases[] = {
      {false,
       u"create table ITEMS (\r\n  ID integer primary key autoincrement,\r\n"
       u"  NAME varchar(40) collate systemnocase not null,\r\n  PRICE decimal(10,2));"},
      {true,
       u"create table ITEMS (\r\n  ID integer primary key autoincrement,\r\n"
       u"  NAME varchar(40) collate systemnocase not null,\r\n  PRICE float);"},
  };
  // For a BCD field the size is the number of decimals and the precision the total of digits: 2
  // and 10 are declared as decimal(10,2). The last value of NAME marks it as required and yields
  // the "not null".
  Define({{u"ID", ftAutoInc}, {u"NAME", ftString, 40, 0, true}, {u"PRICE", ftBCD, 2, 10}});
  importer.SetTableName(u"ITEMS");
  for (const Case& c : cases) {
    importer.SetBcdToFloat(c.bcdToFloat);
    EXPECT_EQ(importer.CreateTableSql(), c.expected) << c.bcdToFloat;
  }
}

// Key columns lose the collate clause and C, outside the key, keeps it. The key line spells the
// names as the list does, so "a, b" gives (a,b) although the columns are declared as A and B.
TEST_F(ImporterTest, PrimaryKeyListDropsTheCollationOfItsColumns) {
  struct Case {
    const char16_t* primaryKey;
    bool quoted;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"A;B", false,
       u"create table T (\r\n  A varchar(10),\r\n  B varchar(10),\r\n  C varchar(10) collate systemnocase,\r\n"
       u"  primary key (A,B));"},
      {u"A;B", true,
       u"create table \"T\" (\r\n  \"A\" varchar(10),\r\n  \"B\" varchar(10),\r\n"
       u"  \"C\" varchar(10) collate systemnocase,\r\n  primary key (\"A\",\"B\"));"},
      // Commas and blanks separate too; names compare ignoring case.
      {u"a, b", false,
       u"create table T (\r\n  A varchar(10),\r\n  B varchar(10),\r\n  C varchar(10) collate systemnocase,\r\n"
       u"  primary key (a,b));"},
  };
  Define({{u"A", ftString, 10}, {u"B", ftString, 10}, {u"C", ftString, 10}});
  for (const Case& c : cases) {
    importer.SetPrimaryKey(c.primaryKey);
    importer.SetQuotedNames(c.quoted);
    EXPECT_EQ(importer.CreateTableSql(), c.expected) << StringToUtf8(c.primaryKey) << c.quoted;
  }
}

// A table can have one primary key only, and the autoincrement column declares it inline, so no
// key line follows. Fields are handled in order: A comes before ID and has already lost its
// collation as a key column, while B comes after it and is treated as an ordinary column.
TEST_F(ImporterTest, AnAutoIncrementFieldEmptiesTheKeyListFromThereOn) {
  Define({{u"A", ftString, 5}, {u"ID", ftAutoInc}, {u"B", ftString, 5}});
  importer.SetPrimaryKey(u"A,B");
  EXPECT_EQ(importer.CreateTableSql(),
            u"create table T (\r\n  A varchar(5),\r\n  ID integer primary key autoincrement,\r\n"
            u"  B varchar(5) collate systemnocase);");
}

// A plain identifier has only ASCII letters, digits and underscores and does not start with a
// digit. Any other name, the empty one included, is quoted even with the option off, and a quote
// inside it is doubled.
TEST_F(ImporterTest, NamesAreQuotedWhenTheyAreNoPlainIdentifier) {
  struct Case {
    const char16_t* name;
    bool quoted;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"_Plain9", false, u"_Plain9"},
      {u"_Plain9", true, u"\"_Plain9\""},
      {u"A\"B", false, u"\"A\"\"B\""},
      {u"my col", false, u"\"my col\""},
      {u"1st", false, u"\"1st\""},
      {u"\u010cas", false, u"\"\u010cas\""},
      {u"", false, u"\"\""},
  };
  for (const Case& c : cases) {
    importer.SetQuotedNames(c.quoted);
    EXPECT_EQ(importer.QuoteName(c.name), c.expected) << StringToUtf8(c.name);
  }
}

TEST_F(ImporterTest, RowIdIsLeftOutAndQuotesInNamesAreDoubled) {
  // The spelling RowId shows that the name is recognised whatever its case.
  Define({{u"RowId", ftInteger}, {u"A\"B", ftInteger}, {u"N", ftInteger}});
  EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  \"A\"\"B\" integer,\r\n  N integer);");
  AppendRow([&] {
    // A value the import must not carry over: the last check finds rowid 1, assigned by the
    // engine, and not 77.
    F(u"RowId").SetAsInteger(77);
    F(u"A\"B").SetAsInteger(1);
    F(u"N").SetAsInteger(2);
  });
  std::u16string insert;
  // The callback receives the prepared insert, which is the way to see its text; the lambda stores
  // it for the check after the import.
  importer.OnStmtPrepared = [&](TSQLite3Stmt* stmt) { insert = stmt->Sql(); };
  ds.First();
  EXPECT_EQ(importer.Execute(true), 1);
  EXPECT_EQ(insert, u"insert into T (\"A\"\"B\",N) values (?, ?)");
  EXPECT_EQ(Column(u"select rowid || ':' || \"A\"\"B\" || ':' || N from T"), u"1:1:2");
}

TEST_F(ImporterTest, QuotedNamesReachEveryStatement) {
  Define({{u"N", ftInteger}});
  AppendNumbers({5});
  importer.SetQuotedNames(true);
  // The blank makes the name unusable without quotes, so a statement that left them out would fail
  // in the engine.
  importer.SetTableName(u"my table");
  std::u16string insert;
  importer.OnStmtPrepared = [&](TSQLite3Stmt* stmt) { insert = stmt->Sql(); };
  ds.First();
  EXPECT_EQ(importer.Execute(true), 1);
  EXPECT_EQ(insert, u"insert into \"my table\" (\"N\") values (?)");
  // SQLite keeps the statement much as it was given, but writes its own "CREATE TABLE" in front
  // and drops the final semicolon.
  EXPECT_EQ(Value(u"select sql from sqlite_master where name='my table'"),
            u"CREATE TABLE \"my table\" (\r\n  \"N\" integer)");
  // Again: the drop finds the quoted table.
  ds.First();
  EXPECT_EQ(importer.Execute(true), 1);
  // One row and not two: the second import replaced the table instead of adding to it.
  EXPECT_EQ(Value(u"select count(*) from \"my table\""), u"1");
}

// One field of each type and what the table declares for it.
TEST_F(ImporterTest, DeclaredTypeOfEveryFieldType) {
  // A null "other" means that the second set of options leaves the declaration as it is.
  struct Case {
    TFieldType type;
    int size;
    int precision;
    const char16_t* plain;  // default options
    const char16_t* other;  // BlobToMemo, TimeStampToDateTime, BcdToFloat off
  };
  // With BcdToFloat off and no decimals, the precision of a BCD field picks an integer type: 5
  // digits give smallint, 6 and 10 integer, 11 largeint. With decimals the field stays a decimal.
  const Case cases[] = {
      {ftString, 5, 0, u"varchar(5) collate systemnocase", nullptr},
      {ftFixedChar, 3, 0, u"char(3) collate systemnocase", nullptr},
      {ftWideString, 7, 0, u"widevarchar(7) collate systemnocase", nullptr},
      {ftFixedWideChar, 2, 0, u"widechar(2) collate systemnocase", nullptr},
      {ftMemo, 0, 0, u"text", nullptr},
      {ftFmtMemo, 0, 0, u"text", nullptr},
      {ftWideMemo, 0, 0, u"widetext", nullptr},
      {ftVariant, 0, 0, u"text", nullptr},
      {ftGuid, 38, 0, u"text", nullptr},
      {ftOraInterval, 0, 0, u"text", nullptr},
      {ftSmallint, 0, 0, u"smallint", nullptr},
      {ftByte, 0, 0, u"smallint", nullptr},
      {ftInteger, 0, 0, u"integer", nullptr},
      {ftWord, 0, 0, u"integer", nullptr},
      {ftLargeint, 0, 0, u"largeint", nullptr},
      {ftBoolean, 0, 0, u"boolean", nullptr},
      {ftFloat, 0, 0, u"real", nullptr},
      {ftSingle, 0, 0, u"real", nullptr},
      {ftCurrency, 0, 0, u"currency", nullptr},
      {ftBCD, 2, 10, u"float", u"decimal(10,2)"},
      {ftFMTBcd, 3, 12, u"float", u"decimal(12,3)"},
      {ftBCD, 0, 5, u"float", u"smallint"},
      {ftBCD, 0, 6, u"float", u"integer"},
      {ftFMTBcd, 0, 10, u"float", u"integer"},
      {ftFMTBcd, 0, 11, u"float", u"largeint"},
      {ftDate, 0, 0, u"date", nullptr},
      {ftTime, 0, 0, u"time", nullptr},
      {ftDateTime, 0, 0, u"datetime", nullptr},
      {ftTimeStamp, 0, 0, u"timestamp", u"datetime"},
      {ftOraTimeStamp, 0, 0, u"timestamp", u"datetime"},
  };
  for (const Case& c : cases) {
    // Each case gets its own data set, which ends with the pass. The importer is therefore pointed
    // at the new one before anything is asked of it.
    TClientDataSet source;
    TField* field = AddField(source, u"F", c.type);
    field->SetSize(c.size);
    field->SetPrecision(c.precision);
    importer.SetDataSet(&source);
    // The options change together. BcdToFloat runs against the others because it is on by default,
    // so the first pass is the default state.
    for (bool other : {false, true}) {
      importer.SetBlobToMemo(other);
      importer.SetTimeStampToDateTime(other);
      importer.SetBcdToFloat(!other);
      const char16_t* expected = other && c.other != nullptr ? c.other : c.plain;
      EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  F " + std::u16string(expected) + u");")
          << StringToUtf8(FieldTypeName(c.type)) << " other options " << other;
    }
  }
  // Every binary kind: blob, or text with BlobToMemo.
  for (TFieldType type : {ftGraphic, ftTypedBinary, ftBytes, ftVarBytes, ftBlob, ftParadoxOle, ftDBaseOle,
                          ftCursor, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftInterface,
                          ftIDispatch}) {
    TClientDataSet source;
    AddField(source, u"F", type);
    importer.SetDataSet(&source);
    // Both states are set explicitly, since the importer still carries the options from the loop
    // above.
    importer.SetBlobToMemo(false);
    EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  F blob);") << StringToUtf8(FieldTypeName(type));
    importer.SetBlobToMemo(true);
    EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  F text);") << StringToUtf8(FieldTypeName(type));
  }
}

// The clauses follow a fixed order: type, collation, not null, check. For a column in the key the
// whole collate clause is left out, its blank included, which is why the two rows with an empty
// collation differ by one space.
TEST_F(ImporterTest, CollationRequiredAndCheckClauses) {
  struct Case {
    const char16_t* options;
    const char16_t* primaryKey;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"", u"", u"  S varchar(4) collate systemnocase not null check(length(S) > 1),\r\n  N integer);"},
      {u"collate:nocase", u"", u"  S varchar(4) collate nocase not null check(length(S) > 1),\r\n  N integer);"},
      // An empty collation still leaves the blank of the pattern.
      {u"collate:", u"", u"  S varchar(4)  not null check(length(S) > 1),\r\n  N integer);"},
      {u"collate:", u"S", u"  S varchar(4) not null check(length(S) > 1),\r\n  N integer,\r\n  primary key (S));"},
      {u"IgnoreRequired", u"", u"  S varchar(4) collate systemnocase check(length(S) > 1),\r\n  N integer);"},
  };
  for (const Case& c : cases) {
    TClientDataSet source;
    TField* s = AddField(source, u"S", ftString, 4);
    s->SetRequired(true);
    // The text of the constraint is copied as it is into the parentheses of the check clause.
    s->SetImportedConstraint(u"length(S) > 1");
    AddField(source, u"N", ftInteger);
    // A new importer per case, because options set by an earlier one can't be switched off again
    // by SetOptions.
    TSQLite3Importer fresh;
    fresh.SetDataSet(&source);
    fresh.SetTableName(u"T");
    fresh.SetPrimaryKey(c.primaryKey);
    fresh.SetOptions(c.options);
    EXPECT_EQ(fresh.CreateTableSql(), u"create table T (\r\n" + std::u16string(c.expected))
        << StringToUtf8(c.options);
  }
}

// The table and the insert have to skip the same fields, or the import would name a column that
// was never created. So both the text and a real import are checked.
TEST_F(ImporterTest, CalculatedAndLookupFieldsAreLeftOut) {
  AddField(ds, u"N", ftInteger);
  AddField(ds, u"CALC", ftString, 5)->SetFieldKind(fkCalculated);
  AddField(ds, u"LOOK", ftInteger)->SetFieldKind(fkLookup);
  ds.Open();
  AppendNumbers({4});
  EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  N integer);");
  ds.First();
  EXPECT_EQ(importer.Execute(true), 1);
  EXPECT_EQ(Value(u"select N from T"), u"4");
}

// "(qx_SQLite3Importer.cpp, line N)" after the message.
::testing::AssertionResult IsAssertion(const std::u16string& message, const std::u16string& expectedStart) {
  const std::string text = StringToUtf8(message);
  // The parentheses of the expected text would form a group in the pattern, so each is given a
  // backslash; "$&" stands for the character found. The line number is matched as any run of
  // digits, so moving code in the importer doesn't break the tests.
  const std::regex pattern(std::regex_replace(StringToUtf8(expectedStart), std::regex(R"([()])"), R"(\$&)") +
                           R"( \(qx_SQLite3Importer\.cpp, line [0-9]+\))");
  // The whole message has to match, so extra text before or after it counts as a failure too.
  if (std::regex_match(text, pattern)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "message: " << text;
}

TEST_F(ImporterTest, RefusedTypesRaiseTheirAssertions) {
  // ftUnknown is missing here on purpose: the table text leaves such a field out without an error,
  // and only the insert refuses it.
  const TFieldType refused[] = {ftLongWord, ftShortint, ftExtended, ftConnection, ftParams,
                                ftStream, ftTimeStampOffset, ftObject};
  for (TFieldType type : refused) {
    const std::u16string name = FieldTypeName(type);
    TClientDataSet source;
    AddField(source, u"N", ftInteger);
    AddField(source, u"R", type);
    importer.SetDataSet(&source);
    // Stays empty when nothing is thrown, and an empty message fails the check below.
    std::u16string message;
    try {
      importer.CreateTableSql();
    } catch (const EAssertionFailed& e) {
      message = e.Message();
    }
    EXPECT_TRUE(IsAssertion(message, u"SQLiteImporter.CreateTableSql: Unsupported DataType (" + name + u")"));
  }
  // The insert refuses them and ftUnknown, also when the table has no such
  // column; nothing is inserted.
  db->Execute(u"create table T (N integer, R)");
  for (TFieldType type : {ftUnknown, ftLongWord, ftShortint, ftExtended, ftConnection, ftParams, ftStream,
                          ftTimeStampOffset, ftObject}) {
    // The table has a column R but none called OTHER, so the second pass shows that the type is
    // refused before a missing column could matter.
    for (const char16_t* column : {u"R", u"OTHER"}) {
      TClientDataSet source;
      AddField(source, u"N", ftInteger);
      AddField(source, column, type);
      source.Open();
      source.Append();
      // Only N gets a value. The refusal goes by the field type and does not need data in the
      // other field.
      source.FieldByName(u"N")->SetAsInteger(1);
      source.Post();
      importer.SetDataSet(&source);
      std::u16string message;
      try {
        // With false the importer works on the table created above instead of making its own.
        importer.Execute(false);
      } catch (const EAssertionFailed& e) {
        message = e.Message();
      }
      EXPECT_TRUE(
          IsAssertion(message, u"SQLiteImporter.CreateInsertSQL: Unsupported DataType " + FieldTypeName(type)));
      // The valid field N stands first, so a row would show up here if the insert had run before
      // the refusal.
      EXPECT_EQ(Value(u"select count(*) from T"), u"0");
    }
  }
}

TEST_F(ImporterTest, UnknownFieldsAreLeftOutOfTheTable) {
  AddField(ds, u"N", ftInteger);
  AddField(ds, u"U", ftUnknown);
  EXPECT_EQ(importer.CreateTableSql(), u"create table T (\r\n  N integer);");
  // With nothing else the text has no columns, and the engine says no.
  TClientDataSet onlyUnknown;
  AddField(onlyUnknown, u"U", ftUnknown);
  importer.SetDataSet(&onlyUnknown);
  EXPECT_EQ(importer.CreateTableSql(), u"create table T );");
  // Only a part of the message is looked for, since the engine adds the place of the error around
  // it.
  EXPECT_NE(ErrorText([&] { importer.Execute(true); }).find(u"syntax error"), std::u16string::npos);
}

TEST_F(ImporterTest, SetOptionsSwitchesOptionsOn) {
  struct Case {
    const char16_t* text;
    bool blobToMemo, ignoreRequired, timeStampToDateTime, quotedNames;
    const char16_t* collate;
  };
  // Words are separated by blanks and compared ignoring case, and unknown ones are passed over. A
  // collation is what follows the first colon, so "collate:a:b" gives "a:b" and "collate:" an
  // empty one; "MyCollate", with no colon, is taken whole. Quotes around a word let it contain a
  // blank.
  const Case cases[] = {
      {u"", false, false, false, false, u"systemnocase"},
      {u"blobtomemo  quotednames", true, false, false, true, u"systemnocase"},
      {u"Collate:nocase", false, false, false, false, u"nocase"},
      {u"QuotedNames collate:nocase", false, false, false, true, u"nocase"},
      {u"collate:", false, false, false, false, u""},
      {u"MyCollate", false, false, false, false, u"MyCollate"},
      {u"collate:a:b", false, false, false, false, u"a:b"},
      {u"\"collate:my coll\" IGNOREREQUIRED", false, true, false, false, u"my coll"},
      {u"TimeStampToDateTime unknown BcdToFloat", false, false, true, false, u"systemnocase"},
  };
  for (const Case& c : cases) {
    TSQLite3Importer fresh;
    // Switched off first because it is on by default; otherwise the row with the word BcdToFloat
    // could not show that the word has no effect.
    fresh.SetBcdToFloat(false);
    fresh.SetOptions(c.text);
    const std::string label = StringToUtf8(c.text);
    EXPECT_EQ(fresh.BlobToMemo(), c.blobToMemo) << label;
    EXPECT_EQ(fresh.IgnoreRequired(), c.ignoreRequired) << label;
    EXPECT_EQ(fresh.TimeStampToDateTime(), c.timeStampToDateTime) << label;
    EXPECT_EQ(fresh.QuotedNames(), c.quotedNames) << label;
    EXPECT_EQ(fresh.Collate(), c.collate) << label;
    EXPECT_FALSE(fresh.BcdToFloat()) << label;  // no option switches it
  }
  // Options only switch on.
  TSQLite3Importer fresh;
  fresh.SetOptions(u"QuotedNames");
  // The second text does not mention QuotedNames, and the option has to stay on all the same.
  fresh.SetOptions(u"BlobToMemo");
  EXPECT_TRUE(fresh.QuotedNames());
}

// A new importer has no database, data set or table name, so these must be set before an import.
// Only BcdToFloat and ProcessMessages start switched on.
TEST(Importer, DefaultsAfterCreation) {
  TSQLite3Importer importer;
  EXPECT_TRUE(importer.BcdToFloat());
  EXPECT_FALSE(importer.BlobToMemo());
  EXPECT_EQ(importer.Collate(), u"systemnocase");
  EXPECT_EQ(importer.Database(), nullptr);
  EXPECT_EQ(importer.DataSet(), nullptr);
  EXPECT_FALSE(importer.IgnoreRequired());
  EXPECT_EQ(importer.PrimaryKey(), u"");
  EXPECT_TRUE(importer.ProcessMessages());
  EXPECT_EQ(importer.TableName(), u"");
  EXPECT_FALSE(importer.TimeStampToDateTime());
  EXPECT_FALSE(importer.QuotedNames());
  // The expression is true as soon as one callback is set, so this single check covers all four.
  EXPECT_FALSE(importer.OnProgress || importer.OnStateChange || importer.OnBeforeInsert || importer.OnStmtPrepared);
}

}  // namespace
}  // namespace importertest
