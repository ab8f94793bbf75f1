// What the import stores: values by field type, line breaks of memos, the
// graphic header, the columns the table has, and the records from the
// current one on.
#include <gtest/gtest.h>

#include "ImporterFixture.h"
#include "TestSupport.h"
#include "value/DateTime.h"

namespace importertest {
namespace {

// Starting on record 2 of three, the import stores and counts two records, pear and plum, and then
// puts the cursor back on record 2.
TEST_F(ImporterTest, ItemsImportFromTheCurrentRecordToTheEnd) {
  // The values after the type are size, precision and a required flag. The flag is what puts not
  // null behind NAME, and PRICE, a BCD with two decimals, is declared float.
  Define({{u"ID", ftAutoInc}, {u"NAME", ftString, 40, 0, true}, {u"PRICE", ftBCD, 2, 10}});
  const struct {
    int id;
    const char16_t* name;
    const char16_t* price;
  } rows[] = {{1, u"apple", u"1.25"}, {2, u"pear", u"2.5"}, {3, u"plum", u"0.1"}};
  for (const auto& r : rows) {
    AppendRow([&] {
      F(u"ID").SetAsInteger(r.id);
      F(u"NAME").SetAsString(r.name);
      F(u"PRICE").SetAsString(r.price);
    });
  }
  ds.SetRecNo(2);
  importer.SetTableName(u"ITEMS");
  EXPECT_EQ(importer.Execute(true), 2);
  // SQLite keeps the create statement as written after its opening keywords, so this also pins
  // down line breaks, indents and the order of the clauses.
  EXPECT_EQ(Value(u"select sql from sqlite_master where name='ITEMS'"),
            u"CREATE TABLE ITEMS (\r\n  ID integer primary key autoincrement,\r\n"
            u"  NAME varchar(40) collate systemnocase not null,\r\n  PRICE float)");
  // Column joins the rows with commas. The IDs 2 and 3 come from the dataset: if the insert left
  // ID out, autoincrement would number the rows of the new table 1 and 2.
  EXPECT_EQ(Column(u"select ID || ':' || NAME || ':' || typeof(PRICE) || ':' || PRICE from ITEMS order by ID"),
            u"2:pear:real:2.5,3:plum:real:0.1");
  EXPECT_EQ(ds.RecNo(), 2);
}

// A value of each kind, and what the table holds (typeof:quote).
TEST_F(ImporterTest, ValuesAreBoundByFieldType) {
  // Must stay alive through the whole loop, or the results of the 8-bit cases would depend on the
  // machine. This page has the letters U+010D, U+0161 and U+017E but not U+4E2D, which therefore
  // becomes '?'.
  const testsupport::ScopedAnsiCodePage codePage("windows-1250");  // the 8-bit strings' letters
  // Dates are stored as Julian days, which is the TDateTime plus 2415018.5. This noon is 36526.5
  // and gives 2451545, a whole number that reads back as integer. As a date alone it is 36526 and
  // gives 2451544.5, a real. The time 0.5 gives 2415019.
  const TDateTime noon2000 = EncodeDateTime(2000, 1, 1, 12, 0, 0, 0);
  struct Case {
    FieldSpec field;
    // Runs between Append and Post. A setter that does nothing leaves the field null.
    std::function<void(TField&)> set;
    const char16_t* stored;
    // When on, the bytes of a blob are stored as text and go through the line break conversion of
    // memos, so A, line feed, B gains a carriage return.
    bool blobToMemo = false;
    bool bcdToFloat = true;  // off: a whole BCD is declared largeint, not float
  };
  const Case cases[] = {
      {{u"F", ftInteger}, [](TField& f) { f.SetAsInteger(-42); }, u"integer:-42"},
      {{u"F", ftSmallint}, [](TField& f) { f.SetAsInteger(-3); }, u"integer:-3"},
      {{u"F", ftWord}, [](TField& f) { f.SetAsInteger(65535); }, u"integer:65535"},
      {{u"F", ftByte}, [](TField& f) { f.SetAsInteger(255); }, u"integer:255"},
      {{u"F", ftLargeint}, [](TField& f) { f.SetAsLargeInt(5000000000); }, u"integer:5000000000"},
      {{u"F", ftBoolean}, [](TField& f) { f.SetAsBoolean(true); }, u"integer:1"},
      {{u"F", ftBoolean}, [](TField& f) { f.SetAsBoolean(false); }, u"integer:0"},
      {{u"F", ftFloat}, [](TField& f) { f.SetAsFloat(2.5); }, u"real:2.5"},
      {{u"F", ftSingle}, [](TField& f) { f.SetAsFloat(0.25); }, u"real:0.25"},
      // A currency value travels with four decimals.
      {{u"F", ftCurrency}, [](TField& f) { f.SetAsFloat(1.23456); }, u"real:1.2346"},
      {{u"F", ftBCD, 0, 12}, [](TField& f) { f.SetAsString(u"123456789012"); }, u"integer:123456789012", false,
       false},
      {{u"F", ftFMTBcd, 2, 10}, [](TField& f) { f.SetAsString(u"12.34"); }, u"real:12.34"},
      // A date field keeps no time of day.
      {{u"F", ftDate}, [&](TField& f) { f.SetAsDateTime(noon2000); }, u"real:2451544.5"},
      {{u"F", ftTime}, [&](TField& f) { f.SetAsDateTime(0.5); }, u"integer:2415019"},
      {{u"F", ftDateTime}, [&](TField& f) { f.SetAsDateTime(noon2000); }, u"integer:2451545"},
      {{u"F", ftTimeStamp}, [&](TField& f) { f.SetAsDateTime(noon2000); }, u"integer:2451545"},
      {{u"F", ftString, 5}, [](TField& f) { f.SetAsString(u"abc"); }, u"text:'abc'"},
      // An 8-bit string fills its whole size, holds letters of the code
      // page, or a character the code page lacks (stored as '?').
      {{u"F", ftString, 5}, [](TField& f) { f.SetAsString(u"abcde"); }, u"text:'abcde'"},
      {{u"F", ftString, 5}, [](TField& f) { f.SetAsString(u"\u010d\u0161\u017e"); }, u"text:'\u010d\u0161\u017e'"},
      {{u"F", ftString, 5}, [](TField& f) { f.SetAsString(u"a\u4e2d"); }, u"text:'a?'"},
      {{u"F", ftFixedChar, 5}, [](TField& f) { f.SetAsString(u"ab"); }, u"text:'ab'"},
      {{u"F", ftWideString, 5}, [](TField& f) { f.SetAsString(u"\u010d\u0161\u017e\u4e2d"); },
       u"text:'\u010d\u0161\u017e\u4e2d'"},
      {{u"F", ftVariant}, [](TField& f) { f.SetAsVariant(Variant(int32_t{7})); }, u"text:'7'"},
      {{u"F", ftGuid, 38}, [](TField& f) { f.SetAsString(u"{G}"); }, u"text:'{G}'"},
      {{u"F", ftMemo}, [](TField& f) { f.SetAsString(u"memo"); }, u"text:'memo'"},
      {{u"F", ftWideMemo}, [](TField& f) { f.SetAsString(u"\u4e2d"); }, u"text:'\u4e2d'"},
      {{u"F", ftBlob}, [](TField& f) { static_cast<TBlobField&>(f).SetAsBytes({0x00, 0xFF}); }, u"blob:X'00FF'"},
      {{u"F", ftBlob}, [](TField& f) { static_cast<TBlobField&>(f).SetAsBytes({'A', '\n', 'B'}); },
       u"text:'A\r\nB'", true},
      // Nulls of every way of reading a value.
      {{u"F", ftInteger}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftSmallint}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftLargeint}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftBoolean}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftSingle}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftCurrency}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftFMTBcd, 2, 10}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftDate}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftTimeStamp}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftString, 5}, [](TField&) {}, u"null:NULL"},
      {{u"F", ftGraphic}, [](TField&) {}, u"null:NULL"},
  };
  // Each case has its own dataset and importer, so no option carries over to the next one.
  // Execute(true) makes V anew, which leaves a single row to read.
  for (const Case& c : cases) {
    TClientDataSet source;
    source.FieldDefs().Add(c.field.name, c.field.type, c.field.size).SetPrecision(c.field.precision);
    source.CreateDataSet();
    source.Append();
    c.set(*source.FieldByName(u"F"));
    source.Post();
    TSQLite3Importer run;
    run.SetDatabase(db.get());
    // The importer only points to the dataset. It is declared after source and so is destroyed
    // before it.
    run.SetDataSet(&source);
    run.SetTableName(u"V");
    run.SetBlobToMemo(c.blobToMemo);
    run.SetBcdToFloat(c.bcdToFloat);
    EXPECT_EQ(run.Execute(true), 1);
    // quote writes a null as the text NULL. Joining F itself would make the whole expression null
    // and hide the type.
    EXPECT_EQ(Value(u"select typeof(F) || ':' || quote(F) from V"), c.stored)
        << StringToUtf8(FieldTypeName(c.field.type));
  }
}

// In memo types a lone line feed or a lone carriage return becomes the pair, and a pair that is
// already there stays single. A line feed followed by a carriage return counts as two breaks and
// gives two pairs. String fields keep their breaks unchanged.
TEST_F(ImporterTest, MemoLineBreaksBecomeCarriageReturnLineFeed) {
  struct Case {
    TFieldType type;
    const char16_t* text;
    const char16_t* stored;
  };
  const Case cases[] = {
      {ftString, u"a\nb", u"a\nb"},
      {ftWideString, u"a\rb", u"a\rb"},
      {ftMemo, u"a\nb", u"a\r\nb"},
      {ftMemo, u"a\rb", u"a\r\nb"},
      {ftMemo, u"a\r\nb", u"a\r\nb"},
      {ftMemo, u"\n\r", u"\r\n\r\n"},
      {ftWideMemo, u"x\ny\r", u"x\r\ny\r\n"},
  };
  for (const Case& c : cases) {
    TClientDataSet source;
    source.FieldDefs().Add(u"F", c.type, 10);
    source.CreateDataSet();
    source.Append();
    source.FieldByName(u"F")->SetAsString(c.text);
    source.Post();
    // source ends with this pass while the fixture's importer lives on, so every pass has to set
    // its own dataset.
    importer.SetDataSet(&source);
    // Stops the test on a wrong count, because the select below could otherwise read a row left by
    // an earlier case.
    ASSERT_EQ(importer.Execute(true), 1);
    EXPECT_EQ(Value(u"select F from T"), c.stored) << StringToUtf8(FieldTypeName(c.type));
  }
}

// The header takes 8 bytes, the last four holding a length with the low byte first. It is dropped
// when that length equals the number of bytes behind it: 3 with three bytes following is cut, 5
// with three following is kept as data, and 0 with nothing following leaves an empty blob. Data
// shorter than a header is stored as it is. A plain ftBlob keeps even a header that fits.
TEST_F(ImporterTest, GraphicHeaderIsSkippedOnlyWhenItFits) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    TFieldType type;
    Bytes bytes;
    const char16_t* stored;
  };
  const Case cases[] = {
      {ftGraphic, {1, 0, 0, 1, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC}, u"blob:X'AABBCC'"},
      {ftGraphic, {0xAA, 0xBB, 0xCC}, u"blob:X'AABBCC'"},
      {ftGraphic, {1, 0, 0, 1, 5, 0, 0, 0, 0xAA, 0xBB, 0xCC}, u"blob:X'0100000105000000AABBCC'"},
      {ftGraphic, {1, 0, 0, 1, 0, 0, 0, 0}, u"blob:X''"},
      {ftTypedBinary, {1, 0, 0, 1, 1, 0, 0, 0, 0xAA}, u"blob:X'AA'"},
      {ftBlob, {1, 0, 0, 1, 1, 0, 0, 0, 0xAA}, u"blob:X'0100000101000000AA'"},
  };
  // Both settings run over the same cases. Only the ftBlob case with the option on is left out of
  // the comparison, as it is then stored as text.
  for (bool blobToMemo : {false, true}) {
    for (const Case& c : cases) {
      TClientDataSet source;
      source.FieldDefs().Add(u"F", c.type);
      source.CreateDataSet();
      source.Append();
      // The cast is unchecked, so each type in the table of cases must be one whose field class is
      // TBlobField.
      static_cast<TBlobField*>(source.FieldByName(u"F"))->SetAsBytes(c.bytes);
      source.Post();
      importer.SetDataSet(&source);
      importer.SetBlobToMemo(blobToMemo);
      ASSERT_EQ(importer.Execute(true), 1);
      // Graphic kinds stay bytes even when declared as text.
      if (blobToMemo && c.type == ftBlob) continue;
      EXPECT_EQ(Value(u"select typeof(F) || ':' || quote(F) from T"), c.stored)
          << StringToUtf8(FieldTypeName(c.type)) << c.bytes.size() << blobToMemo;
    }
  }
}

TEST_F(ImporterTest, OnBeforeInsertThatRefusesLeavesTheTableEmpty) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2, 3});
  ds.First();
  int calls = 0;
  // allow arrives as true for every record, even though the handler set it to false for the one
  // before.
  importer.OnBeforeInsert = [&](TDataSet* dataSet, TSQLite3Stmt* stmt, bool& allow) {
    EXPECT_EQ(dataSet, &ds);
    EXPECT_EQ(stmt->Sql(), u"insert into T (N) values (?)");
    EXPECT_TRUE(allow);
    allow = false;
    ++calls;
  };
  // The result counts the records gone through, not the rows inserted: three here, with no row
  // stored.
  EXPECT_EQ(importer.Execute(true), 3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(TableExists(u"T"));
  EXPECT_EQ(Value(u"select count(*) from T"), u"0");
}

// Fields and columns are matched by name without regard to case, so field B fills column b. A and
// C have no column and are skipped, while Z has no field and takes its default of 9.
TEST_F(ImporterTest, ExistingTableTakesOnlyTheColumnsItHas) {
  Define({{u"A", ftInteger}, {u"B", ftString, 5}, {u"C", ftFloat}});
  AppendRow([&] {
    F(u"A").SetAsInteger(1);
    F(u"B").SetAsString(u"x");
    F(u"C").SetAsFloat(1.5);
  });
  db->Execute(u"create table T (b text, Z integer default 9)");
  std::u16string insert;
  // Keeps the statement text as soon as it is prepared, to show which columns were chosen.
  importer.OnStmtPrepared = [&](TSQLite3Stmt* stmt) { insert = stmt->Sql(); };
  ds.First();
  EXPECT_EQ(importer.Execute(false), 1);
  EXPECT_EQ(insert, u"insert into T (B) values (?)");
  EXPECT_EQ(Column(u"select b || ':' || Z from T"), u"x:9");
  // Without the table the engine refuses.
  ds.First();
  importer.SetTableName(u"MISSING");
  // Looks for the engine's message as a part of the error, so text around it may differ.
  EXPECT_NE(ErrorText([&] { importer.Execute(false); }).find(u"no such table: MISSING"), std::u16string::npos);
}

TEST_F(ImporterTest, ImportStartsAtTheThirdRecordAndComesBackToIt) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2, 3, 4, 5});
  ds.SetRecNo(3);
  std::vector<int32_t> positions;
  importer.OnProgress = [&](TSQLite3Importer* sender, int32_t position) {
    EXPECT_EQ(sender, &importer);
    positions.push_back(position);
  };
  EXPECT_EQ(importer.Execute(true), 3);
  EXPECT_EQ(Column(u"select N from T order by rowid"), u"3,4,5");
  // The position counts the imported records from 1 and is not the record number: records 3, 4 and
  // 5 report 1, 2 and 3.
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ds.RecNo(), 3);
  // Checks the field as well as the number, since the values shown must belong to the restored
  // record.
  EXPECT_EQ(F(u"N").AsInteger(), 3);
}

TEST_F(ImporterTest, APendingInsertIsPostedAndImported) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1});
  ds.Append();
  F(u"N").SetAsInteger(2);
  // The import posts the open insert first. The new record is then the current one, so it alone is
  // imported, although the dataset now holds two.
  EXPECT_EQ(importer.Execute(true), 1);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(Column(u"select N from T"), u"2");
}

TEST_F(ImporterTest, AConstraintViolationEndsTheImportAndKeepsNothing) {
  Define({{u"N", ftInteger}});
  AppendNumbers({1, 2, 2});
  // The key makes N unique, so the second 2 fails after two rows have already gone in.
  importer.SetPrimaryKey(u"N");
  ds.First();
  const std::u16string error = ErrorText([&] { importer.Execute(true); });
  EXPECT_NE(error.find(u"UNIQUE constraint failed: T.N"), std::u16string::npos) << StringToUtf8(error);
  // SQLite rolls back table creation along with the rows, so the table made by this import
  // disappears too.
  EXPECT_FALSE(TableExists(u"T"));
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(ds.RecNo(), 1);
}

}  // namespace
}  // namespace importertest
