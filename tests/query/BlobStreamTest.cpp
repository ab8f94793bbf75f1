// Blob and memo streams of the query: engine buffers read in place, zblob
// values unpacked, the read-only refusal, and saving a blob field to a file
// as the installer's package reading does.
#include <random>

#include "QueryFixture.h"
#include "qx_SQLite3Functions.h"
#include "text/CodePage.h"

namespace {

using querytest::ErrorOf;

class BlobStreams : public querytest::QueryTest {
 protected:
  // Reads the field's whole stream in one call, sized by the stream itself. An empty stream skips
  // ReadBuffer, as there is nothing to fetch.
  std::string ReadAll(TField& field) {
    std::unique_ptr<TStream> stream = query.CreateBlobStream(&field, bmRead);
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
  }
};

TEST_F(BlobStreams, AZblobValueIsUnpackedAndStaysReadableAfterTheQueryMoves) {
  // The hex values are the letters "abc" and "de", packed by the SQL function Compress.
  db.Execute(u"create table T(Z zblob); insert into T values(Compress(x'616263'));"
             u"insert into T values(Compress(x'6465'))");
  // The column is selected twice: Z keeps its declared type zblob and is unpacked, while the alias
  // gives the second field the name P and the type blob.
  Open(u"select Z, Z as \"P:blob\" from T");
  std::unique_ptr<TStream> first = query.CreateBlobStream(&F(u"Z"), bmRead);
  // Under the hint the packed bytes come unchanged.
  const std::string packed = ReadAll(F(u"P"));
  const std::vector<uint8_t> unpacked = Uncompress(packed.data(), packed.size());
  EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), "abc");
  query.Next();
  EXPECT_EQ(ReadAll(F(u"Z")), "de");
  // The buffer is one byte longer than the value and filled with zeros. Asking for 4 bytes gives 3
  // with no error, and the untouched last byte ends the string for the comparison.
  char bytes[4] = {};
  // This stream was made on the first row and is read after the query moved on, so it cannot
  // depend on the engine's buffer for the current row.
  EXPECT_EQ(first->Read(bytes, 4), 3);
  EXPECT_STREQ(bytes, "abc");
}

TEST_F(BlobStreams, AZblobHoldingBadBytesFailsClearlyAndTheQueryGoesOn) {
  db.Execute(u"create table T(Z zblob); insert into T values(x'000102'); insert into T values(Compress(x'6f6b'))");
  Open(u"select Z from T");
  // The error comes when the stream is made, before any byte is read from it.
  EXPECT_EQ(ErrorOf([&] { query.CreateBlobStream(&F(u"Z"), bmRead); }), "data error");
  EXPECT_EQ(ErrorOf([&] { static_cast<TBlobField&>(F(u"Z")).SaveToFile(dir.File("bad.bin")); }),
            "data error");
  query.Next();
  EXPECT_EQ(ReadAll(F(u"Z")), "ok");
  query.Close();
  // The bad value is in the first row, so this also shows that opening alone does not unpack it.
  Open(u"select Z from T");
  EXPECT_TRUE(query.Active());
}

TEST_F(BlobStreams, AValueOfAnotherStorageClassGivesAnEmptyStream) {
  // SQLite's column affinity turns neither text into a blob nor a blob into text, so the three
  // values keep a storage class that does not fit their column.
  db.Execute(u"create table T(B blob, M text, W widetext); insert into T values('text', x'01', x'00')");
  Open(u"select B, M, W from T");
  EXPECT_EQ(ReadAll(F(u"B")), "");
  EXPECT_EQ(ReadAll(F(u"M")), "");
  EXPECT_EQ(ReadAll(F(u"W")), "");
}

TEST_F(BlobStreams, StreamsAreReadOnlyWhateverTheModeAsked) {
  db.Execute(u"create table T(B blob, M text); insert into T values(x'0102', 'memo')");
  Open(u"select B, M from T");
  for (const char16_t* name : {u"B", u"M"}) {
    // Asking for bmReadWrite is not an error in itself; the refusal comes with the first write.
    std::unique_ptr<TStream> stream = query.CreateBlobStream(&F(name), bmReadWrite);
    EXPECT_GT(stream->Size(), 0);
    EXPECT_EQ(ErrorOf([&] { stream->Write("x", 1); }), "Cannot write to a read-only stream");
  }
  EXPECT_EQ(ErrorOf([&] { static_cast<TBlobField&>(F(u"B")).SetAsString(u"x"); }),
            "Cannot write to a read-only stream");
}

TEST_F(BlobStreams, AMemoUsesTheCodePagesSubstitutesAWideMemoKeepsEveryCharacter) {
  db.Execute(u"create table T(M text, W widetext); insert into T values('Žaba 日本', 'Žaba 日本')");
  Open(u"select M, W from T");
  // In windows-1250 the byte 8E is Ž, and the two characters outside the page become one "?"
  // apiece. The literal is split because "aba" consists of hex digits and would otherwise be read
  // as part of the escape.
  EXPECT_EQ(ReadAll(F(u"M")), "\x8E" "aba ??");
  EXPECT_EQ(F(u"M").AsString(), u"Žaba ??");
  EXPECT_EQ(F(u"W").AsString(), u"Žaba 日本");
}

// A memo's AsString reads the row directly; it must give what decoding its
// stream gives, for every kind of value and whether or not the code page
// reads ASCII as itself.
TEST_F(BlobStreams, AMemosTextIsWhatItsStreamDecodesTo) {
  // The eight rows cover ASCII, a character outside the page, empty, null, a number that text
  // affinity stores as '42', a blob, text with a zero byte inside, and the euro sign.
  db.Execute(u"create table T(M text);"
             u"insert into T values('plain ascii'), ('\u017Daba \u65E5'), (''), (null), (42), (x'6869'),"
             u"(cast(x'610062' as text)), ('a\u20ACb')");
  // In ibm-037 letters have other byte values than in ASCII, so a shortcut that copies ASCII bytes
  // unchanged would be caught there.
  for (const char* page : {"windows-1250", "ibm-037"}) {
    SetAnsiCodePage(page);
    Open(u"select M from T");
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows)
      EXPECT_EQ(F(u"M").AsString(), AnsiDecode(ReadAll(F(u"M")))) << page << " row " << rows;
    // Without this count, a query that gave no rows would pass unnoticed.
    EXPECT_EQ(rows, 8);
    query.Close();
  }
  // The loop ends on ibm-037, which has no Ž, so the page is put back before the fixed texts are
  // compared.
  SetAnsiCodePage("windows-1250");
  Open(u"select M from T");
  EXPECT_EQ(F(u"M").AsString(), u"plain ascii");
  query.Next();
  EXPECT_EQ(F(u"M").AsString(), u"\u017Daba ?");
}

// The installer's package: files stored compressed, read back through
// uncompress under the hint FILE:blob, each row saved to a file.
TEST_F(BlobStreams, SavingThePackagesFileFieldWritesEachRowsOriginalBytes) {
  db.Close();
  db.SetPassword(u"738196");
  db.OpenNew();
  db.Execute(u"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)");
  // The fixed seed gives the same bytes in each run. Random bytes hardly compress, so the large
  // value stays large when packed too.
  std::mt19937 random(7);
  std::vector<std::string> contents = {std::string(100000, '\0'), "hello", ""};
  for (char& c : contents[0]) c = static_cast<char>(random());
  TSQLite3Query insert;
  insert.SetDatabase(&db);
  insert.SQL().SetText(u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,COMPONENTS,FILE)\n"
                       u"values (:DESTDIR,:DESTNAME,:FLAGS,:ATTRIBS,:COMPONENTS,:FILE)");
  // FLAGS, ATTRIBS and COMPONENTS are given no value; the reading loop expects FLAGS back as an
  // empty string.
  for (size_t i = 0; i < contents.size(); ++i) {
    insert.ParamByName(u"DESTDIR").SetAsString(u"{app}");
    insert.ParamByName(u"DESTNAME").SetAsString(u"f" + IntToStr(static_cast<int64_t>(i)));
    // Packed here by the C++ function and unpacked later by the SQL function uncompress, so the
    // two must agree on the format.
    insert.ParamByName(u"FILE").SetAsBlob(Compress(contents[i].data(), contents[i].size()));
    insert.ExecSQL();
  }
  db.Execute(u"insert into FILES(DESTDIR, DESTNAME, FILE) values('{app}', 'null', null)");
  // A null FILE is expected to be saved as an empty file. The entry is added after the insert
  // loop, which would otherwise store it as a row of its own.
  contents.push_back("");

  query.SQL().Add(u"select DESTDIR, DESTNAME, FLAGS, ATTRIBS, COMPONENTS, uncompress(FILE) \"FILE:blob\"");
  query.SQL().Add(u"from FILES");
  // Insertion order is needed because the row number is used as the index into contents.
  query.SQL().Add(u"order by rowid");
  query.Open();
  EXPECT_EQ(FieldTypeName(F(u"FILE").DataType()), u"ftBlob");
  size_t row = 0;
  for (; !query.Eof(); query.Next(), ++row) {
    // Stops before contents is read past its end if there are too many rows; the check after the
    // loop catches too few.
    ASSERT_LT(row, contents.size());
    EXPECT_EQ(F(u"FLAGS").AsString(), u"");
    const auto target = dir.Path("out" + std::to_string(row));
    static_cast<TBlobField&>(F(u"FILE")).SaveToFile(Utf8ToString(target.string()));
    EXPECT_EQ(testsupport::ReadFile(target), contents[row]) << "row " << row;
  }
  EXPECT_EQ(row, contents.size());
}

}  // namespace
