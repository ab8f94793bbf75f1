/*
 * Runs the blob and compression functions a connection offers in SQL, then the C++ routines behind
 * the same names, and compares exact bytes and error texts. The SQL cases go through a fixture
 * that holds one open in-memory database, and tables of expressions are evaluated one row at a
 * time. The last test has a connection of its own, because its handler must be in place before the
 * database opens.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <zlib.h>

#include "DatabaseSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Functions.h"

using testsupport::ErrorOf;
using testsupport::FirstValue;

namespace {

class BlobFunctions : public testing::Test {
 protected:
  std::unique_ptr<TSQLite3Database> db = testsupport::OpenMemoryDatabase();

  // The result of a one-value query, shown through quote() so blobs and
  // NULL are visible.
  std::u16string Quoted(const std::u16string& expr) { return FirstValue(*db, u"select quote(" + expr + u")"); }
};

// Compressing an empty value still yields a whole zlib stream: header 789C, the empty block 0300
// and the checksum 00000001. StrToBlob writes one byte per character in a single-byte code page,
// so two characters give 8E80, where UTF-8 would take five bytes.
TEST_F(BlobFunctions, Results) {
  struct Case {
    const char16_t* expr;
    const char16_t* expected;
  } cases[] = {
      {u"Uncompress(Compress(x'00010203'))", u"X'00010203'"},
      {u"substr(Compress('abc'), 1, 2)", u"X'789C'"},
      {u"Compress('')", u"X'789C030000000001'"},
      {u"Compress(x'')", u"X'789C030000000001'"},
      {u"Uncompress(Compress(''))", u"NULL"},
      {u"Compress(NULL)", u"NULL"},
      {u"Uncompress(NULL)", u"NULL"},
      {u"BlobToStr(NULL)", u"NULL"},
      {u"StrToBlob('')", u"NULL"},
      {u"StrToBlob('abc')", u"X'616263'"},
      {u"StrToBlob('\u017D\u20AC')", u"X'8E80'"},
      {u"StrToBlob(12)", u"X'3132'"},
      {u"BlobToStr(x'41004243')", u"'A'"},
      {u"BlobToStr(x'')", u"''"},
      {u"BlobToStr(StrToBlob('\u0160ola'))", u"'\u0160ola'"},
      {u"length(Uncompress(Compress(zeroblob(100000))))", u"100000"},
      // Bytes after the end of the stream are ignored.
      {u"Uncompress(Compress(x'41') || x'ffff')", u"X'41'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.expr), c.expected) << StringToUtf8(c.expr);
}

// The checksum of 'hello' ends in byte 15, so putting 00 there is sure to break it. The 2000-byte
// cut leaves a valid start without an end, which is a buffer error and not a data error.
TEST_F(BlobFunctions, Failures) {
  struct Case {
    const char16_t* expr;
    const char16_t* message;
  } cases[] = {
      {u"Compress(12)", u"Wrong argument for Compress function"},
      {u"Uncompress(1.5)", u"Wrong argument for Uncompress function"},
      {u"BlobToStr(7)", u"Wrong argument for BlobToStr function"},
      {u"Uncompress(x'')", u"stream error"},
      {u"Uncompress(x'0102030405')", u"data error"},
      {u"Uncompress(substr(Compress(randomblob(5000)), 1, 2000))", u"buffer error"},
      // A flipped byte in the checksum.
      {u"Uncompress(substr(Compress('hello'), 1, length(Compress('hello')) - 1) || x'00')", u"data error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testsupport::EngineMessage(ErrorOf(*db, std::u16string(u"select ") + c.expr)), c.message)
        << StringToUtf8(c.expr);
}

TEST_F(BlobFunctions, UncompressReadsLevelNineStreamsFromZlib) {
  std::string input;
  for (int i = 0; i < 5000; ++i) input += "line " + std::to_string(i) + "\n";
  // Goes in as the capacity of the buffer and comes back as the length written, so the bind below
  // must use it and not packed.size().
  uLongf size = compressBound(input.size());
  std::vector<Bytef> packed(size);
  ASSERT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(input.data()), input.size(), 9), Z_OK);
  // DA marks level nine in the zlib header, where the default level writes 9C.
  ASSERT_EQ(packed[1], 0xDA);
  TSQLite3Stmt s(db.get());
  s.Prepare(u"select Uncompress(?)");
  s.Bind_Blob(1, packed.data(), static_cast<int>(size), SQLITE_TRANSIENT_PTR);
  ASSERT_EQ(s.Step(), SQLiteResult::Row);
  std::string out(static_cast<const char*>(s.Column_Blob(0)), static_cast<size_t>(s.Column_Bytes(0)));
  EXPECT_EQ(out, input);
}

TEST_F(BlobFunctions, CppRoutinesMatchTheSqlFunctions) {
  const std::string text = "abcabcabc";
  std::vector<uint8_t> packed = Compress(text.data(), text.size());
  EXPECT_EQ(packed[0], 0x78);
  EXPECT_EQ(packed[1], 0x9C);
  std::vector<uint8_t> back = Uncompress(packed.data(), packed.size());
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
  try {
    Uncompress("\x01\x02\x03", 3);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"data error");
  }
}

TEST(FunctionRegistration, AHandlerCanReplaceALibraryFunction) {
  TSQLite3Database db;
  db.SetDatabaseName(u":memory:");
  db.OnCreateFunctions = [&db](TObject*) {
    // Same name and argument count as the library's function, so this one takes its place; 7 mod 3
    // would be 1, not 99.
    sqlite3_create_function(
        db.Handle(), "Mod", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 99); }, nullptr, nullptr);
  };
  db.Open();
  EXPECT_EQ(FirstValue(db, u"select Mod(7, 3)"), u"99");
}

}  // namespace
