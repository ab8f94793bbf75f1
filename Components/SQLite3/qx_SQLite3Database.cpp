// TSQLite3Database: opening and closing, the connection hooks (collations,
// progress handler, authorizer), script execution, destruction and the
// import shortcuts; then, each in a section of its own, statements and
// transactions, the questions about the schema, and attached schemas with
// backup and restore.
#include "qx_SQLite3Database.h"

#include <memory>

#include <sqlite3.h>

#include "db/DatabaseError.h"
#include "files/DirectoryListing.h"
#include "files/NamedFiles.h"
#include "qx_SQLite3DataSet.h"
#include "qx_SQLite3Engine.h"
#include "qx_SQLite3Functions.h"
#include "qx_SQLite3Importer.h"
#include "qx_SQLite3Internal.h"
#include "qx_SQLite3Text16.h"
#include "text/CaseMap.h"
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
  DropColumnLookups();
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
  // A connection and everything on it are used from the thread that owns
  // it, so the engine's lock around every call on the handle (each step,
  // each column value) guards nothing: the connection opens without it,
  // unless OpenFlags asks for it. The engine's shared state stays locked.
  if ((flags & SQLITE_OPEN_FULLMUTEX) == 0) flags |= SQLITE_OPEN_NOMUTEX;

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
  DropColumnLookups();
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
    // Also after a failure: a statement may have done part of its work.
    if (MayChangeColumnLookups(sqlite3_sql(stmt.get()))) DropColumnLookups();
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

// === Statements, single values, transactions =================================
//
// TSQLite3Database: statements for the caller, single values, change
// counters, transactions and re-keying.

TSQLite3Stmt* TSQLite3Database::Prepare(const UnicodeString& SQL) {
  auto stmt = std::make_unique<TSQLite3Stmt>(this);
  stmt->SetSql(SQL);
  stmt->Prepare();
  return stmt.release();
}

using qx_internal::SingleValue;

int32_t TSQLite3Database::IntResult(const UnicodeString& ASQL) {
  return SingleValue<int32_t>(*this, ASQL, 0, [](TSQLite3Stmt& s) { return s.Column_Int(0); });
}

Variant TSQLite3Database::VarResult(const UnicodeString& ASQL) {
  return SingleValue<Variant>(*this, ASQL, Variant::Null(), [](TSQLite3Stmt& s) -> Variant {
    switch (s.Column_Type(0)) {
      case SQLITE_INTEGER: return Variant(s.Column_Int(0));
      case SQLITE_FLOAT: return Variant(s.Column_Double(0));
      case SQLITE_TEXT:
      case SQLITE_BLOB: return Variant(s.Column_Str(0));
      default: return Variant::Null();
    }
  });
}

int32_t TSQLite3Database::Changes() {
  CheckConnected();
  return sqlite3_changes(FHandle.get());
}

int32_t TSQLite3Database::TotalChanges() {
  CheckConnected();
  return sqlite3_total_changes(FHandle.get());
}

int64_t TSQLite3Database::LastInsertRowID() {
  CheckConnected();
  return sqlite3_last_insert_rowid(FHandle.get());
}

bool TSQLite3Database::InTransaction() const {
  return FHandle != nullptr && sqlite3_get_autocommit(FHandle.get()) == 0;
}

void TSQLite3Database::StartTransaction(TSQLDataBaseTransactionBehaviour ATransactionType) {
  if (InTransaction()) return;
  static const char16_t* const words[] = {u"", u"immediate", u"exclusive"};
  Execute(UnicodeString(u"begin ") + words[ATransactionType] + u" transaction");
}

void TSQLite3Database::Commit() {
  if (InTransaction()) Execute(u"commit transaction");
}

void TSQLite3Database::Rollback() {
  if (InTransaction()) Execute(u"rollback transaction");
}

void TSQLite3Database::SetPassword(const UnicodeString& v) {
  if (v == FPassword) return;
  if (FHandle != nullptr) {
    DropColumnLookups();
    const RawUTF8 key = StringToUtf8(v);
    int rc = sqlite3_rekey(FHandle.get(), key.data(), static_cast<int>(key.size()));
    CheckSQLiteResult(FHandle.get(), rc, u"rekey");
  }
  FPassword = v;
}

// === Schema questions ========================================================
//
// TSQLite3Database: questions about the schema of the connected database
// (tables, views, schemas, columns, keys, row counts) and the script that
// recreates a table or view.
//
// Names reach the SQL in two ways. Where a name is compared as a value
// (the existence tests, the key lookup, the recreation lookup) it is bound
// as a parameter. Where it stands as an identifier it goes through
// ProperName, which quotes it whenever it could not stand bare, doubling
// any double quote inside. A name therefore never changes what a statement
// does, and a keyword used as a name does not break it.

using qx_internal::SingleValue;
using qx_internal::WithConnection;

namespace {

// Characters that may stand in a bare identifier without changing how the
// engine reads the statement: ASCII letters, digits, the underscore, and
// everything outside ASCII (the engine takes those as identifier
// characters).
bool IsBareIdentifierChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c >= 0x80;
}

// A complete identifier in double quotes: it begins and ends with a double
// quote, and every double quote between them is doubled.
bool IsQuotedIdentifier(std::u16string_view s) {
  if (s.size() < 2 || s.front() != u'"' || s.back() != u'"') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != u'"') continue;
    if (i + 2 >= s.size() || s[i + 1] != u'"') return false;
    ++i;
  }
  return true;
}

UnicodeString QuoteIdentifier(std::u16string_view s) {
  UnicodeString out = u"\"";
  for (char16_t c : s) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

// "P(schema)." or nothing when no schema is given.
UnicodeString SchemaPrefix(const UnicodeString& SchemaName) {
  return SchemaName.empty() ? UnicodeString() : TSQLite3Database::ProperName(SchemaName) + u".";
}

UnicodeString QualifiedName(const UnicodeString& SchemaName, const UnicodeString& Name) {
  return SchemaPrefix(SchemaName) + TSQLite3Database::ProperName(Name);
}

// The catalogue of a schema: "P(schema).sqlite_master" or "sqlite_master".
UnicodeString Catalogue(const UnicodeString& SchemaName) { return SchemaPrefix(SchemaName) + u"sqlite_master"; }

// Prepares SQL with the texts bound to its parameters, in order.
void PrepareBound(TSQLite3Stmt& Stmt, const UnicodeString& SQL, std::initializer_list<UnicodeString> Values) {
  Stmt.Prepare(SQL);
  int index = 1;
  for (const UnicodeString& v : Values) Stmt.Bind_Str(index++, v);
}

// Adds the first column of every row of the query to List.
void AddFirstColumn(TSQLite3Database& db, TStrings& List, const UnicodeString& SQL,
                    std::initializer_list<UnicodeString> Values = {}) {
  TSQLite3Stmt stmt(&db);
  PrepareBound(stmt, SQL, Values);
  while (stmt.Step() == SQLITE_ROW) List.Add(stmt.Column_Str(0));
}

// Whether a table or view of that name exists, its name compared after
// upper-casing both sides. The connection is opened for the call when it
// is closed and closed again; every failure, opening included, answers
// false.
bool ObjectExists(TSQLite3Database& db, const char16_t* Select, const char16_t* Type,
                  const UnicodeString& SchemaName, const UnicodeString& Name) {
  bool found = false;
  try {
    WithConnection(db, [&] {
      TSQLite3Stmt stmt(&db);
      PrepareBound(stmt,
                   UnicodeString(Select) + Catalogue(SchemaName) + u" where type = \"" + Type +
                       u"\" and UpperCase(tbl_name) = ?",
                   {WideUpperCase(Name)});
      found = stmt.Step() == SQLITE_ROW;
    });
  } catch (const std::exception&) {
    found = false;
  }
  return found;
}

// Fills List in update mode: cleared first, the update mode ended also
// when Fill raises.
template <typename F>
void FillList(TStrings& List, F&& Fill) {
  WithUpdate(List, [&] {
    List.Clear();
    Fill();
  });
}

}  // namespace

std::vector<qx_internal::SchemaFile> qx_internal::ReadSchemas(TSQLite3Database& db) {
  std::vector<SchemaFile> schemas;
  WithConnection(db, [&] {
    TSQLite3Stmt stmt(&db);
    stmt.Prepare(u"select name, file from pragma_database_list");
    while (stmt.Step() == SQLITE_ROW) schemas.push_back({stmt.Column_Str(0), stmt.Column_Str(1)});
  });
  return schemas;
}

UnicodeString TSQLite3Database::ProperName(const UnicodeString& S) {
  if (S.empty() || IsQuotedIdentifier(S)) return S;
  for (char16_t c : S)
    if (!IsBareIdentifierChar(c)) return QuoteIdentifier(S);
  // A keyword (a table named Order, a file Drop.db3 attached under its
  // stem) would break the statement.
  const RawUTF8 utf8 = StringToUtf8(S);
  if (sqlite3_keyword_check(utf8.data(), static_cast<int>(utf8.size())) != 0) return QuoteIdentifier(S);
  return S;
}

// --- existence ---------------------------------------------------------------

bool TSQLite3Database::TableExists(const UnicodeString& TableName) { return TableExists({}, TableName); }

bool TSQLite3Database::TableExists(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return ObjectExists(*this, u"select 1 from ", u"table", SchemaName, TableName);
}

bool TSQLite3Database::ViewExists(const UnicodeString& TableName) { return ViewExists({}, TableName); }

bool TSQLite3Database::ViewExists(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return ObjectExists(*this, u"select name from ", u"view", SchemaName, TableName);
}

bool TSQLite3Database::SchemaExists(const UnicodeString& SchemaName) {
  TStrings names;
  GetSchemaNames(names, false);
  return names.IndexOf(SchemaName) >= 0;
}

bool TSQLite3Database::ColumnExists(const UnicodeString& TableName, const UnicodeString& ColumnName) {
  return ColumnExists({}, TableName, ColumnName);
}

bool TSQLite3Database::ColumnExists(const UnicodeString& SchemaName, const UnicodeString& TableName,
                                    const UnicodeString& ColumnName) {
  if (!TableExists(SchemaName, TableName) && !ViewExists(SchemaName, TableName)) return false;
  TSQLite3Stmt stmt(this);
  stmt.Prepare(u"select * from " + QualifiedName(SchemaName, TableName));
  const bool found = stmt.Column_IndexByName(ColumnName) >= 0;
  stmt.Unprepare();
  return found;
}

// --- lists -------------------------------------------------------------------

void TSQLite3Database::GetTableNames(TStrings& List, const UnicodeString& SchemaName) {
  FillList(List, [&] {
    WithConnection(*this, [&] {
      AddFirstColumn(*this, List, u"select name from " + Catalogue(SchemaName) + u" where type = \"table\" order by name");
    });
  });
}

void TSQLite3Database::GetViewNames(TStrings& List, const UnicodeString& SchemaName) {
  FillList(List, [&] {
    WithConnection(*this, [&] {
      AddFirstColumn(*this, List, u"select name from " + Catalogue(SchemaName) + u" where type = \"view\" order by name");
    });
  });
}

void TSQLite3Database::GetSchemaNames(TStrings& List, bool AddFileName) {
  FillList(List, [&] {
    for (const qx_internal::SchemaFile& s : qx_internal::ReadSchemas(*this)) {
      if (!AddFileName) List.Add(s.name);
      else List.Add(s.name + u"=" + (s.file.empty() ? UnicodeString(SMemoryDatabase) : s.file));
    }
  });
}

void TSQLite3Database::GetFieldNames(TStrings& List, const UnicodeString& TableName) {
  GetFieldNames(List, {}, TableName);
}

void TSQLite3Database::GetFieldNames(TStrings& List, const UnicodeString& SchemaName,
                                     const UnicodeString& TableName) {
  FillList(List, [&] {
    if (!TableExists(SchemaName, TableName) && !ViewExists(SchemaName, TableName)) return;
    TSQLite3Stmt stmt(this);
    stmt.Prepare(u"select * from " + QualifiedName(SchemaName, TableName));
    for (int i = 0; i < stmt.Column_Count(); ++i) List.Add(stmt.Column_Name(i));
    stmt.Unprepare();
  });
}

void TSQLite3Database::GetKeyFieldNames(TStrings& List, const UnicodeString& TableName) {
  GetKeyFieldNames(List, {}, TableName);
}

void TSQLite3Database::GetKeyFieldNames(TStrings& List, const UnicodeString& SchemaName,
                                        const UnicodeString& TableName) {
  FillList(List, [&] {
    // Views have no key. The key columns come in declaration order.
    if (!TableExists(SchemaName, TableName)) return;
    AddFirstColumn(*this, List,
                   u"select name from " + SchemaPrefix(SchemaName) + u"pragma_table_info(?) where \"pk\" > 0",
                   {TableName});
  });
}

// --- counts ------------------------------------------------------------------

int32_t TSQLite3Database::RecordCount(const UnicodeString& TableName, const UnicodeString& Filter) {
  return RecordCount({}, TableName, Filter);
}

int32_t TSQLite3Database::RecordCount(const UnicodeString& SchemaName, const UnicodeString& TableName,
                                      const UnicodeString& Filter) {
  // Filter is an SQL condition written by the caller and goes in as it is.
  UnicodeString sql = u"select count(*) from " + QualifiedName(SchemaName, TableName);
  if (!Filter.empty()) sql += u" where " + Filter;
  return IntResult(sql);
}

int32_t TSQLite3Database::LastRowid(const UnicodeString& TableName) { return LastRowid({}, TableName); }

int32_t TSQLite3Database::LastRowid(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  if (!TableExists(SchemaName, TableName)) return -1;
  // The maximum of an empty table is NULL, which reads as 0.
  return SingleValue<int32_t>(*this, u"select max(rowid) from " + QualifiedName(SchemaName, TableName), -1,
                              [](TSQLite3Stmt& s) { return s.Column_Int(0); });
}

// --- recreation script -------------------------------------------------------

UnicodeString TSQLite3Database::CreateObjectSQL(const UnicodeString& ObjectName, const UnicodeString& ObjectType) {
  return CreateObjectSQL({}, ObjectName, ObjectType);
}

UnicodeString TSQLite3Database::CreateObjectSQL(const UnicodeString& SchemaName, const UnicodeString& ObjectName,
                                                const UnicodeString& ObjectType) {
  if (ObjectName.empty() || !Connected()) return {};
  UnicodeString schema = SchemaName;
  UnicodeString name = ObjectName;
  // "schema.name" names its own schema.
  if (size_t dot = name.find(u'.'); dot != UnicodeString::npos) {
    schema = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  if (schema == u"main") schema.clear();

  UnicodeString script = u"drop " + ObjectType + u" if exists " + QualifiedName(schema, name) + u";";

  // A table brings its indexes and triggers along (they share its
  // tbl_name); any other kind is looked up by its own name.
  TSQLite3Stmt stmt(this);
  const UnicodeString select = u"select sql from " + Catalogue(schema) + u" ";
  if (ObjectType == u"table")
    PrepareBound(stmt, select + u"where upper(tbl_name) = ?", {UpperCaseAscii(name)});
  else
    PrepareBound(stmt, select + u"where type = ? and upper(name) = ?", {ObjectType, UpperCaseAscii(name)});

  // The stored texts write a quoted name with its inner quotes doubled.
  const UnicodeString quoted = QuoteIdentifier(name);
  while (stmt.Step() == SQLITE_ROW) {
    UnicodeString text = stmt.Column_Str(0);  // NULL (an automatic index) reads as ""
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    if (!schema.empty()) {
      // Qualify the object's own name: its first quoted occurrence, or else
      // its first bare one.
      if (size_t at = text.find(quoted); at != UnicodeString::npos)
        text.insert(at, ProperName(schema) + u".");
      else if (size_t bare = text.find(name); bare != UnicodeString::npos)
        text.insert(bare, ProperName(schema) + u".");
    }
    script += u"\r\n\r\n" + text + u";";
  }
  return script;
}

UnicodeString TSQLite3Database::CreateTableSQL(const UnicodeString& TableName) {
  return CreateObjectSQL({}, TableName, u"table");
}

UnicodeString TSQLite3Database::CreateTableSQL(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return CreateObjectSQL(SchemaName, TableName, u"table");
}

UnicodeString TSQLite3Database::CreateViewSQL(const UnicodeString& ViewName) {
  return CreateObjectSQL({}, ViewName, u"view");
}

UnicodeString TSQLite3Database::CreateViewSQL(const UnicodeString& SchemaName, const UnicodeString& ViewName) {
  return CreateObjectSQL(SchemaName, ViewName, u"view");
}

// === Attached schemas, backup and restore ====================================
//
// TSQLite3Database: attaching and detaching schemas, copying a whole
// database to a file and back, and deleting the database file.

namespace {

// The file name of a path without its folder and its extension.
UnicodeString FileStem(const UnicodeString& Path) {
  UnicodeString name = ExtractFileName(Path);
  const size_t dot = name.find_last_of(u'.');
  if (dot != UnicodeString::npos) name.resize(dot);
  return name;
}

bool SameSchemaName(const UnicodeString& a, const UnicodeString& b) {
  return a == b || CompareStringLocale(a.data(), a.size(), b.data(), b.size(), true) == 0;
}

// A text as an SQL literal: between single quotes, each one inside doubled.
RawUTF8 SqlLiteral(std::string_view Text) {
  RawUTF8 out = "'";
  for (char c : Text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Runs one statement with one text bound to its one parameter marker "?".
// Any failure, preparing included, raises the engine error with the command
// "step", as the connection's scripts do. The engine gets the text only as
// the bound value; the message shows the statement with the text written in
// place of the marker as an SQL literal, so that it names what the
// statement was about (the file of an attach), and an error position behind
// the marker moves along with it.
void ExecuteWithText(sqlite3* Handle, const UnicodeString& SQL, const UnicodeString& Value) {
  const RawUTF8 sql = StringToUtf8(SQL);
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v2(Handle, sql.c_str(), static_cast<int>(sql.size()) + 1, &prepared, nullptr);
  TSQLite3StatementHandle stmt(prepared);
  if (rc == SQLITE_OK && stmt != nullptr) {
    rc = qx_internal::BindText16(stmt.get(), 1, Value);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt.get());
      if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    const int fin = FinalizeStatement(stmt);
    if (rc == SQLITE_OK) rc = fin;
  }
  if (!IsSQLiteFailure(rc)) return;

  int offset = sqlite3_error_offset(Handle);
  const UnicodeString message = Utf8ToString(sqlite3_errmsg(Handle));
  RawUTF8 shown = sql;
  const size_t marker = sql.find('?');
  if (marker != RawUTF8::npos) {
    const RawUTF8 literal = SqlLiteral(StringToUtf8(Value));
    shown.replace(marker, 1, literal);
    if (offset > static_cast<int>(marker)) offset += static_cast<int>(literal.size()) - 1;
  }
  throw Exception(FormatSQLiteError(rc, message, offset, u"step", shown));
}

// Copies the main database of Source into the main database of Dest
// through the engine's online backup, 1000 pages a step, without waiting
// on a busy or locked answer. True when the whole copy went through.
bool CopyDatabase(sqlite3* Dest, sqlite3* Source) {
  TSQLite3BackupHandle backup(sqlite3_backup_init(Dest, "main", Source, "main"));
  // The page codec refuses a copy between a keyed and an unkeyed database
  // here: nothing is copied, so no page leaves in the clear.
  if (backup == nullptr) return false;
  while (sqlite3_backup_step(backup.get(), 1000) == SQLITE_OK) {
  }
  // The copy's own result: an error code that an earlier statement left on
  // either connection says nothing about this copy.
  return FinishBackup(backup) == SQLITE_OK;
}

}  // namespace

UnicodeString qx_internal::AttachSchemaName(const UnicodeString& DatabaseName, const UnicodeString& SchemaName) {
  return SchemaName.empty() ? FileStem(DatabaseName) : SchemaName;
}

// --- TSQLite3Database: attached schemas --------------------------------------

void TSQLite3Database::SetSchemaDefs(const TSchemaDefs* Value) { FSchemaDefs->Assign(Value); }

void TSQLite3Database::AttachDatabase(const UnicodeString& ADatabaseName, const UnicodeString& ASchemaName) {
  CheckConnected();
  // The name may stand for another file from now on.
  DropColumnLookups();
  // The file is bound as a value, so that no file name can change the
  // statement (an error shows it written in); the schema name is an
  // identifier.
  ExecuteWithText(FHandle.get(),
                  u"attach ? as " + ProperName(qx_internal::AttachSchemaName(ADatabaseName, ASchemaName)),
                  ADatabaseName);
}

void TSQLite3Database::DetachDatabase(const UnicodeString& ASchemaName, bool ADropDatabase) {
  CheckConnected();
  UnicodeString file;
  for (const qx_internal::SchemaFile& s : qx_internal::ReadSchemas(*this)) {
    if (!SameSchemaName(s.name, ASchemaName)) continue;
    // The engine's own spelling: it matches schema names by ASCII case only.
    Execute(u"detach " + ProperName(s.name));
    file = s.file;
    break;
  }
  // A memory or temporary schema has no file, and one that was not attached
  // names none: nothing is deleted for them.
  if (ADropDatabase && !file.empty() && IsExistingFile(file)) RemoveFile(file);
}

void TSQLite3Database::AttachDatabases() {
  CheckConnected();
  for (int i = 0; i < FSchemaDefs->Count(); ++i) FSchemaDefs->Items(i)->SetActive(true);
}

void TSQLite3Database::DetachDatabases() {
  for (int i = 0; i < FSchemaDefs->Count(); ++i) FSchemaDefs->Items(i)->SetActive(false);
}

// --- TSQLite3Database: backup, restore, drop ---------------------------------

bool TSQLite3Database::BackupDatabase(const UnicodeString& ADatabaseName) {
  CheckConnected();
  // The target is opened like any new connection: no key, created when
  // missing. The library never encrypts a backup file.
  TSQLite3Database target;
  target.SetDatabaseName(ADatabaseName);
  target.Open();
  const bool copied = CopyDatabase(target.Handle(), FHandle.get());
  target.Close();
  return copied;
}

bool TSQLite3Database::RestoreDatabase(const UnicodeString& ADatabaseName) {
  CheckConnected();
  // A missing source fails to open, and this database stays as it was.
  TSQLite3Database source;
  source.SetDatabaseName(ADatabaseName);
  source.SetCreateIfNotExists(false);
  source.Open();
  DropColumnLookups();
  const bool copied = CopyDatabase(FHandle.get(), source.Handle());
  source.Close();
  return copied;
}

void TSQLite3Database::DropDatabase() {
  auto deleteFile = [this] {
    if (!IsMemoryDatabase() && IsExistingFile(FDatabaseName)) RemoveFile(FDatabaseName);
  };
  try {
    Close();
  } catch (...) {
    deleteFile();
    throw;
  }
  deleteFile();
}
