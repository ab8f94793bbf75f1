// TSQLite3Importer: copies the records of any dataset into a table of a
// connection. It can first create the table from the dataset's fields
// (dropping a table of that name), then inserts the records from the
// dataset's current one to its end through one prepared statement, all in
// one transaction, and reports its steps and progress through events.
#pragma once

#include <cstdint>
#include <functional>

#include "component/Component.h"
#include "db/DataSet.h"
#include "qx_SQLite3Database.h"
#include "qx_SQLite3Stmt.h"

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
