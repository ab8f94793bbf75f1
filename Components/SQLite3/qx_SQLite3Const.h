// Constants and fixed texts of the qx SQLite3 library.
#pragma once

#include <cstdint>

// Messages the library raises. Their texts are part of the behaviour that
// callers and stored scripts see; keep them exactly as they are.
inline constexpr const char16_t* SMissingDatabase = u"Missing dabatase";
inline constexpr const char16_t* SMissingDataSet = u"Missing dataset";
inline constexpr const char16_t* STableNameMissing = u"TableName missing";
inline constexpr const char16_t* SMissingPassword = u"Missing password for encrypted database";
inline constexpr const char16_t* SDatabaseClosed = u"Cannot perform this operation on a closed database";
inline constexpr const char16_t* SDatabaseOpen = u"Cannot perform this operation on an open database";
inline constexpr const char16_t* SStatementNotPrepared = u"Cannot perform this operation on an open statement";
inline constexpr const char16_t* SNoColumns = u"InternalIniFieldDefs error no columns exist";
inline constexpr const char16_t* SUnsupportedDataType = u"Unsupported DataType";
inline constexpr const char16_t* SReadOnlyStream = u"Cannot write to a read-only stream";
inline constexpr const char16_t* SDataSetHasNoFields = u"DataSet has no fields";

// The memory database name, exactly as the engine wants it.
inline constexpr const char16_t* SMemoryDatabase = u":memory:";

// How a connection begins a transaction.
enum TSQLDataBaseTransactionBehaviour { tbDeferred, tbImmediate, tbExclusive };

// How dates and times are stored in the engine; one setting for the process.
enum TDateTimeStorage : uint8_t { dtsJulianDay = 0, dtsUnixTime = 1, dtsText = 2 };

// Default number of virtual-machine instructions between progress calls.
inline constexpr int32_t DefaultProgressOpCodes = 50000;
