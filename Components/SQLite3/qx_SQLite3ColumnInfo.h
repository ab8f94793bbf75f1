// TSQLite3ColumnInfo: the description of one result column and how its
// field definition is derived from it (declared type, storage class of the
// first row, the alias hint name:type, NOT NULL and key lookups), with the
// per-connection cache that answers those lookups.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/FieldDefs.h"
#include "qx_SQLite3Codes.h"
#include "qx_SQLite3Handles.h"
#include "text/UnicodeText.h"

class TSQLite3Database;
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

  bool operator==(const TSQLite3ColumnInfo&) const = default;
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

// The answers of the NOT NULL, key and autoincrement lookups of one
// connection, kept per schema and table: a table's whole pragma_table_info
// is read once, and its autoincrement flag once, when a column of it first
// needs them.
//
// An answer is trusted only while the schema it came from is unchanged:
// - each pass over a result's columns reads the schema cookie (PRAGMA
//   schema_version, through a statement kept per schema) once per schema
//   and forgets that schema's tables when the cookie moved, so that a
//   change by another connection or process, or by this one through any
//   path, is seen;
// - the connection clears everything where the cookie cannot tell: attach
//   and detach (a new file under an old name may carry the same cookie), a
//   rollback (it puts an older cookie back), opening, closing and re-keying,
//   and whenever a statement of it was prepared again by the engine.
class TSQLite3ColumnLookupCache {
 public:
  TSQLite3ColumnLookupCache() = default;
  TSQLite3ColumnLookupCache(const TSQLite3ColumnLookupCache&) = delete;
  TSQLite3ColumnLookupCache& operator=(const TSQLite3ColumnLookupCache&) = delete;

  // Forgets every answer and finalises the kept statements. The connection
  // calls it before its handle closes.
  void Clear() noexcept {
    FSchemas.clear();
    FLastTable = nullptr;
  }
  // Starts a pass over one result's columns: the first lookup of each
  // schema in the pass reads its cookie again.
  void BeginPass() noexcept { ++FPass; }
  // Sets NotNull, IsKey and AutoInc of a column with an origin (schema,
  // table and column names as the engine reports them). Engine errors of
  // the lookups pass on.
  void Lookup(TSQLite3Database& Database, TSQLite3ColumnInfo& ColumnInfo);

 private:
  struct ColumnFlags {
    bool notNull = false;
    bool isKey = false;
  };
  struct Table {
    std::unordered_map<UnicodeString, ColumnFlags> columns;  // by exact name
    enum class AutoInc : uint8_t { Unknown, No, Yes } autoInc = AutoInc::Unknown;
  };
  struct Schema {
    TSQLite3StatementHandle cookieReader;  // PRAGMA "schema".schema_version
    bool hasCookie = false;
    int64_t cookie = 0;
    uint64_t checkedInPass = 0;
    std::map<UnicodeString, Table> tables;
  };

  // Reads the schema's cookie once a pass, forgetting its tables when the
  // cookie moved or cannot be read.
  void CheckCookie(TSQLite3Database& Database, const UnicodeString& SchemaName);
  Table* FindTable(const UnicodeString& SchemaName, const UnicodeString& TableName);

  std::map<UnicodeString, Schema> FSchemas;
  uint64_t FPass = 1;
  // The table of the last lookup and its pass: the columns of one table
  // follow each other, and find it again without searching the maps. Any
  // clearing of the maps forgets it.
  Table* FLastTable = nullptr;
  uint64_t FLastTablePass = 0;
  UnicodeString FLastSchemaName, FLastTableName;
};

// True when a statement (its text as the engine holds it) may change what
// the lookups answer, or the file a schema name stands for: CREATE, ALTER,
// DROP, ATTACH, DETACH, ROLLBACK and PRAGMA, after any blanks and comments.
bool MayChangeColumnLookups(std::string_view Sql);
