// TSQLite3Database: statements for the caller, single values, change
// counters, transactions and re-keying.
#include <memory>

#include <sqlite3.h>

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Internal.h"

// The caller owns the returned statement and must delete it; until the release, the unique_ptr
// frees it if setting or preparing the SQL raises.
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

// The type of the value actually read picks the conversion, not the column's declared type; a blob
// comes back through the string reader, like text.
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

// The engine leaves autocommit mode while a transaction is open, so one begun by a script's own
// "begin" counts too. A closed connection answers false, which makes Commit and Rollback do
// nothing there.
bool TSQLite3Database::InTransaction() const {
  return FHandle != nullptr && sqlite3_get_autocommit(FHandle.get()) == 0;
}

void TSQLite3Database::StartTransaction(TSQLDataBaseTransactionBehaviour ATransactionType) {
  if (InTransaction()) return;
  // Indexed by the enumeration's value, so both orders must match; index 1 gives "begin immediate
  // transaction". Calls don't nest: the first Commit ends the transaction.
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
    const RawUTF8 key = StringToUtf8(v);
    int rc = sqlite3_rekey(FHandle.get(), key.data(), static_cast<int>(key.size()));
    CheckSQLiteResult(FHandle.get(), rc, u"rekey");
  }
  // Stored only after the re-key check, so an error raised there keeps the old password.
  FPassword = v;
}
