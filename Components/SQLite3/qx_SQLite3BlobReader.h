// Reading one stored value in pieces: the engine's incremental blob I/O over
// a row of a table, so that a value of any size is read in bounded memory,
// straight from the database pages, without a statement holding it whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Handles.h"

class TSQLite3BlobReader {
 public:
  // Opens, read-only, the value of Column in the row Rowid of Table in the
  // schema Schema ("main" for the database itself). The value must be a blob
  // or a text: the reader delivers its bytes as stored. Raises the engine
  // error with the command "blob_open" (no such row, a value of another
  // kind, a view or a table without rowid, a closed connection raises
  // EDatabaseError).
  TSQLite3BlobReader(TSQLite3Database& Database, const UnicodeString& Schema, const UnicodeString& Table,
                     const UnicodeString& Column, int64_t Rowid);
  ~TSQLite3BlobReader();
  TSQLite3BlobReader(const TSQLite3BlobReader&) = delete;
  TSQLite3BlobReader& operator=(const TSQLite3BlobReader&) = delete;

  // The value's size in bytes.
  int64_t Size() const { return FSize; }
  // Reads the next bytes, up to Count; answers how many, 0 at the end.
  // Raises the engine error with the command "blob_read" (the row changed
  // or went away since the reader opened it).
  size_t Read(void* Buffer, size_t Count);

 private:
  TSQLite3Database& FDatabase;
  TSQLite3BlobHandle FBlob;
  int64_t FSize = 0;
  int64_t FOffset = 0;
};
