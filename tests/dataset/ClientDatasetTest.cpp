// The in-memory dataset: building records, moving over them, changing them,
// bookmarks, blob streams and what survives a close.
#include <gtest/gtest.h>

#include <memory>

#include "core/Exceptions.h"
#include "db/ClientDataSet.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "stream/Stream.h"

namespace {

// A dataset with N (integer) and S (string of 10), holding the rows
// (1,"a"), (2,"b"), ... for the values given.
class ClientDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.SetName(u"cds");
    ds.FieldDefs().Add(u"N", ftInteger);
    ds.FieldDefs().Add(u"S", ftString, 10);
    ds.CreateDataSet();
  }
  // Leaves the last appended row active. The text is the letter at position v of the alphabet, so
  // v = 3 gives "c"; values past 26 would leave the letters.
  void AppendRows(std::initializer_list<int> values) {
    for (int v : values) {
      ds.Append();
      ds.FieldByName(u"N")->SetAsInteger(v);
      ds.FieldByName(u"S")->SetAsString(UnicodeString(1, static_cast<char16_t>(u'a' + v - 1)));
      ds.Post();
    }
  }
  // Walks the real cursor, so afterwards the dataset stands on its last record with Eof set. A
  // test that needs another position must move there again after calling it.
  std::vector<int> Values() {
    std::vector<int> values;
    for (ds.First(); !ds.Eof(); ds.Next()) values.push_back(ds.FieldByName(u"N")->AsInteger());
    return values;
  }
  int N() { return ds.FieldByName(u"N")->AsInteger(); }

  TClientDataSet ds;
};

TEST_F(ClientDataSetTest, AppendedRecordsReadBackInOrderWithRecordNumbers) {
  EXPECT_TRUE(ds.IsEmpty());
  // Without an active record the record number is -1; with one it counts from 1.
  EXPECT_EQ(ds.RecNo(), -1);
  AppendRows({1, 2, 3, 4});
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.RecNo(), 4);  // the appended record is the active one
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(ds.Eof());

  ds.First();
  // MoveBy returns the distance really moved, not the distance asked for: 2 here, but only 1 for
  // the call with 5 below, which starts on record 3 of 4.
  EXPECT_EQ(ds.MoveBy(2), 2);
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.FieldByName(u"S")->AsString(), u"c");
  EXPECT_EQ(ds.MoveBy(5), 1);  // stops at the last record
  EXPECT_EQ(N(), 4);
  ds.SetRecNo(2);
  EXPECT_EQ(N(), 2);
  ds.SetRecNo(9);  // outside: ignored
  EXPECT_EQ(N(), 2);
  ds.Prior();
  EXPECT_EQ(N(), 1);
}

TEST_F(ClientDataSetTest, InsertEditDeleteAndCancel) {
  AppendRows({1, 2, 3});
  ds.SetRecNo(2);
  ds.Insert();  // before the active record
  ds.FieldByName(u"N")->SetAsInteger(9);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(Values(), (std::vector<int>{1, 9, 2, 3}));

  ds.SetRecNo(3);
  ds.Edit();
  ds.FieldByName(u"N")->SetAsInteger(20);
  // The field reads the pending value while the edit is open; Cancel then brings back the posted
  // 2.
  EXPECT_EQ(N(), 20);
  ds.Cancel();
  EXPECT_EQ(N(), 2);
  ds.Edit();
  ds.FieldByName(u"N")->SetAsInteger(20);
  ds.Post();
  EXPECT_EQ(Values(), (std::vector<int>{1, 9, 20, 3}));

  ds.Last();
  ds.Delete();
  EXPECT_EQ(N(), 20);  // the record before the deleted last one
  // An append that is cancelled must leave no empty record behind, which the list read next
  // proves.
  ds.Append();
  ds.Cancel();
  EXPECT_EQ(Values(), (std::vector<int>{1, 9, 20}));
}

TEST_F(ClientDataSetTest, BookmarksFollowTheirRecordAcrossInserts) {
  AppendRows({1, 2, 3});
  ds.SetRecNo(3);
  TBookmark third = ds.GetBookmark();
  ds.First();
  TBookmark first = ds.GetBookmark();
  // The new record goes in before record 1, so the two marked records move from positions 1 and 3
  // to 2 and 4. Bookmarks must therefore identify the record and not its position.
  ds.Insert();
  ds.FieldByName(u"N")->SetAsInteger(7);
  ds.Post();
  ds.GotoBookmark(third);
  EXPECT_EQ(N(), 3);
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_TRUE(ds.BookmarkValid(third));
  EXPECT_LT(ds.CompareBookmarks(first, third), 0);
  // Removes the record that GotoBookmark(third) made active; the checks in between have not moved
  // the cursor. From here BookmarkValid answers false quietly, while GotoBookmark throws.
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(third));
  EXPECT_THROW(ds.GotoBookmark(third), EDatabaseError);
  ds.FreeBookmark(third);
  EXPECT_TRUE(third.empty());
}

TEST_F(ClientDataSetTest, NullsRequiredFieldsAndBrowseModeChecks) {
  ds.Append();
  ds.FieldByName(u"S")->SetAsString(u"only text");
  ds.Post();
  EXPECT_TRUE(ds.FieldByName(u"N")->IsNull());
  EXPECT_EQ(ds.FieldByName(u"S")->AsString(), u"only text");

  // Set only after a record with a null N was posted. The rule is checked by Post for the record
  // being written, so the earlier record stays as it is.
  ds.FieldByName(u"N")->SetRequired(true);
  ds.Append();
  // The refused Post leaves the insert open, so N can still be filled in and the same record
  // posted.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  ds.FieldByName(u"N")->SetAsInteger(5);
  // CheckBrowseMode posts the pending insert.
  ds.CheckBrowseMode();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 2);
  // Too long a text is cut at the field's size.
  ds.Edit();
  ds.FieldByName(u"S")->SetAsString(u"0123456789ABC");
  ds.Post();
  EXPECT_EQ(ds.FieldByName(u"S")->AsString(), u"0123456789");
}

TEST_F(ClientDataSetTest, RecordsSurviveCloseUntilTheStructureChanges) {
  AppendRows({1, 2});
  ds.Close();
  // Pointers obtained earlier from FieldByName are not valid beyond this point; the next Open
  // makes new fields.
  EXPECT_EQ(ds.FieldCount(), 0);  // fields made from the definitions go
  ds.Open();
  EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
  ds.Close();
  // The added definition no longer matches the layout of the stored records, so the next Open
  // starts empty instead of bringing back rows 1 and 2. N and S are still defined, which lets
  // AppendRows work again.
  ds.FieldDefs().Add(u"X", ftFloat);
  ds.Open();
  EXPECT_TRUE(ds.IsEmpty());
  AppendRows({3});
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(ClientDataSet, PersistentFieldsMakeTheDefinitionsAndCalculatedFieldsHoldNothing) {
  TClientDataSet ds;
  ds.SetName(u"cds");
  // The fields get the dataset as their owner, so the test does not delete them. They are attached
  // before Open, and no definition is added by hand.
  auto* id = new TIntegerField(&ds);
  id->SetFieldName(u"ID");
  id->SetRequired(true);
  id->SetDataSet(&ds);
  auto* price = new TBCDField(&ds);
  price->SetFieldName(u"PRICE");
  price->SetPrecision(10);
  price->SetSize(2);
  price->SetDataSet(&ds);
  auto* calc = new TStringField(&ds);
  calc->SetFieldName(u"CALC");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(&ds);

  ds.Open();
  // Open derived the definitions from the attached fields. The calculated field contributes none,
  // hence 2 definitions for 3 fields, in the order in which ID and PRICE were attached.
  ASSERT_EQ(ds.FieldDefs().Count(), 2);
  EXPECT_EQ(ds.FieldDefs()[1].Precision(), 10);
  EXPECT_TRUE(ds.FieldDefs()[0].Required());
  ds.Append();
  id->SetAsInteger(1);
  price->SetAsString(u"12.34");
  // A calculated field has no place in the record, so writing it throws. The pending append
  // survives the error and is posted next.
  EXPECT_THROW(calc->SetAsString(u"x"), EDatabaseError);
  ds.Post();
  EXPECT_EQ(price->AsString(), u"12.34");
  EXPECT_TRUE(calc->IsNull());
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 3);  // persistent fields stay
}

TEST(ClientDataSet, OpenWithoutAnyDefinitionIsRefused) {
  TClientDataSet ds;
  ds.SetName(u"cds");
  // Caught by hand because the text matters too: it must carry the name of the dataset.
  try {
    ds.Open();
    FAIL() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"cds: Cannot open a dataset without field definitions");
  }
  EXPECT_FALSE(ds.Active());
}

// Every kind of value keeps what was written; dates in both formats.
TEST(ClientDataSet, ValuesOfEveryKindRoundTrip) {
  TClientDataSet ds;
  const TFieldType types[] = {ftSmallint, ftWord, ftShortint, ftByte, ftLongWord, ftLargeint, ftBoolean,
                              ftFloat, ftSingle, ftCurrency, ftDate, ftTime, ftDateTime, ftTimeStamp,
                              ftWideString, ftFixedChar, ftVariant, ftFMTBcd};
  // Each field is named after its type, which is how the checks below find them.
  for (TFieldType t : types) {
    // The size means characters for the two text types (8) and the scale for ftFMTBcd (2, with
    // precision 10). The other types take 0.
    const int size = t == ftWideString || t == ftFixedChar ? 8 : (t == ftFMTBcd ? 2 : 0);
    ds.FieldDefs().Add(FieldTypeName(t), t, size).SetPrecision(t == ftFMTBcd ? 10 : 0);
  }
  ds.CreateDataSet();
  ds.Append();
  const TDateTime moment = EncodeDateTime(2024, 3, 5, 7, 8, 9, 10);
  for (int i = 0; i < ds.FieldCount(); ++i) {
    TField* f = ds.Fields()[i];
    switch (f->DataType()) {
      // All four kinds get the same moment; the checks below show that ftDate keeps only the day
      // and ftTime only the time of day.
      case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: f->SetAsDateTime(moment); break;
      case ftBoolean: f->SetAsBoolean(true); break;
      case ftWideString: f->SetAsString(u"\u010d\u0161\u017e"); break;
      case ftFixedChar: f->SetAsString(u"abc"); break;
      case ftVariant: f->SetAsVariant(Variant(2.5)); break;
      case ftFloat: case ftSingle: case ftCurrency: case ftFMTBcd: f->SetAsFloat(1.5); break;
      // Unsigned types get -1 + 101 = 100, since they cannot hold a negative number; the signed
      // ones get -1, which shows that the sign survives storage.
      default: f->SetAsInteger(-1 + (f->DataType() == ftByte || f->DataType() == ftWord ||
                                        f->DataType() == ftLongWord ? 101 : 0)); break;
    }
  }
  ds.Post();
  EXPECT_EQ(ds.FieldByName(u"ftSmallint")->AsInteger(), -1);
  EXPECT_EQ(ds.FieldByName(u"ftShortint")->AsInteger(), -1);
  EXPECT_EQ(ds.FieldByName(u"ftLargeint")->AsLargeInt(), -1);
  EXPECT_EQ(ds.FieldByName(u"ftByte")->AsInteger(), 100);
  EXPECT_EQ(ds.FieldByName(u"ftLongWord")->AsLargeInt(), 100);
  EXPECT_TRUE(ds.FieldByName(u"ftBoolean")->AsBoolean());
  // 1.5 is exact in binary even in single precision, so comparing for equality is sound here.
  EXPECT_EQ(ds.FieldByName(u"ftSingle")->AsFloat(), 1.5);
  EXPECT_EQ(ds.FieldByName(u"ftFMTBcd")->AsString(), u"1.5");
  EXPECT_EQ(ds.FieldByName(u"ftDate")->AsString(), u"2024-03-05");
  EXPECT_EQ(ds.FieldByName(u"ftTime")->AsString(), u"07:08:09.010");
  EXPECT_EQ(ds.FieldByName(u"ftDateTime")->AsString(), u"2024-03-05 07:08:09.010");
  EXPECT_EQ(ds.FieldByName(u"ftTimeStamp")->AsString(), u"2024-03-05 07:08:09.010");
  EXPECT_EQ(ds.FieldByName(u"ftWideString")->AsString(), u"\u010d\u0161\u017e");
  EXPECT_EQ(ds.FieldByName(u"ftFixedChar")->AsString(), u"abc");
  // A variant field keeps the type of the value put in, not just its text.
  EXPECT_EQ(ds.FieldByName(u"ftVariant")->AsVariant().VType(), varDouble);
  EXPECT_EQ(ds.FieldByName(u"ftVariant")->AsString(), u"2.5");

  // The native formats of dates and times go through the record unchanged.
  TField* date = ds.FieldByName(u"ftDateTime");
  double native = 0;
  ASSERT_TRUE(date->GetData(&native, true));
  ds.Edit();
  // Overwrites the value first, so that the final check can pass only if SetData really brought
  // the saved one back.
  date->SetAsDateTime(0);
  date->SetData(&native, true);
  ds.Post();
  EXPECT_EQ(date->AsString(), u"2024-03-05 07:08:09.010");
}

TEST(ClientDataSet, BlobStreamsWriteAndReadTheContent) {
  TClientDataSet ds;
  ds.SetName(u"cds");
  ds.FieldDefs().Add(u"B", ftBlob);
  ds.FieldDefs().Add(u"M", ftWideMemo);
  ds.FieldDefs().Add(u"X", ftADT);
  ds.CreateDataSet();
  auto* blob = static_cast<TBlobField*>(ds.FieldByName(u"B"));
  ds.Append();
  EXPECT_TRUE(blob->IsNull());
  blob->SetAsBytes({0, 1, 2});
  {
    // The stream lives in its own scope so that it is destroyed before Post, and what it wrote
    // belongs to the record being posted.
    std::unique_ptr<TStream> more = ds.CreateBlobStream(blob, bmReadWrite);
    // bmReadWrite starts from the content already in the field. Moving to the end makes the write
    // add to the bytes 0, 1, 2 instead of replacing them.
    more->Seek(0, TSeekOrigin::soEnd);
    const uint8_t tail[] = {3, 4};
    more->WriteBuffer(tail, 2);
  }
  ds.FieldByName(u"M")->SetAsString(u"line\r\n\u00e9");
  static_cast<TBlobField*>(ds.FieldByName(u"X"))->SetAsBytes({9});
  EXPECT_TRUE(ds.Modified());
  ds.Post();
  EXPECT_EQ(blob->AsBytes(), (std::vector<uint8_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ds.FieldByName(u"M")->AsString(), u"line\r\n\u00e9");
  // An ftADT field is handled as a blob as well, which is what makes the cast to TBlobField valid.
  EXPECT_TRUE(ds.FieldByName(u"X")->IsBlob());
  EXPECT_EQ(static_cast<TBlobField*>(ds.FieldByName(u"X"))->AsBytes(), std::vector<uint8_t>{9});

  // Reading needs no edit: the dataset is in browse state here. The stream is read-only, so a
  // write to it fails with EStreamError.
  std::unique_ptr<TStream> read = ds.CreateBlobStream(blob, bmRead);
  EXPECT_EQ(read->Size(), 5);
  EXPECT_THROW(read->WriteBuffer("x", 1), EStreamError);
  // Writing outside an edit is refused; an empty content reads as null.
  EXPECT_THROW(ds.CreateBlobStream(blob, bmWrite), EDatabaseError);
  ds.Edit();
  blob->SetAsBytes({});
  ds.Post();
  EXPECT_TRUE(blob->IsNull());
}

}  // namespace
