// The platform's streams: memory-backed reading and positioning, text
// streams in their encodings, file streams and copying between streams.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "stream/Stream.h"

namespace {

// Exercises memory, string and file streams through the shared read, write, seek and copy calls.
// Read may return fewer bytes than asked, while ReadBuffer throws when it cannot deliver them all.
TEST(Streams, MemoryStreamReadsSeeksAndGrowsWhenWritten) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(s.Read(buf, 1), 0);
  // Two back from the end of 5 bytes is position 3, which leaves 2 bytes, so asking for 3 must
  // throw.
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
}

TEST(Streams, StringStreamEncodesItsText) {
  // Must come before the Ansi stream, whose bytes depend on this code page.
  const testsupport::ScopedAnsiCodePage codePage("windows-1250");
  TStringStream ansi(u"Čaj €", TTextEncoding::Ansi);
  EXPECT_EQ(ansi.Size(), 5);  // one byte per character in windows-1250
  EXPECT_EQ(ansi.DataString(), u"Čaj €");
  TStringStream utf8(u"Čaj", TTextEncoding::Utf8);
  // Č takes two bytes in UTF-8 and the other letters one each, giving 4.
  EXPECT_EQ(utf8.Size(), 4);
  TStringStream wide(u"Čaj", TTextEncoding::Unicode);
  EXPECT_EQ(wide.Size(), 6);
  EXPECT_EQ(wide.DataString(), u"Čaj");
}

TEST(Streams, FileStreamWritesAndReadsAndReportsAMissingFile) {
  testsupport::TempDir dir;
  {
    TFileStream out(dir.File("f.bin"), fmCreate);
    // The length 7 is given explicitly because the text contains a zero byte.
    TStringStream text(std::string("abc\0def", 7), TTextEncoding::Ansi);
    // A count of 0 copies the whole source.
    EXPECT_EQ(out.CopyFrom(text, 0), 7);
  }
  EXPECT_EQ(testsupport::ReadFile(dir.Path("f.bin")), std::string("abc\0def", 7));
  TFileStream in(dir.File("f.bin"), fmOpenRead);
  EXPECT_EQ(in.Size(), 7);
  TMemoryStream copy;
  copy.CopyFrom(in, 0);
  EXPECT_EQ(copy.Size(), 7);
  try {
    TFileStream missing(dir.File("none/x"), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos);
  }
  EXPECT_THROW(TFileStream(dir.File("none/x"), fmCreate), EFCreateError);
}

}  // namespace
