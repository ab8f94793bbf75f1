// A memory database with the library's SQL functions, and one-value queries
// whose result is rendered as a short text: "NULL", "int:4", "real:2.68"
// (shortest form), "text:abc", "blob:000102" (hex) or "error:<message>".
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <string>

#include "qx_SQLite3Functions.h"

class SqlFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    RegisterFunctions(db_);
  }
  void TearDown() override { sqlite3_close(db_); }

  // Runs a statement that answers nothing; fails the test on an error.
  void Exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
  }

  // The first column of the first row, rendered.
  std::string Eval(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      return "error:" + std::string(sqlite3_errmsg(db_));
    std::string result;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
      result = Render(stmt);
    else if (rc == SQLITE_DONE)
      result = "no row";
    else
      result = "error:" + std::string(sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return result;
  }

  sqlite3* db_ = nullptr;

 private:
  static std::string Render(sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 0)) {
      case SQLITE_INTEGER:
        return "int:" + std::to_string(sqlite3_column_int64(stmt, 0));
      case SQLITE_FLOAT: {
        char buf[40];
        auto res = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(stmt, 0));
        return "real:" + std::string(buf, res.ptr);
      }
      case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        return "text:" + std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      }
      case SQLITE_BLOB: {
        const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 0));
        int n = sqlite3_column_bytes(stmt, 0);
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
#define EXPECT_SQL_CASES(cases)                                   \
  for (const SqlCase& c : cases) EXPECT_EQ(Eval(c.sql), c.expected) << c.sql
