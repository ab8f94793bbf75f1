// TSQLite3ColumnInfo: the description of one result column and how its
// field definition is derived from it (declared type, storage class of the
// first row, the alias hint name:type, NOT NULL and key lookups).
#pragma once

#include <cstdint>
#include <vector>

#include "db/FieldDefs.h"
#include "qx_SQLite3Codes.h"
#include "text/UnicodeText.h"

class TSQLite3Stmt;

struct TSQLite3ColumnInfo {
  UnicodeString Name;  // result name; after the hint, the field name
  // Storage class of the first row's value (Null: null or no row).
  int32_t SQLiteType = SQLiteStorage::Null;
  UnicodeString DeclType;  // declared type, its substitute, or the hint's type
  UnicodeString OriginName;
  UnicodeString TableName;
  UnicodeString SchemaName;
  bool NotNull = false;
  bool IsKey = false;
  bool AutoInc = false;
  int32_t Offset = 0;  // unused
};
using TSQLite3ColumnsInfo = std::vector<TSQLite3ColumnInfo>;

// Fills every entry from a prepared statement stepped once, including the
// three constraint flags.
void GetColumnsInfo(TSQLite3Stmt& Stmt, TSQLite3ColumnsInfo& ColumnsInfo);
// Sets NotNull, IsKey and AutoInc with lookups on the statement's
// connection; engine errors of the lookups pass on.
void GetColumnConstraints(TSQLite3ColumnInfo& ColumnInfo, TSQLite3Stmt& Stmt);
// Sets the definition's attributes, name, data type, size and precision;
// ColumnInfo takes the hint's name and type. A hint name that another
// definition carries raises the list's duplicate-name error.
void ColumnInfoToFieldDef(TSQLite3ColumnInfo& ColumnInfo, TFieldDef& FieldDef, bool BcdMapping);
