// The result check and its message, and the encrypted-file test.
#include "qx_SQLite3Utils.h"

#include <cstring>

#include <sqlite3.h>

#include "files/FileHandle.h"

UnicodeString FormatSQLiteError(int ResultCode, const UnicodeString& EngineMessage, int ErrorOffset,
                                const UnicodeString& Command, std::string_view SQL) {
  auto isBreak = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  // Leading blanks and line breaks are dropped and the position moves with
  // them, so it stays on the same byte; trailing ones are dropped too.
  long long pos = SQL.empty() ? 0 : ErrorOffset;
  while (!SQL.empty() && isBreak(SQL.front())) {
    SQL.remove_prefix(1);
    --pos;
  }
  while (!SQL.empty() && isBreak(SQL.back())) SQL.remove_suffix(1);

  const UnicodeString head = u"SQLite3 error " + IntToStr(ResultCode) + u"\r\n\r\n" + EngineMessage;
  if (SQL.empty()) return head + u", executing command " + Command + u"!";
  if (pos >= 1) {
    std::string marked(SQL);
    size_t at = static_cast<size_t>(pos - 1);
    if (at > marked.size()) at = marked.size();
    // When the character before the failing token is not ASCII, the byte
    // count ends inside it; the marker goes before the whole character so
    // that the text still decodes.
    while (at > 0 && at < marked.size() && (static_cast<unsigned char>(marked[at]) & 0xC0) == 0x80) --at;
    marked.insert(at, " <error>");
    return head + u" at position " + IntToStr(pos) + u", executing command " + Command + u"!\r\n\r\n" +
           Utf8ToString(marked);
  }
  return head + u", executing command " + Command + u"!\r\n\r\n" + Utf8ToString(SQL);
}

void RaiseSQLiteError(sqlite3* Handle, int ResultCode, const char16_t* Command, std::string_view SQL) {
  const int offset = SQL.empty() ? 0 : sqlite3_error_offset(Handle);
  const UnicodeString message = Utf8ToString(sqlite3_errmsg(Handle));
  throw Exception(FormatSQLiteError(ResultCode, message, offset, Command, SQL));
}

namespace {

// A byte that text files never hold: the control characters other than tab,
// line feed, vertical tab, form feed, carriage return and escape (which
// coloured terminal output carries). Text in UTF-8 or any single-byte code
// page is free of them.
bool IsBinaryByte(unsigned char c) { return (c < 0x20 && (c < 0x09 || c > 0x0D) && c != 0x1B) || c == 0x7F; }

}  // namespace

bool IsEncryptedDatabaseFile(const UnicodeString& FileName) {
  static const char kPlainHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  // The codec writes whole pages, and no page is smaller than this.
  constexpr size_t kSmallestPage = 512;
  if (FileName.empty()) return false;
  // Only a plain file is looked into: a FIFO or a device named in its
  // place (on Windows "aux.db3" is the AUX device) would block the read.
  // What it is, the engine's open reports.
  const TFileHandle file = TFileHandle::OpenToProbe(FileName);
  TEntryInfo info;
  if (!file.IsOpen() || !file.Info(info) || info.Kind != TEntryInfo::ekFile) return false;
  unsigned char head[kSmallestPage];
  size_t n = 0;
  while (n < sizeof head) {
    const int64_t got = file.Read(head + n, sizeof head - n);
    if (got < 0) return false;
    if (got == 0) break;
    n += static_cast<size_t>(got);
  }
  const int64_t size = file.Seek(0, TFileSeekFrom::End);
  if (n < sizeof kPlainHeader || std::memcmp(head, kPlainHeader, sizeof kPlainHeader) == 0) return false;
  // Not every file without the plain header is encrypted: an encrypted file
  // is whole pages of salt and cipher text. A size that is not a multiple of
  // the smallest page, or a first page without a single byte that text never
  // holds (512 random bytes lack one with a chance below 1 in 10^24), marks
  // a text or other file that is no database at all. It then opens unkeyed
  // and the engine reports that it is not a database, where asking for a
  // password would mislead.
  if (size < 0 || n != sizeof head || size % static_cast<int64_t>(kSmallestPage) != 0) return false;
  for (unsigned char c : head)
    if (IsBinaryByte(c)) return true;
  return false;
}

