// The engine's result codes and storage classes by name, for the library and
// its callers, without the engine's own header. The engine defines the same
// numbers as macros (SQLITE_ROW, SQLITE_INTEGER, ...); these names differ from
// them so that both can stand in one file, and the library checks at compile
// time that every number here is the engine's.
#pragma once

#include <cstdint>

// What a call into the engine answers: a primary result code in the low byte
// (an extended code adds detail in the bytes above it). Step answers Row
// while it stands on a row and Done at the end.
namespace SQLiteResult {
inline constexpr int32_t Ok = 0;
inline constexpr int32_t Error = 1;
inline constexpr int32_t Internal = 2;
inline constexpr int32_t Perm = 3;
inline constexpr int32_t Abort = 4;
inline constexpr int32_t Busy = 5;
inline constexpr int32_t Locked = 6;
inline constexpr int32_t NoMem = 7;
inline constexpr int32_t ReadOnly = 8;
inline constexpr int32_t Interrupt = 9;
inline constexpr int32_t IoErr = 10;
inline constexpr int32_t Corrupt = 11;
inline constexpr int32_t NotFound = 12;
inline constexpr int32_t Full = 13;
inline constexpr int32_t CantOpen = 14;
inline constexpr int32_t Protocol = 15;
inline constexpr int32_t Empty = 16;
inline constexpr int32_t Schema = 17;
inline constexpr int32_t TooBig = 18;
inline constexpr int32_t Constraint = 19;
inline constexpr int32_t Mismatch = 20;
inline constexpr int32_t Misuse = 21;
inline constexpr int32_t NoLfs = 22;
inline constexpr int32_t Auth = 23;
inline constexpr int32_t Format = 24;
inline constexpr int32_t Range = 25;
inline constexpr int32_t NotADb = 26;
inline constexpr int32_t Notice = 27;
inline constexpr int32_t Warning = 28;
inline constexpr int32_t Row = 100;
inline constexpr int32_t Done = 101;
}  // namespace SQLiteResult

// The storage class of a value, as Column_Type and FieldSQLiteType answer
// it. The column information also takes Null for a column without a row.
namespace SQLiteStorage {
inline constexpr int32_t Integer = 1;
inline constexpr int32_t Float = 2;
inline constexpr int32_t Text = 3;
inline constexpr int32_t Blob = 4;
inline constexpr int32_t Null = 5;
}  // namespace SQLiteStorage
