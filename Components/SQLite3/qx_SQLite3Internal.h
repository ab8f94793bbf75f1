// Helpers shared by the connection's own modules: running work on a
// connection that is opened for the call and put back as it was.
// Internal to the library.
#pragma once

#include <exception>
#include <vector>

#include <sqlite3.h>

#include "qx_SQLite3Database.h"

namespace qx_internal {

// Runs ASQL on the connection for one value: the connection is opened for
// the call when it is closed (a failure to open passes on), and put back as
// it was. Statement errors are swallowed and answer fallback; so does a
// statement that yields no row.
template <typename T, typename Read>
T SingleValue(TSQLite3Database& db, const UnicodeString& ASQL, T fallback, Read read) {
  const bool wasConnected = db.Connected();
  if (!wasConnected) db.Open();
  T result = fallback;
  {
    TSQLite3Stmt stmt(&db);
    try {
      stmt.SetSql(ASQL);
      stmt.Prepare();
      if (stmt.Step() == SQLITE_ROW) result = read(stmt);
    } catch (const std::exception&) {
      result = fallback;
    }
  }
  db.SetConnected(wasConnected);
  return result;
}

// Runs Body on the connection, opened for the call when it is closed; the
// previous state is restored afterwards, also when opening or Body raises
// (the exception then passes on).
template <typename F>
void WithConnection(TSQLite3Database& db, F&& Body) {
  const bool wasConnected = db.Connected();
  try {
    if (!wasConnected) db.Open();
    Body();
  } catch (...) {
    try {
      db.SetConnected(wasConnected);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  db.SetConnected(wasConnected);
}

// One schema of a connection and its file ("" for a memory or temporary
// database).
struct SchemaFile {
  UnicodeString name;
  UnicodeString file;
};

// The schemas of the connection with their files, in the engine's order;
// the connection is opened for the call when it is closed.
std::vector<SchemaFile> ReadSchemas(TSQLite3Database& db);

// The schema name an attachment goes under: the given one, or the stem of
// the file's name. The connection's attach and a schema definition's share it.
UnicodeString AttachSchemaName(const UnicodeString& DatabaseName, const UnicodeString& SchemaName);

}  // namespace qx_internal
