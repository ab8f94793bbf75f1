// A connection for the query tests: a database file in a temporary folder,
// opened on demand, with ASCII upper-casing registered as UpperCase (the
// key lookups of the column information call it).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <string>

#include "TestSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace querytest {

inline void AsciiUpperCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* text = sqlite3_value_text(argv[0]);
  std::string s = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

class QueryTest : public ::testing::Test {
 protected:
  QueryTest() {
    db.SetDatabaseName(dir.File("test.db3"));
    db.OnCreateFunctions = [](TObject* sender) {
      auto* connection = static_cast<TSQLite3Database*>(sender);
      sqlite3_create_function(connection->Handle(), "UpperCase", 1, SQLITE_UTF8, nullptr, AsciiUpperCase, nullptr,
                              nullptr);
    };
    query.SetDatabase(&db);
    db.Open();
  }

  // Opens the query over sql.
  TSQLite3Query& Open(const UnicodeString& sql) {
    query.Open(sql);
    return query;
  }
  TField& F(const UnicodeString& name) { return *query.FieldByName(name); }

  testsupport::TempDir dir;
  TSQLite3Database db;
  TSQLite3Query query;
};

template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace querytest
