// A library connection to a memory database for the fuzz targets that run
// SQL: one per process, opened on first use; and a statement on it that is
// prepared once and reused by every input of the run.
#pragma once

#include "qx_SQLite3.h"

namespace fuzz {

inline TSQLite3Database& MemoryDatabase() {
  struct OpenMemoryDatabase : TSQLite3Database {
    OpenMemoryDatabase() {
      SetDatabaseName(u":memory:");
      Open();
    }
  };
  static OpenMemoryDatabase db;
  return db;
}

class MemoryStatement {
 public:
  explicit MemoryStatement(const UnicodeString& sql) { stmt_.Prepare(sql); }
  // The statement, reset for the next input (bindings stay until rebound).
  TSQLite3Stmt& Next() {
    stmt_.Reset();
    return stmt_;
  }

 private:
  TSQLite3Stmt stmt_{&MemoryDatabase()};
};

}  // namespace fuzz
