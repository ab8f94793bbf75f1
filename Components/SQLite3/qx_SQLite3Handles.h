// Owners of the engine's handles. Each handle the library opens is held by
// one of these from the moment the engine hands it over, so that it is
// closed or finalised on every path out, an exception included, and no
// error path has to free it by hand. Where the engine's answer to the
// closing call matters (a statement's finalize reports its last step), the
// caller takes the handle out of its owner and makes that call itself.
#pragma once

#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;
struct sqlite3_backup;

// Closes or finalises a handle with the engine's call for its kind; a null
// handle is left alone.
struct TSQLite3HandleRelease {
  void operator()(sqlite3* Handle) const noexcept;         // sqlite3_close_v2
  void operator()(sqlite3_stmt* Handle) const noexcept;    // sqlite3_finalize
  void operator()(sqlite3_blob* Handle) const noexcept;    // sqlite3_blob_close
  void operator()(sqlite3_backup* Handle) const noexcept;  // sqlite3_backup_finish
};

// A connection: close_v2, so that a statement that someone else still holds
// cannot keep the engine handle (and the file) open behind the owner's back.
using TSQLite3ConnectionHandle = std::unique_ptr<sqlite3, TSQLite3HandleRelease>;
using TSQLite3StatementHandle = std::unique_ptr<sqlite3_stmt, TSQLite3HandleRelease>;
using TSQLite3BlobHandle = std::unique_ptr<sqlite3_blob, TSQLite3HandleRelease>;
using TSQLite3BackupHandle = std::unique_ptr<sqlite3_backup, TSQLite3HandleRelease>;

// Finalises the statement now and answers what sqlite3_finalize answers:
// the result of its last step (Ok for a null handle or a clean run).
int32_t FinalizeStatement(TSQLite3StatementHandle& Handle) noexcept;
// Finishes the copy now and answers what sqlite3_backup_finish answers: the
// copy's own result.
int32_t FinishBackup(TSQLite3BackupHandle& Handle) noexcept;
