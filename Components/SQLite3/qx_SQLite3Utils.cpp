#include "qx_SQLite3Utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <sqlite3.h>

TSQLite3Engine::TSQLite3Engine() { sqlite3_initialize(); }

TSQLite3Engine& TSQLite3Engine::Instance() {
  static TSQLite3Engine engine;
  return engine;
}

UnicodeString TSQLite3Engine::Version() const { return Utf8ToString(sqlite3_libversion()); }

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
  FILE* f = std::fopen(StringToUtf8(FileName).c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[kSmallestPage];
  const size_t n = std::fread(head, 1, sizeof head, f);
  struct stat st;
  const bool sized = ::fstat(::fileno(f), &st) == 0;
  std::fclose(f);
  if (n < sizeof kPlainHeader || std::memcmp(head, kPlainHeader, sizeof kPlainHeader) == 0) return false;
  // Not every file without the plain header is encrypted: an encrypted file
  // is whole pages of salt and cipher text. A size that is not a multiple of
  // the smallest page, or a first page without a single byte that text never
  // holds (512 random bytes lack one with a chance below 1 in 10^24), marks
  // a text or other file that is no database at all. It then opens unkeyed
  // and the engine reports that it is not a database, where asking for a
  // password would mislead.
  if (!sized || n != sizeof head || st.st_size % static_cast<off_t>(kSmallestPage) != 0) return false;
  for (unsigned char c : head)
    if (IsBinaryByte(c)) return true;
  return false;
}

bool FileExists(const UnicodeString& FileName) {
  struct stat st;
  return !FileName.empty() && ::stat(StringToUtf8(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFile(const UnicodeString& FileName) { return ::unlink(StringToUtf8(FileName).c_str()) == 0; }
