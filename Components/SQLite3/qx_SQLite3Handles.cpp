// The owners of the engine's handles: the engine's closing call for each kind.
#include "qx_SQLite3Handles.h"

#include <sqlite3.h>

// Ties each handle type to its closing call; the deleters drop the engine's result code, while the
// two functions at the end return it.
void TSQLite3HandleRelease::operator()(sqlite3* Handle) const noexcept { sqlite3_close_v2(Handle); }

void TSQLite3HandleRelease::operator()(sqlite3_stmt* Handle) const noexcept { sqlite3_finalize(Handle); }

void TSQLite3HandleRelease::operator()(sqlite3_blob* Handle) const noexcept { sqlite3_blob_close(Handle); }

void TSQLite3HandleRelease::operator()(sqlite3_backup* Handle) const noexcept { sqlite3_backup_finish(Handle); }

// release() empties the owner first, so its destructor cannot finalise the statement again.
int32_t FinalizeStatement(TSQLite3StatementHandle& Handle) noexcept { return sqlite3_finalize(Handle.release()); }

int32_t FinishBackup(TSQLite3BackupHandle& Handle) noexcept { return sqlite3_backup_finish(Handle.release()); }
