// The connection component TSQLite3Database and the prepared statement
// TSQLite3Stmt of the qx SQLite3 library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classes/Collection.h"
#include "classes/Strings.h"
#include "db/Connection.h"
#include "db/FieldDefs.h"
#include "db/Params.h"
#include "qx_SQLite3Const.h"
#include "qx_SQLite3Utils.h"
#include "ui/UserInterface.h"
#include "value/DateTime.h"
#include "value/Variant.h"

struct sqlite3;
struct sqlite3_stmt;

class TSQLite3Stmt;
class TSQLite3Database;
class TSchemaDefs;

// The engine's destructor argument of a bind: SQLITE_STATIC (0),
// SQLITE_TRANSIENT (-1) or a release routine.
using TSQLDestroyPtr = void (*)(void*);
inline const TSQLDestroyPtr SQLITE_STATIC_PTR = nullptr;
inline const TSQLDestroyPtr SQLITE_TRANSIENT_PTR = reinterpret_cast<TSQLDestroyPtr>(-1);

using TSQLite3OnProgress = std::function<int32_t()>;
using TSQLite3OnAuthorize = std::function<int32_t(int32_t Code, const UnicodeString& TableName,
                                                  const UnicodeString& ColumnName,
                                                  const UnicodeString& SchemaName,
                                                  const UnicodeString& AuthContext)>;

// The library-wide date/time setting; dtsJulianDay when the library loads.
extern TDateTimeStorage DateTimeStorage;

// Date/time texts of the engine: "yyyy-mm-dd", "hh:mm:ss.zzz" and
// "yyyy-mm-dd hh:mm:ss.zzz", whatever the regional settings say.
UnicodeString SQLiteDateToStr(TDateTime value);
UnicodeString SQLiteTimeToStr(TDateTime value);
UnicodeString SQLiteDateTimeToStr(TDateTime value);
// Reading accepts a date in year-month-day order, a time as hours, minutes
// and optional seconds and milliseconds, and a date and a time separated by
// a blank. False for any other text.
bool TrySQLiteStrToDate(const UnicodeString& text, TDateTime& value);
bool TrySQLiteStrToTime(const UnicodeString& text, TDateTime& value);
bool TrySQLiteStrToDateTime(const UnicodeString& text, TDateTime& value);

// ---------------------------------------------------------------------------
// TSQLite3Database
// ---------------------------------------------------------------------------

class TSQLite3Database : public TCustomConnection {
 public:
  explicit TSQLite3Database(TComponent* AOwner = nullptr);
  ~TSQLite3Database() override;

  // Published properties.
  bool CreateIfNotExists() const { return FCreateIfNotExists; }
  void SetCreateIfNotExists(bool v) { FCreateIfNotExists = v; }
  const UnicodeString& DatabaseName() const { return FDatabaseName; }
  // Closes the connection first, always, even for the same name.
  void SetDatabaseName(const UnicodeString& v);
  const UnicodeString& Password() const { return FPassword; }
  // Re-keys an open database; on a closed one only stores the text.
  void SetPassword(const UnicodeString& v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);  // ignored while open
  UnicodeString SQLiteVersion() const;
  int32_t ProgressOpCodes() const { return FProgressOpCodes; }
  void SetProgressOpCodes(int32_t v);
  bool HandleProgress() const { return FHandleProgress; }
  void SetHandleProgress(bool v);
  bool UseAuthorizer() const { return FUseAuthorizer; }
  void SetUseAuthorizer(bool v);
  bool UseWaitCursor() const { return FUseWaitCursor; }
  void SetUseWaitCursor(bool v) { FUseWaitCursor = v; }
  // Caps, until the connection closes, the size in bytes of any one text or
  // blob that its statements read or make; a larger one fails with the
  // engine's "string or blob too big" instead of taking the memory. Answers
  // the previous cap. Raises EDatabaseError on a closed connection.
  int32_t LimitValueSize(int32_t Bytes);

  // Events (BeforeConnect and the other three come from the base).
  TNotifyEvent OnCreateFunctions;
  TNotifyEvent BeforeCreateDatabase;
  TNotifyEvent AfterCreateDatabase;
  TSQLite3OnProgress OnProgress;
  TSQLite3OnAuthorize OnAuthorize;

  // Public properties.
  sqlite3* Handle() const { return FHandle; }
  int32_t OpenFlags() const { return FOpenFlags; }
  void SetOpenFlags(int32_t v);  // raises while open

  void SetConnected(bool value) override;
  // Close, delete the database file (a failure is ignored), Open.
  void OpenNew();
  bool IsMemoryDatabase() const;
  // Runs a script of one or more statements; see the library notes.
  void Execute(const UnicodeString& SQL);
  void CheckConnected() const;
  void CheckDisconnected() const;
  void AddStatement(TSQLite3Stmt* Stmt);
  void RemoveStatement(TSQLite3Stmt* Stmt);
  int StatementCount() const { return static_cast<int>(FStatements.size()); }
  TSQLite3Stmt* Statements(int index) const { return FStatements.at(static_cast<size_t>(index)); }
  void SetWaitCursor(bool Busy);

  // Commands, results and transactions.
  TSQLite3Stmt* Prepare(const UnicodeString& SQL);
  int32_t IntResult(const UnicodeString& ASQL);
  Variant VarResult(const UnicodeString& ASQL);
  int32_t Changes();
  int32_t TotalChanges();
  int64_t LastInsertRowID();
  bool InTransaction() const;
  void StartTransaction(TSQLDataBaseTransactionBehaviour ATransactionType = tbDeferred);
  void Commit();
  void Rollback();

  // Schema members and metadata queries: see the schema section below.
  const UnicodeString& SchemaName() const { return FSchemaName; }
  void SetSchemaName(const UnicodeString& v) { FSchemaName = v; }
  TSchemaDefs* SchemaDefs() const { return FSchemaDefs.get(); }
  void SetSchemaDefs(const TSchemaDefs* Value);

  static UnicodeString ProperName(const UnicodeString& S);
  bool TableExists(const UnicodeString& TableName);
  bool TableExists(const UnicodeString& SchemaName, const UnicodeString& TableName);
  bool ViewExists(const UnicodeString& TableName);
  bool ViewExists(const UnicodeString& SchemaName, const UnicodeString& TableName);
  bool SchemaExists(const UnicodeString& SchemaName);
  bool ColumnExists(const UnicodeString& TableName, const UnicodeString& ColumnName);
  bool ColumnExists(const UnicodeString& SchemaName, const UnicodeString& TableName,
                    const UnicodeString& ColumnName);
  void GetTableNames(TStrings& List, const UnicodeString& SchemaName = {});
  void GetViewNames(TStrings& List, const UnicodeString& SchemaName = {});
  void GetSchemaNames(TStrings& List, bool AddFileName = false);
  void GetFieldNames(TStrings& List, const UnicodeString& TableName);
  void GetFieldNames(TStrings& List, const UnicodeString& SchemaName, const UnicodeString& TableName);
  void GetKeyFieldNames(TStrings& List, const UnicodeString& TableName);
  void GetKeyFieldNames(TStrings& List, const UnicodeString& SchemaName, const UnicodeString& TableName);
  int32_t RecordCount(const UnicodeString& TableName, const UnicodeString& Filter);
  int32_t RecordCount(const UnicodeString& SchemaName, const UnicodeString& TableName,
                      const UnicodeString& Filter);
  int32_t LastRowid(const UnicodeString& TableName);
  int32_t LastRowid(const UnicodeString& SchemaName, const UnicodeString& TableName);
  UnicodeString CreateObjectSQL(const UnicodeString& ObjectName, const UnicodeString& ObjectType);
  UnicodeString CreateObjectSQL(const UnicodeString& SchemaName, const UnicodeString& ObjectName,
                                const UnicodeString& ObjectType);
  UnicodeString CreateTableSQL(const UnicodeString& TableName);
  UnicodeString CreateTableSQL(const UnicodeString& SchemaName, const UnicodeString& TableName);
  UnicodeString CreateViewSQL(const UnicodeString& ViewName);
  UnicodeString CreateViewSQL(const UnicodeString& SchemaName, const UnicodeString& ViewName);

  void AttachDatabase(const UnicodeString& ADatabaseName, const UnicodeString& ASchemaName = {});
  void DetachDatabase(const UnicodeString& ASchemaName, bool ADropDatabase = false);
  void AttachDatabases();
  void DetachDatabases();
  bool BackupDatabase(const UnicodeString& ADatabaseName);
  bool RestoreDatabase(const UnicodeString& ADatabaseName);
  void DropDatabase();

  // Import shortcuts: each runs a TSQLite3Importer of its own on this
  // connection. CreateTableFrom only (re)creates the table from ADataSet's
  // fields; ImportDataSet creates it and copies the records (ImportOptions
  // as the importer's SetOptions reads them); ImportData copies the records,
  // creating the table first when DoCreateTable. Both answer the number of
  // records processed.
  void CreateTableFrom(TDataSet* ADataSet, const UnicodeString& ATableName, const UnicodeString& APrimaryKey = {});
  int32_t ImportDataSet(TDataSet* ADataSet, const UnicodeString& ATableName, const UnicodeString& APrimaryKey = {},
                        const UnicodeString& ImportOptions = {});
  int32_t ImportData(TDataSet* ADataSet, const UnicodeString& ATableName, bool DoCreateTable);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() override { return FHandle != nullptr; }

 private:
  void OpenHandle();
  void ReleaseHandle();
  void RegisterCollations();
  void CreateFunctions();
  void ApplyProgressHandler();
  void ApplyAuthorizer();
  static int ProgressCallback(void* user);
  static int AuthorizerCallback(void* user, int code, const char* a, const char* b, const char* c,
                                const char* d);

  bool FReadOnly = false;
  int32_t FOpenFlags = 0;
  UnicodeString FDatabaseName;
  UnicodeString FPassword;
  sqlite3* FHandle = nullptr;
  std::vector<TSQLite3Stmt*> FStatements;
  bool FCreateIfNotExists = true;
  TCursor FOldCursor = crDefault;
  bool FUseWaitCursor = true;
  int32_t FProgressOpCodes = DefaultProgressOpCodes;
  bool FHandleProgress = false;
  bool FUseAuthorizer = false;
  UnicodeString FSchemaName;
  std::unique_ptr<TSchemaDefs> FSchemaDefs;
};

// ---------------------------------------------------------------------------
// Schema section: the schemas a connection attaches.
//
// A TSchemaDef describes one database file to attach under a schema name;
// its Active flag attaches and detaches it on the owning connection. Empty
// settings are taken from another connection (Database): its SchemaName
// and its DatabaseName.
// ---------------------------------------------------------------------------

class TSchemaDef : public TCollectionItem {
 public:
  explicit TSchemaDef(TCollection* Collection);

  // Writing True attaches, False detaches; only while the item is enabled
  // and the owning connection is open, otherwise Active reads False. When
  // attaching or detaching raises, Active keeps its old value.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Writing False first deactivates the item.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Writing a different value first deactivates the item (detaching it
  // under the name it was attached with); it stays inactive afterwards.
  const UnicodeString& SchemaName() const { return FSchemaName; }
  void SetSchemaName(const UnicodeString& Value);
  const UnicodeString& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const UnicodeString& Value);
  TSQLite3Database* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Database* Value);

  // SchemaName, or the SchemaName of Database when that is empty.
  UnicodeString EffectiveSchemaName() const;
  // DatabaseName, or the DatabaseName of Database when that is empty.
  UnicodeString EffectiveDatabaseName() const;
  // The connection that owns the collection.
  TSQLite3Database* SQLiteDatabase() const { return FSQLiteDatabase; }

  // Copies Enabled, SchemaName, DatabaseName and Database of another item;
  // Active is not copied.
  void Assign(const TPersistent* Source) override;
  UnicodeString ClassName() const override { return u"TSchemaDef"; }

 private:
  friend class TSQLite3Database;
  // Lets go of a connection that is going away, also when detaching fails.
  void DatabaseRemoved();

  TSQLite3Database* FSQLiteDatabase = nullptr;
  bool FActive = false;
  bool FEnabled = true;
  UnicodeString FSchemaName;
  UnicodeString FDatabaseName;
  TSQLite3Database* FDatabase = nullptr;
  // The schema name the item is attached under while it is active.
  UnicodeString FAttachedSchemaName;
};

class TSchemaDefs : public TCollection {
 public:
  explicit TSchemaDefs(TSQLite3Database* ASQLiteDatabase);

  TSchemaDef* AddSchemaDef();
  // The first item whose own SchemaName equals Name, ignoring the case of
  // ASCII letters; null when none does.
  TSchemaDef* FindBySchemaName(const UnicodeString& Name) const;
  TSchemaDef* Items(int Index) const { return static_cast<TSchemaDef*>(TCollection::Items(Index)); }
  // Items[Index] := Value copies Value into the item at Index.
  void SetItems(int Index, const TSchemaDef* Value) { Items(Index)->Assign(Value); }
  TSQLite3Database* SQLiteDatabase() const { return FSQLiteDatabase; }
  TObject* GetOwner() const override;
  UnicodeString ClassName() const override { return u"TSchemaDefs"; }

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  TSQLite3Database* FSQLiteDatabase;
};

// ---------------------------------------------------------------------------
// Column information: the description of one result column and how its
// field definition is derived from it (declared type, storage class of the
// first row, the alias hint name:type, NOT NULL and key lookups).
// ---------------------------------------------------------------------------

struct TSQLite3ColumnInfo {
  UnicodeString Name;      // result name; after the hint, the field name
  int32_t SQLiteType = 5;  // storage class of the first row's value (5: null or no row)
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

// ---------------------------------------------------------------------------
// TCustomSQLite3DataSet: the base of the datasets that belong to one
// connection. It registers with the connection as a client dataset, so the
// connection closes it when it disconnects, and it lets go of a connection
// that is removed.
// ---------------------------------------------------------------------------

class TCustomSQLite3DataSet : public TDataSet {
 public:
  explicit TCustomSQLite3DataSet(TComponent* AOwner = nullptr);
  // A descendant closes itself in its own destructor; this one only
  // unregisters from the connection.
  ~TCustomSQLite3DataSet() override;

  TSQLite3Database* Database() const { return FDatabase; }
  virtual void SetDatabase(TSQLite3Database* Value);
  // Map NUMERIC and DECIMAL columns to ftFMTBcd instead of ftFloat.
  bool BcdMapping() const { return FBcdMapping; }
  void SetBcdMapping(bool Value) { FBcdMapping = Value; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Hands the exception in flight to the application's handler, if any.
  void InternalHandleException() override;

  // One description per result column of the open statement.
  TSQLite3ColumnsInfo FColumnsInfo;

 private:
  void DetachFromDatabase();

  TSQLite3Database* FDatabase = nullptr;
  bool FBcdMapping = false;
};

// The design-time search for a connection among the owner's components;
// nothing outside a form designer.
TSQLite3Database* FindDefaultDatabase(TComponent* AComponent);

// ---------------------------------------------------------------------------
// TSQLite3Stmt
// ---------------------------------------------------------------------------

class TSQLite3Stmt : public TObject {
 public:
  explicit TSQLite3Stmt(TSQLite3Database* ADatabase = nullptr);
  ~TSQLite3Stmt() override;
  TSQLite3Stmt(const TSQLite3Stmt&) = delete;
  TSQLite3Stmt& operator=(const TSQLite3Stmt&) = delete;

  int32_t LastResult() const { return FLastResult; }
  bool Prepared() const { return FHandle != nullptr; }
  void SetPrepared(bool value);
  TSQLite3Database* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Database* value);
  const UnicodeString& Sql() const { return FSql; }
  void SetSql(const UnicodeString& value);
  sqlite3_stmt* Handle() const { return FHandle; }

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
  bool Column_IsNull(int Index) const { return Column_Type(Index) == 5; }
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
  sqlite3* DbHandle() const;
  void BindDateTimeAs(int Index, TDateTime Value, UnicodeString (*Format)(TDateTime));
  TDateTime ColumnDateTimeAs(int Index, bool (*Parse)(const UnicodeString&, TDateTime&)) const;

  sqlite3_stmt* FHandle = nullptr;
  TSQLite3Database* FDatabase = nullptr;
  const char* FNextSQL = nullptr;
  UnicodeString FSql;
  int32_t FLastResult = 0;
};

// ---------------------------------------------------------------------------
// Importer: TSQLite3Importer copies the records of any dataset into a table
// of a connection. It can first create the table from the dataset's fields
// (dropping a table of that name), then inserts the records from the
// dataset's current one to its end through one prepared statement, all in
// one transaction, and reports its steps and progress through events.
// ---------------------------------------------------------------------------

class TSQLite3Importer;

// The steps of an import, in their order.
enum TSQLite3ImporterState { isBeginImport, isCreateTable, isInsert, isCreateIndex, IsEndImport };

// APosition: the number of records processed so far.
using TSQLite3ImporterProgressEvent = std::function<void(TSQLite3Importer* ASender, int32_t APosition)>;
using TSQLite3ImporterStateChangeEvent =
    std::function<void(TSQLite3Importer* ASender, TSQLite3ImporterState AState)>;
// Allow is true on entry; false skips the record (it still counts).
using TSQLite3ImporterOnBeforeInsert = std::function<void(TDataSet* DataSet, TSQLite3Stmt* Stmt, bool& Allow)>;
using TSQLite3ImporterOnStmtPrepared = std::function<void(TSQLite3Stmt* Stmt)>;

class TSQLite3Importer : public TComponent {
 public:
  explicit TSQLite3Importer(TComponent* AOwner = nullptr);

  // Published properties.
  bool BcdToFloat() const { return FBcdToFloat; }
  void SetBcdToFloat(bool Value) { FBcdToFloat = Value; }
  bool BlobToMemo() const { return FBlobToMemo; }
  void SetBlobToMemo(bool Value) { FBlobToMemo = Value; }
  const UnicodeString& Collate() const { return FCollate; }
  void SetCollate(const UnicodeString& Value) { FCollate = Value; }
  TSQLite3Database* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Database* Value);
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool IgnoreRequired() const { return FIgnoreRequired; }
  void SetIgnoreRequired(bool Value) { FIgnoreRequired = Value; }
  // Names separated by "," or ";".
  const UnicodeString& PrimaryKey() const { return FPrimaryKey; }
  void SetPrimaryKey(const UnicodeString& Value) { FPrimaryKey = Value; }
  bool ProcessMessages() const { return FProcessMessages; }
  void SetProcessMessages(bool Value) { FProcessMessages = Value; }
  const UnicodeString& TableName() const { return FTableName; }
  void SetTableName(const UnicodeString& Value) { FTableName = Value; }
  bool TimeStampToDateTime() const { return FTimeStampToDateTime; }
  void SetTimeStampToDateTime(bool Value) { FTimeStampToDateTime = Value; }
  bool QuotedNames() const { return FQuotedNames; }
  void SetQuotedNames(bool Value) { FQuotedNames = Value; }

  TSQLite3ImporterProgressEvent OnProgress;
  TSQLite3ImporterStateChangeEvent OnStateChange;
  TSQLite3ImporterOnBeforeInsert OnBeforeInsert;
  TSQLite3ImporterOnStmtPrepared OnStmtPrepared;

  // Switches options on from a text of blank-separated words: BlobToMemo,
  // IgnoreRequired, TimeStampToDateTime, QuotedNames (any letter case), and
  // collate:NAME, which sets Collate to NAME.
  void SetOptions(const UnicodeString& ImportOptions);
  // The whole import: BeginImport, CreateTable when DoCreateTable,
  // ImportData, CreateIndexes, EndImport. Answers the number of records
  // processed; on a failure everything is rolled back and put back as it
  // was, and the error passes on.
  int32_t Execute(bool DoCreateTable);
  // Remembers the state of connection and dataset, connects, opens,
  // disables the dataset's controls, and begins a transaction (or joins the
  // one that is open).
  void BeginImport();
  // Drops the target table and creates it from CreateTableSql; opens a
  // closed connection and leaves it open.
  virtual void CreateTable();
  // The CREATE TABLE text for the dataset's data fields.
  UnicodeString CreateTableSql();
  // Inserts the records from the dataset's current one to its end into the
  // target table's columns that the dataset has; answers their number.
  int32_t ImportData();
  // Commits or rolls back, and puts connection, dataset, its position and
  // its controls back as BeginImport found them.
  void EndImport(bool DoCommit);
  // A table or column name as the importer writes it into SQL.
  UnicodeString QuoteName(const UnicodeString& Name) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoStateChange(TSQLite3ImporterState State);
  // Reports isCreateIndex; a descendant creates its indexes here.
  virtual void CreateIndexes();

 private:
  void RememberState();

  UnicodeString FCollate = u"systemnocase";
  TSQLite3Database* FDatabase = nullptr;
  TDataSet* FDataSet = nullptr;
  UnicodeString FPrimaryKey;
  bool FBlobToMemo = false;
  bool FTimeStampToDateTime = false;
  UnicodeString FTableName;
  TBookmark FDatasetBookmark;
  bool FDatabaseConnected = false;
  bool FDataSetActive = false;
  bool FDataSetControlsDisabled = false;
  bool FIgnoreRequired = false;
  bool FQuotedNames = false;
  bool FProcessMessages = true;
  bool FBcdToFloat = true;
};
