// TSQLite3Stmt: one prepared statement of one connection.
#include <chrono>
#include <cstring>
#include <thread>

#include <sqlite3.h>

#include "qx_SQLite3ColumnInfo.h"
#include "qx_SQLite3Database.h"
#include "qx_SQLite3Stmt.h"
#include "qx_SQLite3Text16.h"

// Wraps one SQLite statement handle, from compiling the text through binding and stepping to
// reading columns. SetPrepared is the one place that creates the handle, and changing the text or
// the connection finalises it. Step runs the statement, retries while the database is locked, and
// tells the connection to drop its column lookups when the schema may have changed. Binds and
// column reads need a prepared statement and pass through to SQLite, with conversions for dates,
// variants and UTF-16 text. The statement registers with its connection and removes itself when
// destroyed.
TSQLite3Stmt::TSQLite3Stmt(TSQLite3Database* ADatabase) { SetDatabase(ADatabase); }

TSQLite3Stmt::~TSQLite3Stmt() {
  // The handle's owner finalises it.
  if (FDatabase != nullptr) FDatabase->RemoveStatement(this);
}

void TSQLite3Stmt::SetDatabase(TSQLite3Database* value) {
  // A handle belongs to the connection that compiled it, so it is finalised before the statement
  // moves to another one.
  if (value != FDatabase) Unprepare();
  if (FDatabase != nullptr) FDatabase->RemoveStatement(this);
  FDatabase = value;
  if (FDatabase != nullptr) FDatabase->AddStatement(this);
}

void TSQLite3Stmt::SetSql(const UnicodeString& value) {
  // The handle was compiled from the old text; dropping it makes the next Prepare compile the new
  // one.
  Unprepare();
  FSql = value;
}

void TSQLite3Stmt::SetPrepared(bool value) {
  // Asking for the present state does nothing, so Prepare and Unprepare may be called repeatedly.
  // Preparing again does not reset a running statement.
  if (value == Prepared()) return;
  if (value) {
    if (FDatabase == nullptr) throw Exception(SMissingDatabase);
    // Preparing opens the connection if needed; this must come before Handle() is read below.
    FDatabase->SetConnected(true);
    const RawUTF8 sql = StringToUtf8(FSql);
    sqlite3_stmt* handle = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text: the 8
    // bytes of "SELECT 1" are passed as 9.
    FLastResult = sqlite3_prepare_v2(FDatabase->Handle(), sql.c_str(), static_cast<int>(sql.size()) + 1,
                                     &handle, &FNextSQL);
    // On an error SQLite hands back a null handle, so Prepared() reads false when the check below
    // raises.
    FHandle.reset(handle);
    FNextSQL = nullptr;  // pointed into the temporary text
    CheckSQLiteResult(FDatabase->Handle(), FLastResult, u"prepare_v2", sql);
    // Empty text or a mere comment compiles without an error but yields no handle. Prepared() then
    // stays false, and a later Step raises.
    FMayChangeColumnLookups = FHandle != nullptr && MayChangeColumnLookups(sqlite3_sql(FHandle.get()));
    // The engine's counter starts at 0 for a new handle, so the remembered count must too.
    FReprepares = 0;
  } else {
    // Finalising answers the result of the last step, which LastResult keeps.
    FLastResult = FinalizeStatement(FHandle);
  }
}

void TSQLite3Stmt::CheckPrepared() const {
  if (FHandle == nullptr) throw Exception(SStatementNotPrepared);
}

sqlite3* TSQLite3Stmt::DbHandle() const { return sqlite3_db_handle(FHandle.get()); }

int32_t TSQLite3Stmt::Step() {
  CheckPrepared();
  int rc = SQLITE_OK;
  // Another connection may hold a lock for a moment: up to eight attempts,
  // each busy answer followed by a 10 ms pause.
  for (int attempt = 1; attempt <= 8; ++attempt) {
    rc = sqlite3_step(FHandle.get());
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (FDatabase != nullptr) {
    // The last argument 0 reads the counter without clearing it, so it is compared with the
    // remembered count. Going from 0 to 1 drops the lookups once; the next step finds 1 on both
    // sides and keeps them.
    const int reprepares = sqlite3_stmt_status(FHandle.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
    // Done before the result is checked, so the lookups are dropped even when the step fails.
    if (FMayChangeColumnLookups || reprepares != FReprepares) FDatabase->DropColumnLookups();
    FReprepares = reprepares;
  }
  FLastResult = rc;
  // The low byte holds the primary code of an extended result: SQLITE_CONSTRAINT_UNIQUE, 2067,
  // becomes 19, SQLITE_CONSTRAINT. A statement still busy after the last attempt goes to the error
  // check as well.
  const int primary = rc & 0xFF;
  if (primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE)
    CheckSQLiteResult(DbHandle(), rc, u"step", StringToUtf8(FSql));
  return rc;
}

int32_t TSQLite3Stmt::Reset() {
  CheckPrepared();
  // sqlite3_reset repeats the error of the last step, so the code is returned rather than raised;
  // it does not mean that the reset failed.
  FLastResult = sqlite3_reset(FHandle.get());
  return FLastResult;
}

int32_t TSQLite3Stmt::StepAndReset() {
  int32_t rc = Step();
  sqlite3_reset(FHandle.get());
  // Keeps the step's own answer, such as SQLITE_DONE, in LastResult instead of the reset's.
  FLastResult = rc;
  return rc;
}

void TSQLite3Stmt::Clear_Bindings() {
  // SQLite keeps bound values across a reset, so they stay in force for the next run until they
  // are cleared here or bound again.
  if (FHandle != nullptr) sqlite3_clear_bindings(FHandle.get());
}

// --- binding ---------------------------------------------------------------

void TSQLite3Stmt::Bind_Null(int Index) {
  CheckPrepared();
  // An index below 1 or above the parameter count makes SQLite answer SQLITE_RANGE, which goes to
  // the result check.
  CheckSQLiteResult(DbHandle(), sqlite3_bind_null(FHandle.get(), Index), u"bind_null");
}

void TSQLite3Stmt::Bind_Int(int Index, int32_t Value) {
  CheckPrepared();
  CheckSQLiteResult(DbHandle(), sqlite3_bind_int(FHandle.get(), Index, Value), u"bind_int");
}

void TSQLite3Stmt::Bind_Int64(int Index, int64_t Value) {
  CheckPrepared();
  CheckSQLiteResult(DbHandle(), sqlite3_bind_int64(FHandle.get(), Index, Value), u"bind_int64");
}

void TSQLite3Stmt::Bind_Double(int Index, double Value) {
  CheckPrepared();
  CheckSQLiteResult(DbHandle(), sqlite3_bind_double(FHandle.get(), Index, Value), u"bind_double");
}

void TSQLite3Stmt::Bind_Str(int Index, std::u16string_view Value) {
  CheckPrepared();
  // An empty view may hold a null pointer, which SQLite would bind as NULL. The literal "" binds
  // an empty text instead, and being static it needs no copy.
  if (Value.empty()) {
    CheckSQLiteResult(DbHandle(), sqlite3_bind_text(FHandle.get(), Index, "", 0, SQLITE_STATIC), u"bind_text");
    return;
  }
  CheckSQLiteResult(DbHandle(), qx_internal::BindText16(FHandle.get(), Index, Value), u"bind_text16");
}

void TSQLite3Stmt::Bind_Utf8(int Index, std::string_view Value) {
  CheckPrepared();
  if (Value.empty()) {
    CheckSQLiteResult(DbHandle(), sqlite3_bind_text(FHandle.get(), Index, "", 0, SQLITE_STATIC), u"bind_text");
    return;
  }
  // The view's characters belong to the caller and may be gone before the step, so SQLite is told
  // to copy them.
  int rc = sqlite3_bind_text(FHandle.get(), Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
  CheckSQLiteResult(DbHandle(), rc, u"bind_utf8");
}

// ValueLen counts bytes, not characters; a negative length means that the text runs to its
// terminating zero.
void TSQLite3Stmt::Bind_Text(int Index, const char16_t* Value, int ValueLen, TSQLDestroyPtr DestroyPtr) {
  CheckPrepared();
  if (ValueLen == 0) {
    CheckSQLiteResult(DbHandle(), sqlite3_bind_text(FHandle.get(), Index, "", 0, SQLITE_STATIC), u"bind_text");
    return;
  }
  // Bytes become UTF-16 units: a ValueLen of 10 gives 5 units.
  const size_t units = ValueLen < 0 ? std::char_traits<char16_t>::length(Value) : static_cast<size_t>(ValueLen) / 2;
  // SQLite takes a leading byte order mark as a sign of the encoding and removes it, so text that
  // starts like one goes through BindText16.
  if (qx_internal::LeadsLikeByteOrderMark(std::u16string_view(Value, units))) {
    // Bound as a copy; the text is then disposed of as the engine would
    // have done once done with it.
    const int rc = qx_internal::BindText16(FHandle.get(), Index, std::u16string_view(Value, units));
    // The static and transient values are markers, not routines, and must not be called. Disposal
    // comes before the result check, so the text is released even when the bind failed.
    if (DestroyPtr != SQLITE_STATIC_PTR && DestroyPtr != SQLITE_TRANSIENT_PTR)
      DestroyPtr(const_cast<char16_t*>(Value));
    CheckSQLiteResult(DbHandle(), rc, u"bind_text16");
    return;
  }
  CheckSQLiteResult(DbHandle(), sqlite3_bind_text16(FHandle.get(), Index, Value, ValueLen, DestroyPtr),
                    u"bind_text16");
}

void TSQLite3Stmt::Bind_Blob(int Index, const void* Data, int Size, TSQLDestroyPtr DestroyPtr) {
  CheckPrepared();
  // A null Data pointer binds NULL, whatever Size says.
  CheckSQLiteResult(DbHandle(), sqlite3_bind_blob(FHandle.get(), Index, Data, Size, DestroyPtr), u"bind_blob");
}

void TSQLite3Stmt::Bind_ZeroBlob(int Index, int BlobSize) {
  CheckPrepared();
  CheckSQLiteResult(DbHandle(), sqlite3_bind_zeroblob(FHandle.get(), Index, BlobSize), u"bind_zeroblob");
}

// DateTimeStorage picks the stored form, and Format is used for text only. ColumnDateTimeAs
// follows the same setting, so values must be read under the setting they were written with. As a
// Julian day, noon on 1 January 2000 is 2451545.0.
void TSQLite3Stmt::BindDateTimeAs(int Index, TDateTime Value, UnicodeString (*Format)(TDateTime)) {
  CheckPrepared();
  switch (DateTimeStorage) {
    case dtsJulianDay: Bind_Double(Index, DateTimeToJulianDate(Value)); break;
    case dtsUnixTime: Bind_Int(Index, static_cast<int32_t>(DateTimeToUnix(Value))); break;
    case dtsText: Bind_Str(Index, Format(Value)); break;
  }
}

void TSQLite3Stmt::Bind_Date(int Index, TDateTime Value) { BindDateTimeAs(Index, Value, SQLiteDateToStr); }
void TSQLite3Stmt::Bind_Time(int Index, TDateTime Value) { BindDateTimeAs(Index, Value, SQLiteTimeToStr); }
void TSQLite3Stmt::Bind_DateTime(int Index, TDateTime Value) {
  BindDateTimeAs(Index, Value, SQLiteDateTimeToStr);
}

void TSQLite3Stmt::Bind_SQLTimeStamp(int Index, const TSQLTimeStamp& Value) {
  Bind_DateTime(Index, SQLTimeStampToDateTime(Value));
}

void TSQLite3Stmt::Bind_Variant(int Index, const Variant& Value) {
  CheckPrepared();
  switch (Value.VType()) {
    case varEmpty: case varNull:
      Bind_Null(Index);
      break;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
      // A 32-bit unsigned value keeps its bits: 4294967295 binds -1.
      Bind_Int(Index, static_cast<int32_t>(static_cast<uint32_t>(Value.RawInt64())));
      break;
    case varInt64: case varUInt64:
      Bind_Int64(Index, Value.RawInt64());
      break;
    case varSingle: case varDouble:
      Bind_Double(Index, Value.AsDouble());
      break;
    case varCurrency:
      // A currency value is held as an integer scaled by 10000: 123400 binds 12.34.
      Bind_Double(Index, static_cast<double>(Value.CurrencyScaled()) / 10000.0);
      break;
    case varDate:
      Bind_DateTime(Index, Value.AsDateTime());
      break;
    case varBoolean:
      Bind_Int(Index, Value.AsBoolean() ? 1 : 0);
      break;
    case varOleStr: case varString: case varUString:
      Bind_Str(Index, Value.AsString());
      break;
    default:
      // A variant type not listed above binds NULL instead of raising.
      Bind_Null(Index);
      break;
  }
}

// Binds by position, not by name: the order of the list must match SQLite's parameter numbers. The
// statement must already be prepared.
void TSQLite3Stmt::BindParams(const TParams& Params) {
  for (int i = 0; i < Params.Count(); ++i) {
    const TParam& p = Params.Items(i);
    const int index = i + 1;
    if (p.IsNull()) {
      Bind_Null(index);
      continue;
    }
    switch (p.DataType()) {
      case ftString: case ftMemo: case ftWideString: case ftWideMemo:
        Bind_Str(index, p.AsString());
        break;
      case ftSmallint: case ftInteger:
        Bind_Int(index, p.AsInteger());
        break;
      case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        Bind_Double(index, p.AsFloat());
        break;
      case ftDate:
        Bind_Date(index, p.AsDateTime());
        break;
      case ftTime: case ftDateTime:
        Bind_DateTime(index, p.AsDateTime());
        break;
      case ftBlob: case ftGraphic: case ftOraBlob: {
        std::vector<uint8_t> bytes = p.AsBytes();
        Bind_Blob(index, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                  SQLITE_TRANSIENT_PTR);
        break;
      }
      case ftLargeint:
        Bind_Int64(index, p.AsLargeInt());
        break;
      case ftTimeStamp:
        Bind_SQLTimeStamp(index, p.AsSQLTimeStamp());
        break;
      default:
        // The remaining data types are bound by the type the variant itself holds.
        Bind_Variant(index, p.Value());
        break;
    }
  }
}

int TSQLite3Stmt::Bind_ParamCount() const { return FHandle ? sqlite3_bind_parameter_count(FHandle.get()) : 0; }

int TSQLite3Stmt::Bind_ParamIndex(const UnicodeString& ParamName) const {
  if (FHandle == nullptr) return 0;
  // The name must include its prefix, as in ":id"; SQLite answers 0 when there is no such
  // parameter.
  return sqlite3_bind_parameter_index(FHandle.get(), StringToUtf8(ParamName).c_str());
}

UnicodeString TSQLite3Stmt::Bind_ParamName(int Index) const {
  if (FHandle == nullptr) return UnicodeString();
  return Utf8ToString(sqlite3_bind_parameter_name(FHandle.get(), Index));
}

// --- columns ---------------------------------------------------------------

int TSQLite3Stmt::Column_Count() const { return FHandle ? sqlite3_column_count(FHandle.get()) : 0; }

// Read the type before fetching the value in another form: after a conversion SQLite no longer
// defines what this answers.
int TSQLite3Stmt::Column_Type(int Index) const {
  CheckPrepared();
  return sqlite3_column_type(FHandle.get(), Index);
}

int32_t TSQLite3Stmt::Column_Int(int Index) const {
  CheckPrepared();
  return sqlite3_column_int(FHandle.get(), Index);
}

int64_t TSQLite3Stmt::Column_Int64(int Index) const {
  CheckPrepared();
  return sqlite3_column_int64(FHandle.get(), Index);
}

double TSQLite3Stmt::Column_Double(int Index) const {
  CheckPrepared();
  return sqlite3_column_double(FHandle.get(), Index);
}

UnicodeString TSQLite3Stmt::Column_Str(int Index) const {
  CheckPrepared();
  const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(FHandle.get(), Index));
  // NULL reads as an empty string here, so only Column_IsNull tells the two apart.
  if (p == nullptr) return UnicodeString();
  // The length is asked for after the UTF-16 text was fetched, so it describes that form; it is in
  // bytes, and 6 bytes make 3 characters.
  size_t n = static_cast<size_t>(sqlite3_column_bytes16(FHandle.get(), Index)) / 2;
  // The text ends at its first zero character.
  const char16_t* zero = std::char_traits<char16_t>::find(p, n, u'\0');
  return UnicodeString(p, zero != nullptr ? static_cast<size_t>(zero - p) : n);
}

RawUTF8 TSQLite3Stmt::Column_Utf8(int Index) const {
  CheckPrepared();
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(FHandle.get(), Index));
  // Built from the bare pointer, so the text ends at its first zero byte.
  return p != nullptr ? RawUTF8(p) : RawUTF8();
}

const unsigned char* TSQLite3Stmt::Column_Text(int Index) const {
  CheckPrepared();
  // The memory belongs to SQLite and lasts only until the next step, reset, finalise or conversion
  // of this column. The same holds for the two pointer reads below.
  return sqlite3_column_text(FHandle.get(), Index);
}

const void* TSQLite3Stmt::Column_Text16(int Index) const {
  CheckPrepared();
  return sqlite3_column_text16(FHandle.get(), Index);
}

const void* TSQLite3Stmt::Column_Blob(int Index) const {
  CheckPrepared();
  // SQLite answers null for a blob of length zero as well as for NULL.
  return sqlite3_column_blob(FHandle.get(), Index);
}

int TSQLite3Stmt::Column_Bytes(int Index) const {
  CheckPrepared();
  return sqlite3_column_bytes(FHandle.get(), Index);
}

int TSQLite3Stmt::Column_Bytes16(int Index) const {
  CheckPrepared();
  // Bytes, not characters: "abc" answers 6.
  return sqlite3_column_bytes16(FHandle.get(), Index);
}

UnicodeString TSQLite3Stmt::Column_Name(int Index) const {
  CheckPrepared();
  return Utf8ToString(sqlite3_column_name(FHandle.get(), Index));
}

UnicodeString TSQLite3Stmt::Column_DeclType(int Index) const {
  CheckPrepared();
  // Only a column taken directly from a table has a declared type; an expression has none.
  return Utf8ToString(sqlite3_column_decltype(FHandle.get(), Index));
}

UnicodeString TSQLite3Stmt::Column_DatabaseName(int Index) const {
  CheckPrepared();
  // This is the schema name, such as main, not a file name. SQLite provides this call and the next
  // two only when built with SQLITE_ENABLE_COLUMN_METADATA.
  return Utf8ToString(sqlite3_column_database_name(FHandle.get(), Index));
}

UnicodeString TSQLite3Stmt::Column_TableName(int Index) const {
  CheckPrepared();
  return Utf8ToString(sqlite3_column_table_name(FHandle.get(), Index));
}

UnicodeString TSQLite3Stmt::Column_OriginName(int Index) const {
  CheckPrepared();
  // The column's name in its table, unaffected by an AS alias, which Column_Name would give.
  return Utf8ToString(sqlite3_column_origin_name(FHandle.get(), Index));
}

TDateTime TSQLite3Stmt::ColumnDateTimeAs(int Index, bool (*Parse)(const UnicodeString&, TDateTime&)) const {
  CheckPrepared();
  switch (DateTimeStorage) {
    case dtsJulianDay:
      return JulianDateToDateTime(Column_Double(Index));
    case dtsUnixTime:
      return UnixToDateTime(Column_Int(Index));
    case dtsText: {
      // A stored text that is no valid date or time reads as the zero date.
      TDateTime value = 0;
      return Parse(Column_Str(Index), value) ? value : 0.0;
    }
  }
  return 0.0;
}

TDateTime TSQLite3Stmt::Column_Date(int Index) const { return ColumnDateTimeAs(Index, TrySQLiteStrToDate); }
TDateTime TSQLite3Stmt::Column_Time(int Index) const { return ColumnDateTimeAs(Index, TrySQLiteStrToTime); }
TDateTime TSQLite3Stmt::Column_DateTime(int Index) const {
  return ColumnDateTimeAs(Index, TrySQLiteStrToDateTime);
}

TSQLTimeStamp TSQLite3Stmt::Column_SQLTimeStamp(int Index) const {
  return DateTimeToSQLTimeStamp(Column_DateTime(Index));
}

int TSQLite3Stmt::Column_IndexByName(const UnicodeString& ColumnName) const {
  const int n = Column_Count();
  // With duplicate column names the leftmost one wins. The count is 0 without a handle, so an
  // unprepared statement answers -1.
  for (int i = 0; i < n; ++i)
    if (SameTextAscii(Column_Name(i), ColumnName)) return i;
  return -1;
}
