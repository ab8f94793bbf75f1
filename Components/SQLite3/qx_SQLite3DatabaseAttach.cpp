// TSQLite3Database: attaching and detaching schemas, copying a whole
// database to a file and back, and deleting the database file.
#include <sqlite3.h>

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Internal.h"
#include "qx_SQLite3Text16.h"
#include "files/NamedFiles.h"
#include "text/LocaleCompare.h"

namespace {

// The file name of a path without its folder and its extension.
UnicodeString FileStem(const UnicodeString& Path) {
  const size_t slash = Path.find_last_of(u'/');
  UnicodeString name = slash == UnicodeString::npos ? Path : Path.substr(slash + 1);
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
