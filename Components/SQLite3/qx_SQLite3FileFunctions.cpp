// File SQL functions: FileAsText, FileAsBlob and ExportToFile.
#include "qx_SQLite3FunctionsInternal.h"

namespace qx_functions {

namespace {
void NotImplemented(sqlite3_context* ctx) { sqlite3_result_error(ctx, "not implemented", -1); }
}  // namespace

void FileAsText(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void FileAsBlob(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void ExportToFile(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }

}  // namespace qx_functions
