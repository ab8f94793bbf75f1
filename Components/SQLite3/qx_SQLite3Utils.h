// The result check with its error format, the encrypted-file test of the
// page codec, and the library's file-system helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Exceptions.h"
#include "qx_SQLite3Codes.h"
#include "text/UnicodeText.h"

struct sqlite3;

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

// Whether the check raises for ResultCode: its low byte lies in 1..99,
// above Ok and below Row.
inline bool IsSQLiteFailure(int ResultCode) {
  const int primary = ResultCode & 0xFF;
  return primary > SQLiteResult::Ok && primary < SQLiteResult::Row;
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

