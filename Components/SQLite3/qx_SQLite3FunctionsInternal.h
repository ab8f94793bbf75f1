// Shared rules and callbacks of the library's SQL functions. Internal to
// the library: the registration table in qx_SQLite3Functions.cpp refers to
// the callbacks declared here.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include <sqlite3.h>

#include "text/UnicodeText.h"

namespace qx_functions {

// Ends the call with an SQL error whose text is the message in UTF-8.
void ResultError(sqlite3_context* ctx, std::u16string_view message);
// Ends the call with the message of the exception in flight (rule 4: no
// failure passes out of a callback into the engine).
void ResultCurrentException(sqlite3_context* ctx) noexcept;
// Text results: UTF-16 up to the first U+0000, copied by the engine.
void ResultText16(sqlite3_context* ctx, std::u16string_view text);
// The argument as Unicode text (sqlite3_value_text16); NULL reads as "".
UnicodeString ValueText16(sqlite3_value* value);
// A count or offset argument: the low 32 bits of sqlite3_value_int64, signed
// (a FLOAT is truncated toward zero by the engine, NULL reads as 0).
inline int32_t ValueInt32(sqlite3_value* value) {
  return static_cast<int32_t>(static_cast<uint32_t>(sqlite3_value_int64(value)));
}

inline bool IsNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }
inline bool IsNumber(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }

// Text and number functions.
void Pos(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void LastDelimiter(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void LowerCase(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void UpperCase(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void NameCase(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FormatFloat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Round1(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Round2(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Mod(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Sum2Step1(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Sum2Step2(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void Sum2Final(sqlite3_context* ctx);

// File functions.
void FileAsText(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FileAsBlob(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void ExportToFile(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace qx_functions
