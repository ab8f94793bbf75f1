// TSQLite3Database: opening and closing, the connection hooks (collations,
// progress handler, authorizer), script execution, destruction, and the
// import shortcuts. Its other topics have files of their own:
// qx_SQLite3DatabaseCommands.cpp (statements, single values, transactions),
// qx_SQLite3DatabaseSchema.cpp (metadata queries) and
// qx_SQLite3DatabaseAttach.cpp (attached schemas, backup and restore).
#include "qx_SQLite3Database.h"

#include <memory>

#include <sqlite3.h>

#include "db/DatabaseError.h"
#include "qx_SQLite3DataSet.h"
#include "qx_SQLite3Engine.h"
#include "qx_SQLite3Functions.h"
#include "qx_SQLite3Importer.h"
#include "files/NamedFiles.h"
#include "text/LocaleCompare.h"

namespace {

int CompareLocale(const void* s1, int l1, const void* s2, int l2, bool ignoreCase) {
  if (l1 <= 0) return l2 <= 0 ? 0 : -1;
  if (l2 <= 0) return 1;
  return CompareStringLocale(static_cast<const char16_t*>(s1), static_cast<size_t>(l1) / 2,
                             static_cast<const char16_t*>(s2), static_cast<size_t>(l2) / 2, ignoreCase);
}

int CompareSystem(void*, int l1, const void* s1, int l2, const void* s2) {
  return CompareLocale(s1, l1, s2, l2, false);
}

int CompareSystemNoCase(void*, int l1, const void* s1, int l2, const void* s2) {
  return CompareLocale(s1, l1, s2, l2, true);
}

}  // namespace

TSQLite3Database::TSQLite3Database(TComponent* AOwner)
    : TCustomConnection(AOwner), FSchemaDefs(std::make_unique<TSchemaDefs>(this)) {}

TSQLite3Database::~TSQLite3Database() {
  Destroying();
  // Statements and datasets outlive the connection, detached from it.
  while (!FStatements.empty()) FStatements.front()->SetDatabase(nullptr);
  while (DataSetCount() > 0) {
    TDataSet* ds = DataSets(0);
    if (ds->Active()) ds->Close();
    if (auto* own = dynamic_cast<TCustomSQLite3DataSet*>(ds)) own->SetDatabase(nullptr);
    else UnRegisterClient(ds);
  }
  SetConnected(false);
}

void TSQLite3Database::SetDatabaseName(const UnicodeString& v) {
  Close();
  FDatabaseName = v;
}

void TSQLite3Database::SetReadOnly(bool v) {
  if (FHandle == nullptr) FReadOnly = v;
}

void TSQLite3Database::SetOpenFlags(int32_t v) {
  CheckDisconnected();
  FOpenFlags = v;
}

UnicodeString TSQLite3Database::SQLiteVersion() const { return TSQLite3Engine::Instance().Version(); }

void TSQLite3Database::SetProgressOpCodes(int32_t v) {
  FProgressOpCodes = v;
  if (FHandle != nullptr) ApplyProgressHandler();
}

void TSQLite3Database::SetHandleProgress(bool v) {
  FHandleProgress = v;
  if (FHandle != nullptr) ApplyProgressHandler();
}

void TSQLite3Database::SetUseAuthorizer(bool v) {
  FUseAuthorizer = v;
  if (FHandle != nullptr) ApplyAuthorizer();
}

void TSQLite3Database::SetConnected(bool value) {
  // A stored form never opens its connection while it is read.
  if (HasState(csReading)) return;
  TCustomConnection::SetConnected(value);
}

void TSQLite3Database::OpenNew() {
  Close();
  RemoveFile(FDatabaseName);
  Open();
}

bool TSQLite3Database::IsMemoryDatabase() const { return SameTextAscii(FDatabaseName, SMemoryDatabase); }

void TSQLite3Database::CheckConnected() const {
  if (FHandle == nullptr) DatabaseError(SDatabaseClosed, this);
}

void TSQLite3Database::CheckDisconnected() const {
  if (FHandle != nullptr) DatabaseError(SDatabaseOpen, this);
}

void TSQLite3Database::AddStatement(TSQLite3Stmt* Stmt) {
  if (Stmt != nullptr) FStatements.push_back(Stmt);
}

void TSQLite3Database::RemoveStatement(TSQLite3Stmt* Stmt) {
  if (Stmt == nullptr) return;
  for (auto it = FStatements.begin(); it != FStatements.end(); ++it) {
    if (*it == Stmt) {
      FStatements.erase(it);
      return;
    }
  }
}

void TSQLite3Database::SetWaitCursor(bool Busy) {
  if (!FUseWaitCursor) return;
  if (Busy) {
    FOldCursor = Screen().Cursor();
    Screen().SetCursor(crSQLWait);
  } else {
    Screen().SetCursor(FOldCursor);
  }
}

void TSQLite3Database::Notification(TComponent* AComponent, TOperation Operation) {
  // Schema definitions that take their settings from a connection that is
  // going away let go of it (and detach).
  if (Operation == opRemove && AComponent != this && FSchemaDefs) {
    for (int i = 0; i < FSchemaDefs->Count(); ++i) {
      TSchemaDef* def = FSchemaDefs->Items(i);
      if (def->Database() != nullptr && def->Database() == AComponent) def->DatabaseRemoved();
    }
  }
  TCustomConnection::Notification(AComponent, Operation);
}

void TSQLite3Database::DoConnect() {
  OpenHandle();
  Execute(u"pragma synchronous=off");
  Execute(u"pragma temp_store=memory");
  Execute(u"pragma locking_mode=normal");
  RegisterCollations();
  CreateFunctions();
  ApplyProgressHandler();
  ApplyAuthorizer();
}

void TSQLite3Database::DoDisconnect() {
  ReleaseHandle();
  // With the handle gone this only clears the Active flags.
  DetachDatabases();
}

void TSQLite3Database::OpenHandle() {
  bool existed = true;
  if (IsMemoryDatabase()) {
    FDatabaseName = SMemoryDatabase;
  } else {
    if (FPassword.empty() && IsEncryptedDatabaseFile(FDatabaseName)) throw Exception(SMissingPassword);
    existed = IsExistingFile(FDatabaseName);
    if (!existed && BeforeCreateDatabase) BeforeCreateDatabase(this);
  }

  int flags = FOpenFlags;
  if (FReadOnly) flags |= SQLITE_OPEN_READONLY;
  if ((flags & SQLITE_OPEN_READONLY) == 0) {
    flags |= SQLITE_OPEN_READWRITE;
    if (FCreateIfNotExists) flags |= SQLITE_OPEN_CREATE;
  }

  TSQLite3Engine::Instance();
  const RawUTF8 name = StringToUtf8(FDatabaseName);
  {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
    // The engine hands back a handle even when opening fails (it carries
    // the message); the owner closes it when the check raises.
    TSQLite3ConnectionHandle handle(opened);
    CheckSQLiteResult(handle.get(), rc, u"open_v2");
    FHandle = std::move(handle);
  }

  if (!FPassword.empty()) {
    const RawUTF8 key = StringToUtf8(FPassword);
    int rc = sqlite3_key(FHandle.get(), key.data(), static_cast<int>(key.size()));
    CheckSQLiteResult(FHandle.get(), rc, u"key");
  }

  if (!existed && AfterCreateDatabase) AfterCreateDatabase(this);
}

void TSQLite3Database::ReleaseHandle() {
  if (FHandle == nullptr) return;
  std::vector<TSQLite3Stmt*> statements = FStatements;
  for (TSQLite3Stmt* stmt : statements) stmt->Unprepare();
  for (int i = 0; i < DataSetCount(); ++i) {
    TDataSet* ds = DataSets(i);
    if (ds->Active()) ds->Close();
  }
  // Closed with close_v2 (see TSQLite3ConnectionHandle): a statement that
  // someone else still holds cannot keep the engine handle (and the file)
  // open behind our back.
  FHandle.reset();
}

void TSQLite3Database::RegisterCollations() {
  sqlite3_create_collation(FHandle.get(), "system", SQLITE_UTF16LE, nullptr, CompareSystem);
  sqlite3_create_collation(FHandle.get(), "systemnocase", SQLITE_UTF16LE, nullptr, CompareSystemNoCase);
}

void TSQLite3Database::CreateFunctions() {
  RegisterFunctions(FHandle.get());
  if (OnCreateFunctions) OnCreateFunctions(this);
}

void TSQLite3Database::ApplyProgressHandler() {
  if (FHandleProgress) sqlite3_progress_handler(FHandle.get(), FProgressOpCodes, ProgressCallback, this);
  else sqlite3_progress_handler(FHandle.get(), 0, nullptr, nullptr);
}

void TSQLite3Database::ApplyAuthorizer() {
  if (FUseAuthorizer) sqlite3_set_authorizer(FHandle.get(), AuthorizerCallback, this);
  else sqlite3_set_authorizer(FHandle.get(), nullptr, nullptr);
}

int TSQLite3Database::ProgressCallback(void* user) {
  auto* db = static_cast<TSQLite3Database*>(user);
  if (db == nullptr || !db->OnProgress) return 0;
  try {
    return db->OnProgress();
  } catch (...) {
    // A handler that fails cannot let the statement run on unobserved.
    return 1;
  }
}

int TSQLite3Database::AuthorizerCallback(void* user, int code, const char* a, const char* b, const char* c,
                                         const char* d) {
  auto* db = static_cast<TSQLite3Database*>(user);
  if (db == nullptr || !db->OnAuthorize) return SQLITE_OK;
  try {
    int32_t r = db->OnAuthorize(code, Utf8ToString(a), Utf8ToString(b), Utf8ToString(c), Utf8ToString(d));
    // An answer the engine does not know (above SQLITE_IGNORE) allows.
    return (r & 0xFF) > SQLITE_IGNORE ? SQLITE_OK : r;
  } catch (...) {
    // A handler that fails denies: nothing runs that it did not allow.
    return SQLITE_DENY;
  }
}

void TSQLite3Database::Execute(const UnicodeString& SQL) {
  CheckConnected();
  if (SQL.empty()) return;
  const RawUTF8 script = StringToUtf8(SQL);
  const char* const end = script.c_str() + script.size();
  const char* rest = script.c_str();
  const char* tail = nullptr;
  int result = SQLITE_OK;
  for (;;) {
    sqlite3_stmt* prepared = nullptr;
    tail = nullptr;
    result = sqlite3_prepare_v2(FHandle.get(), rest, static_cast<int>(end - rest) + 1, &prepared, &tail);
    TSQLite3StatementHandle stmt(prepared);
    if (stmt == nullptr) break;
    int rc;
    do rc = sqlite3_step(stmt.get());
    while (rc == SQLITE_ROW);
    result = ((rc & 0xFF) == SQLITE_ROW || (rc & 0xFF) == SQLITE_DONE) ? SQLITE_OK : rc;
    int fin = FinalizeStatement(stmt);
    if (fin != SQLITE_OK) result = fin;
    if (result != SQLITE_OK || tail == nullptr || *tail == '\0') break;
    rest = tail;
  }
  if (result != SQLITE_OK) {
    // Report only the statement that failed.
    std::string_view failed(rest, static_cast<size_t>(end - rest));
    if (tail != nullptr && *tail != '\0' && tail >= rest) failed = std::string_view(rest, static_cast<size_t>(tail - rest));
    CheckSQLiteResult(FHandle.get(), result, u"step", failed);
  }
}

int32_t TSQLite3Database::LimitValueSize(int32_t Bytes) {
  CheckConnected();
  return sqlite3_limit(FHandle.get(), SQLITE_LIMIT_LENGTH, Bytes);
}

// --- import shortcuts --------------------------------------------------------

namespace {

// An importer of its own for one run on the connection.
std::unique_ptr<TSQLite3Importer> NewImporter(TSQLite3Database* db, TDataSet* dataSet, const UnicodeString& table) {
  auto importer = std::make_unique<TSQLite3Importer>(nullptr);
  importer->SetDatabase(db);
  importer->SetDataSet(dataSet);
  importer->SetTableName(table);
  return importer;
}

}  // namespace

void TSQLite3Database::CreateTableFrom(TDataSet* ADataSet, const UnicodeString& ATableName,
                                       const UnicodeString& APrimaryKey) {
  auto importer = NewImporter(this, ADataSet, ATableName);
  importer->SetPrimaryKey(APrimaryKey);
  importer->CreateTable();
}

int32_t TSQLite3Database::ImportDataSet(TDataSet* ADataSet, const UnicodeString& ATableName,
                                        const UnicodeString& APrimaryKey, const UnicodeString& ImportOptions) {
  auto importer = NewImporter(this, ADataSet, ATableName);
  importer->SetPrimaryKey(APrimaryKey);
  importer->SetOptions(ImportOptions);
  return importer->Execute(true);
}

int32_t TSQLite3Database::ImportData(TDataSet* ADataSet, const UnicodeString& ATableName, bool DoCreateTable) {
  return NewImporter(this, ADataSet, ATableName)->Execute(DoCreateTable);
}
