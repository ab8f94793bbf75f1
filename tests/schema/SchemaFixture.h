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

namespace schematest {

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
    return db;
  }

  // Runs a script on a connection, opening it when needed.
  static void Run(TSQLite3Database& db, const std::string& sql) {
    db.Open();
    db.Execute(Utf8ToString(sql));
  }

  testsupport::TempDir dir;
};

}  // namespace schematest
