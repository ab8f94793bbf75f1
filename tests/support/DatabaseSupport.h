// Helpers for tests that run SQL on a library connection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qx_SQLite3.h"

namespace testsupport {

// A connection to a fresh memory database, open.
inline std::unique_ptr<TSQLite3Database> OpenMemoryDatabase() {
  auto db = std::make_unique<TSQLite3Database>();
  db->SetDatabaseName(u":memory:");
  db->Open();
  return db;
}

// The first column of the first row of a query, as text (NULL as "<null>").
inline std::u16string FirstValue(TSQLite3Database& db, const std::u16string& sql) {
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(sql);
  if (stmt.Step() != SQLiteResult::Row) return u"<no row>";
  return stmt.Column_IsNull(0) ? u"<null>" : stmt.Column_Str(0);
}

// The message of the exception that running the query raises, or "" when it
// runs without one.
inline std::u16string ErrorOf(TSQLite3Database& db, const std::u16string& sql) {
  try {
    TSQLite3Stmt stmt(&db);
    stmt.Prepare(sql);
    while (stmt.Step() == SQLiteResult::Row) {
    }
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"";
}

// The engine's message inside a library error text: what follows the
// "SQLite3 error N\r\n\r\n" head, up to the ", executing command" tail.
inline std::u16string EngineMessage(const std::u16string& error) {
  size_t start = error.find(u"\r\n\r\n");
  size_t end = error.find(u", executing command");
  if (start == std::u16string::npos || end == std::u16string::npos) return error;
  return error.substr(start + 4, end - start - 4);
}

}  // namespace testsupport
