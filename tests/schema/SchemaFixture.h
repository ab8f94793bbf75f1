// The fixture of the schema tests: connections on files in a temporary
// folder, and small helpers to build and read their contents.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "qx_SQLite3.h"
#include "text/CaseMap.h"

namespace schematest {

// Stand-in for the library's UpperCase SQL function until the real one is
// in place: per UTF-16 unit, language-neutral, as the library upper-cases.
inline void StandInUpperCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
  const int bytes = sqlite3_value_bytes16(argv[0]);
  const UnicodeString upper = WideUpperCase(std::u16string_view(p, static_cast<size_t>(bytes) / 2));
  sqlite3_result_text16(ctx, upper.data(), bytes, SQLITE_TRANSIENT);
}

// Replaces the registrations of "UpperCase" and "Upper" (one callback).
inline void RegisterStandIns(TObject* sender) {
  auto* db = static_cast<TSQLite3Database*>(sender);
  for (const char* name : {"UpperCase", "Upper"})
    sqlite3_create_function(db->Handle(), name, 1, SQLITE_UTF8, nullptr, StandInUpperCase, nullptr, nullptr);
}

inline std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> out;
  for (const UnicodeString& s : list) out.push_back(StringToUtf8(s));
  return out;
}

class SchemaTest : public ::testing::Test {
 protected:
  // A closed connection on a file of the temporary folder.
  std::unique_ptr<TSQLite3Database> NewDb(const std::string& file, TComponent* owner = nullptr) {
    auto db = std::make_unique<TSQLite3Database>(owner);
    db->SetDatabaseName(file == ":memory:" ? Utf8ToString(file) : dir.File(file));
    db->OnCreateFunctions = RegisterStandIns;
    return db;
  }

  // Runs a script on a connection, opening it when needed.
  static void Run(TSQLite3Database& db, const std::string& sql) {
    db.Open();
    db.Execute(Utf8ToString(sql));
  }

  // The first column of every row, as UTF-8 texts.
  static std::vector<std::string> Column(TSQLite3Database& db, const std::string& sql) {
    std::vector<std::string> out;
    TSQLite3Stmt stmt(&db);
    stmt.Prepare(Utf8ToString(sql));
    while (stmt.Step() == SQLITE_ROW) out.push_back(stmt.Column_Utf8(0));
    return out;
  }

  testsupport::TempDir dir;
};

}  // namespace schematest
