// TSQLite3Stmt: one prepared statement of one connection, with its binds and
// its column reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "component/Object.h"
#include "db/Params.h"
#include "qx_SQLite3Codes.h"
#include "qx_SQLite3DateTime.h"
#include "qx_SQLite3Handles.h"
#include "qx_SQLite3Utils.h"
#include "value/DateTime.h"
#include "value/Variant.h"

// Declares the statement object through which SQL is compiled, run and read on one connection. The
// usual order is to set a connection and a text, call Prepare, bind the parameters, then call Step
// and read the columns of the current row; Reset makes the statement ready to run again with its
// bindings kept. Changing the text drops the handle, and with it the bindings. Parameters count
// from 1 but columns from 0, which is easy to mix up when both are handled in one loop.
struct sqlite3;
struct sqlite3_stmt;

class TSQLite3Database;

// The engine's destructor argument of a bind: SQLITE_STATIC (0),
// SQLITE_TRANSIENT (-1) or a release routine.
using TSQLDestroyPtr = void (*)(void*);
// Tells SQLite that the data stays valid and unchanged for as long as it is bound, so no copy is
// made.
inline const TSQLDestroyPtr SQLITE_STATIC_PTR = nullptr;
// A marker value that makes SQLite copy the data during the bind call; it is compared and passed
// on, never called.
inline const TSQLDestroyPtr SQLITE_TRANSIENT_PTR = reinterpret_cast<TSQLDestroyPtr>(-1);

class TSQLite3Stmt : public TObject {
 public:
  // A statement may be created without a connection, but preparing it raises until SetDatabase
  // supplies one.
  explicit TSQLite3Stmt(TSQLite3Database* ADatabase = nullptr);
  ~TSQLite3Stmt() override;
  // Copying is ruled out because the object owns its handle and is registered with the connection
  // by its address.
  TSQLite3Stmt(const TSQLite3Stmt&) = delete;
  TSQLite3Stmt& operator=(const TSQLite3Stmt&) = delete;

  int32_t LastResult() const { return FLastResult; }
  bool Prepared() const { return FHandle != nullptr; }
  void SetPrepared(bool value);
  TSQLite3Database* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Database* value);
  const UnicodeString& Sql() const { return FSql; }
  void SetSql(const UnicodeString& value);
  // Lent out only: FHandle still owns the statement, so callers must not finalise it, and the
  // pointer is dead after Unprepare.
  sqlite3_stmt* Handle() const { return FHandle.get(); }

  void Prepare() { SetPrepared(true); }
  void Prepare(const UnicodeString& Sql) {
    SetSql(Sql);
    SetPrepared(true);
  }
  void Unprepare() { SetPrepared(false); }
  int32_t Step();
  int32_t Reset();
  int32_t StepAndReset();
  void Clear_Bindings();
  void BindParams(const TParams& Params);

  // Binding, parameters numbered from 1.
  void Bind_Null(int Index);
  void Bind_Int(int Index, int32_t Value);
  void Bind_Int64(int Index, int64_t Value);
  void Bind_Double(int Index, double Value);
  void Bind_Str(int Index, std::u16string_view Value);
  void Bind_Utf8(int Index, std::string_view Value);
  void Bind_Text(int Index, const char16_t* Value, int ValueLen, TSQLDestroyPtr DestroyPtr);
  void Bind_Blob(int Index, const void* Data, int Size, TSQLDestroyPtr DestroyPtr);
  void Bind_ZeroBlob(int Index, int BlobSize);
  void Bind_Date(int Index, TDateTime Value);
  void Bind_Time(int Index, TDateTime Value);
  void Bind_DateTime(int Index, TDateTime Value);
  void Bind_SQLTimeStamp(int Index, const TSQLTimeStamp& Value);
  void Bind_Variant(int Index, const Variant& Value);
  int Bind_ParamCount() const;
  int Bind_ParamIndex(const UnicodeString& ParamName) const;
  UnicodeString Bind_ParamName(int Index) const;

  // Columns, numbered from 0.
  int Column_Count() const;
  int Column_Type(int Index) const;
  // Subject to the same rule as Column_Type: ask before reading the value in another form.
  bool Column_IsNull(int Index) const { return Column_Type(Index) == SQLiteStorage::Null; }
  int32_t Column_Int(int Index) const;
  int64_t Column_Int64(int Index) const;
  double Column_Double(int Index) const;
  UnicodeString Column_Str(int Index) const;
  RawUTF8 Column_Utf8(int Index) const;
  const unsigned char* Column_Text(int Index) const;
  const void* Column_Text16(int Index) const;
  const void* Column_Blob(int Index) const;
  int Column_Bytes(int Index) const;
  int Column_Bytes16(int Index) const;
  UnicodeString Column_Name(int Index) const;
  UnicodeString Column_DeclType(int Index) const;
  UnicodeString Column_DatabaseName(int Index) const;
  UnicodeString Column_TableName(int Index) const;
  UnicodeString Column_OriginName(int Index) const;
  TDateTime Column_Date(int Index) const;
  TDateTime Column_Time(int Index) const;
  TDateTime Column_DateTime(int Index) const;
  TSQLTimeStamp Column_SQLTimeStamp(int Index) const;
  int Column_IndexByName(const UnicodeString& ColumnName) const;

 private:
  void CheckPrepared() const;
  // Takes the connection from the handle itself, so callers run CheckPrepared first.
  sqlite3* DbHandle() const;
  void BindDateTimeAs(int Index, TDateTime Value, UnicodeString (*Format)(TDateTime));
  TDateTime ColumnDateTimeAs(int Index, bool (*Parse)(const UnicodeString&, TDateTime&)) const;

  // Null means not prepared; Prepared() has no other flag behind it.
  TSQLite3StatementHandle FHandle;
  // Not owned. While set, the statement is registered there, and the destructor and SetDatabase
  // take it off again.
  TSQLite3Database* FDatabase = nullptr;
  const char* FNextSQL = nullptr;
  UnicodeString FSql;
  int32_t FLastResult = SQLiteResult::Ok;
  // Whether a step may change what the connection's column lookups answer
  // (DDL, attach, rollback...), and how often the engine had prepared the
  // statement again at the last step (a schema change it met).
  bool FMayChangeColumnLookups = false;
  int FReprepares = 0;
};
