// TSQLite3Database: the connection component of the qx SQLite3 library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "classes/Strings.h"
#include "db/Connection.h"
#include "qx_SQLite3ColumnInfo.h"
#include "qx_SQLite3Const.h"
#include "qx_SQLite3Handles.h"
#include "qx_SQLite3SchemaDefs.h"
#include "qx_SQLite3Stmt.h"
#include "qx_SQLite3Utils.h"
#include "ui/UserInterface.h"
#include "value/Variant.h"

struct sqlite3;

using TSQLite3OnProgress = std::function<int32_t()>;
using TSQLite3OnAuthorize = std::function<int32_t(int32_t Code, const UnicodeString& TableName,
                                                  const UnicodeString& ColumnName,
                                                  const UnicodeString& SchemaName,
                                                  const UnicodeString& AuthContext)>;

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
  sqlite3* Handle() const { return FHandle.get(); }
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
  // The NOT NULL, key and autoincrement answers kept for the queries of
  // this connection, and forgetting them (whenever the schema may have
  // changed in a way its cookie cannot tell).
  TSQLite3ColumnLookupCache& ColumnLookups() { return FColumnLookups; }
  void DropColumnLookups() noexcept { FColumnLookups.Clear(); }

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

  // Schema members and metadata queries.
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

  // Attached schemas, backup, restore and dropping the file.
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
  TSQLite3ConnectionHandle FHandle;
  std::vector<TSQLite3Stmt*> FStatements;
  bool FCreateIfNotExists = true;
  TCursor FOldCursor = crDefault;
  bool FUseWaitCursor = true;
  int32_t FProgressOpCodes = DefaultProgressOpCodes;
  bool FHandleProgress = false;
  bool FUseAuthorizer = false;
  UnicodeString FSchemaName;
  std::unique_ptr<TSchemaDefs> FSchemaDefs;
  // After FHandle: its kept statements are finalised before the handle
  // closes.
  TSQLite3ColumnLookupCache FColumnLookups;
};
