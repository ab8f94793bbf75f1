// TSQLite3Engine: initialising the engine once, and its version. The names
// the library gives the engine's codes are checked against the engine here.
#include "qx_SQLite3Engine.h"

#include <sqlite3.h>

#include "qx_SQLite3Codes.h"

// Checks at compile time that the library's code constants equal the engine's, then holds the one
// engine object of the process. The first call of Instance() runs the constructor, which
// initialises the engine; later calls answer the same object.
static_assert(SQLiteResult::Ok == SQLITE_OK && SQLiteResult::Error == SQLITE_ERROR &&
              SQLiteResult::Internal == SQLITE_INTERNAL && SQLiteResult::Perm == SQLITE_PERM &&
              SQLiteResult::Abort == SQLITE_ABORT && SQLiteResult::Busy == SQLITE_BUSY &&
              SQLiteResult::Locked == SQLITE_LOCKED && SQLiteResult::NoMem == SQLITE_NOMEM &&
              SQLiteResult::ReadOnly == SQLITE_READONLY && SQLiteResult::Interrupt == SQLITE_INTERRUPT &&
              SQLiteResult::IoErr == SQLITE_IOERR && SQLiteResult::Corrupt == SQLITE_CORRUPT &&
              SQLiteResult::NotFound == SQLITE_NOTFOUND && SQLiteResult::Full == SQLITE_FULL &&
              SQLiteResult::CantOpen == SQLITE_CANTOPEN && SQLiteResult::Protocol == SQLITE_PROTOCOL &&
              SQLiteResult::Empty == SQLITE_EMPTY && SQLiteResult::Schema == SQLITE_SCHEMA &&
              SQLiteResult::TooBig == SQLITE_TOOBIG && SQLiteResult::Constraint == SQLITE_CONSTRAINT &&
              SQLiteResult::Mismatch == SQLITE_MISMATCH && SQLiteResult::Misuse == SQLITE_MISUSE &&
              SQLiteResult::NoLfs == SQLITE_NOLFS && SQLiteResult::Auth == SQLITE_AUTH &&
              SQLiteResult::Format == SQLITE_FORMAT && SQLiteResult::Range == SQLITE_RANGE &&
              SQLiteResult::NotADb == SQLITE_NOTADB && SQLiteResult::Notice == SQLITE_NOTICE &&
              SQLiteResult::Warning == SQLITE_WARNING && SQLiteResult::Row == SQLITE_ROW &&
              SQLiteResult::Done == SQLITE_DONE,
              "the library's result codes are the engine's");
// Integer, Float, Text, Blob and Null can be compared directly with the engine's type codes; a
// mismatch stops the build.
static_assert(SQLiteStorage::Integer == SQLITE_INTEGER && SQLiteStorage::Float == SQLITE_FLOAT &&
              SQLiteStorage::Text == SQLITE_TEXT && SQLiteStorage::Blob == SQLITE_BLOB &&
              SQLiteStorage::Null == SQLITE_NULL,
              "the library's storage classes are the engine's");

// Private, so that Instance() is the way in; the engine treats a repeated initialisation as a
// no-op.
TSQLite3Engine::TSQLite3Engine() { sqlite3_initialize(); }

// The local static is built on the first call, and C++ makes other threads wait until that is
// done.
TSQLite3Engine& TSQLite3Engine::Instance() {
  static TSQLite3Engine engine;
  return engine;
}

// Asks the linked engine at run time, not the version macro of the header compiled against.
UnicodeString TSQLite3Engine::Version() const { return Utf8ToString(sqlite3_libversion()); }
