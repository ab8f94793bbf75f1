// A connection for the query tests: an open database file in a temporary
// folder, and a query attached to it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Query.h"

namespace querytest {

class QueryTest : public ::testing::Test {
 protected:
  QueryTest() {
    db.SetDatabaseName(dir.File("test.db3"));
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
