// Reading a stored value in pieces, and the cap on the size of the values a
// connection's statements read.
#include <gtest/gtest.h>

#include "DatabaseSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3BlobReader.h"

using testsupport::ErrorOf;

namespace {

// Row 1 holds a large blob, row 2 a short text, row 3 an integer and row 4 NULL. The tests pick
// their case by these rowids.
class BlobReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    db->Execute(u"create table T(a, b); insert into T values (1, zeroblob(300000)); insert into T values (2, 'text'); "
                u"insert into T values (3, 42); insert into T values (4, NULL)");
    db->Execute(u"update T set b = randomblob(300000) where a = 1");
  }

  // Each request may reach one byte past what is left, so the loop ends on a read that returns 0
  // and not on a count. For 'text' in pieces of 3 the requests are 3, 2 and 1, and they return 3,
  // 1 and 0.
  std::string ReadAll(int64_t rowid, size_t piece) {
    TSQLite3BlobReader reader(*db, u"main", u"T", u"b", rowid);
    std::string out(static_cast<size_t>(reader.Size()), '\0');
    size_t at = 0;
    while (const size_t n = reader.Read(out.data() + at, std::min(piece, out.size() - at + 1))) at += n;
    EXPECT_EQ(at, out.size());
    return out;
  }

  std::unique_ptr<TSQLite3Database> db = testsupport::OpenMemoryDatabase();
};

TEST_F(BlobReaderTest, DeliversTheStoredBytesInPieces) {
  TSQLite3Stmt whole(db.get());
  whole.Prepare(u"select b from T where a = 1");
  ASSERT_EQ(whole.Step(), SQLiteResult::Row);
  const std::string expected(static_cast<const char*>(whole.Column_Blob(0)),
                             static_cast<size_t>(whole.Column_Bytes(0)));
  // The last size is larger than the value, so a single read delivers all of it.
  for (size_t piece : {1000u, 4096u, 1000000u}) EXPECT_EQ(ReadAll(1, piece), expected) << piece;
  EXPECT_EQ(ReadAll(2, 3), "text");
}

TEST_F(BlobReaderTest, AValueOfAnotherKindOrAMissingRowIsTheEngineError) {
  for (int64_t rowid : {3, 4, 99}) {
    try {
      TSQLite3BlobReader reader(*db, u"main", u"T", u"b", rowid);
      ADD_FAILURE() << "opened row " << rowid;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(u"executing command blob_open"), std::u16string::npos) << StringToUtf8(e.Message());
    }
  }
  db->Close();
  EXPECT_THROW(TSQLite3BlobReader(*db, u"main", u"T", u"b", 1), EDatabaseError);
}

TEST_F(BlobReaderTest, TheCapOnValueSizesStopsLargerValuesButNotPieces) {
  EXPECT_GT(db->LimitValueSize(1000), 1000);
  EXPECT_NE(ErrorOf(*db, u"select b from T where a = 1").find(u"string or blob too big"), std::u16string::npos);
  // SQLite answers typeof and length of a blob from the record header without loading the value,
  // so the cap does not stop them.
  EXPECT_EQ(ErrorOf(*db, u"select typeof(b), length(b) from T"), u"");
  // The reader still delivers all 300000 bytes, as no statement has to hold the value whole.
  EXPECT_EQ(ReadAll(1, 4096).size(), 300000u);
  db->Close();
  EXPECT_THROW(db->LimitValueSize(1000), EDatabaseError);
}

}  // namespace
