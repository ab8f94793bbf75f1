// A library connection to a memory database (so the library's SQL functions
// are registered), and one-value queries whose result is rendered as a short
// text: "NULL", "int:4", "real:2.68" (shortest form), "text:abc",
// "blob:000102" (hex) or "error:<the engine's message>".
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>

#include "DatabaseSupport.h"
#include "qx_SQLite3.h"

class SqlFunctionsTest : public ::testing::Test {
 protected:
  // Runs a script that answers nothing; fails the test on an error.
  void Exec(const std::string& sql) {
    try {
      db_->Execute(Utf8ToString(sql));
    } catch (const Exception& e) {
      ADD_FAILURE() << sql << ": " << e.what();
    }
  }

  // The first column of the first row, rendered.
  std::string Eval(const std::string& sql) {
    try {
      TSQLite3Stmt stmt(db_.get());
      stmt.Prepare(Utf8ToString(sql));
      if (stmt.Step() != SQLiteResult::Row) return "no row";
      return Render(stmt);
    } catch (const Exception& e) {
      return "error:" + StringToUtf8(testsupport::EngineMessage(e.Message()));
    }
  }

  std::unique_ptr<TSQLite3Database> db_ = testsupport::OpenMemoryDatabase();

 private:
  static std::string Render(const TSQLite3Stmt& stmt) {
    switch (stmt.Column_Type(0)) {
      case SQLiteStorage::Integer:
        return "int:" + std::to_string(stmt.Column_Int64(0));
      case SQLiteStorage::Float: {
        char buf[40];
        auto res = std::to_chars(buf, buf + sizeof buf, stmt.Column_Double(0));
        return "real:" + std::string(buf, res.ptr);
      }
      case SQLiteStorage::Text: {
        const char* p = reinterpret_cast<const char*>(stmt.Column_Text(0));
        return "text:" + std::string(p, static_cast<size_t>(stmt.Column_Bytes(0)));
      }
      case SQLiteStorage::Blob: {
        const unsigned char* p = static_cast<const unsigned char*>(stmt.Column_Blob(0));
        int n = stmt.Column_Bytes(0);
        std::string hex = "blob:";
        static const char digits[] = "0123456789abcdef";
        for (int i = 0; i < n; ++i) {
          hex.push_back(digits[p[i] >> 4]);
          hex.push_back(digits[p[i] & 15]);
        }
        return hex;
      }
      default:
        return "NULL";
    }
  }
};

// One row of a table of cases: a query and its rendered answer.
struct SqlCase {
  const char* sql;
  const char* expected;
};

// Checks every case of a table, naming the query of each failure.
#define EXPECT_SQL_CASES(cases) \
  for (const SqlCase& c : cases) EXPECT_EQ(Eval(c.sql), c.expected) << c.sql
