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

inline void CheckSQLiteResult(sqlite3* Handle, int ResultCode, const char16_t* Command,
                              std::string_view SQL) {
  const int primary = ResultCode & 0xFF;
  if (primary >= 1 && primary <= 99) RaiseSQLiteError(Handle, ResultCode, Command, SQL);
}

// The page codec's test: an existing, readable file of at least 16 bytes
// whose first 16 bytes are not the plain header "SQLite format 3\0".
bool IsEncryptedDatabaseFile(const UnicodeString& FileName);

// File-system helpers of the library, on UTF-16 names.
bool FileExists(const UnicodeString& FileName);  // follows links; regular files
bool DeleteFile(const UnicodeString& FileName);
