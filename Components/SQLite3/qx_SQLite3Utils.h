// The engine access point, the result check with its error format, and the
// encrypted-file test of the page codec.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Exceptions.h"
#include "text/UnicodeText.h"

struct sqlite3;

// The one engine of the process. It is initialised before the first
// connection opens and lives until the program ends; connections,
// statements and SQL functions only call it.
class TSQLite3Engine {
 public:
  static TSQLite3Engine& Instance();
  // The engine's version text, such as "3.42.0".
  UnicodeString Version() const;

 private:
  TSQLite3Engine();
};

// Raises Exception with the engine error message when ResultCode is a
// failure (its low byte in 1..99); returns at once otherwise.
// SQL is the statement text as UTF-8 bytes, or empty.
inline void CheckSQLiteResult(sqlite3* Handle, int ResultCode, const char16_t* Command,
                              std::string_view SQL = {});
[[noreturn]] void RaiseSQLiteError(sqlite3* Handle, int ResultCode, const char16_t* Command,
                                   std::string_view SQL);

// The message of a failed check, from its parts: the result code, the
// engine's message, the engine's error offset (ignored when SQL is empty),
// the command label and the SQL text. Pure; the check calls it.
UnicodeString FormatSQLiteError(int ResultCode, const UnicodeString& EngineMessage, int ErrorOffset,
                                const UnicodeString& Command, std::string_view SQL);

// Whether the check raises for ResultCode: its low byte lies in 1..99.
inline bool IsSQLiteFailure(int ResultCode) {
  const int primary = ResultCode & 0xFF;
  return primary >= 1 && primary <= 99;
}

inline void CheckSQLiteResult(sqlite3* Handle, int ResultCode, const char16_t* Command,
                              std::string_view SQL) {
  if (IsSQLiteFailure(ResultCode)) RaiseSQLiteError(Handle, ResultCode, Command, SQL);
}

// The page codec's test: an existing, readable file whose first 16 bytes
// are not the plain header "SQLite format 3\0", whose size is a whole number
// of 512-byte units, and whose first 512 bytes hold at least one byte that
// text never holds (a control character other than tab, line feed, vertical
// tab, form feed, carriage return and escape). A text file is therefore
// never taken for an encrypted database. Reads the first 512 bytes and the
// size only.
bool IsEncryptedDatabaseFile(const UnicodeString& FileName);

// File-system helpers of the library, on UTF-16 names.
bool FileExists(const UnicodeString& FileName);  // follows links; regular files
bool DeleteFile(const UnicodeString& FileName);
