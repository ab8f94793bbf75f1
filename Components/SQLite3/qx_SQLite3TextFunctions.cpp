// Text and number SQL functions: Pos, LastDelimiter, the case functions,
// NameCase, FormatFloat, Round, Mod and Sum2.
#include "qx_SQLite3FunctionsInternal.h"

namespace qx_functions {

namespace {
void NotImplemented(sqlite3_context* ctx) { sqlite3_result_error(ctx, "not implemented", -1); }
}  // namespace

void Pos(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void LastDelimiter(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void LowerCase(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void UpperCase(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void NameCase(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void FormatFloat(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Round1(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Round2(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Mod(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Sum2Step1(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Sum2Step2(sqlite3_context* ctx, int, sqlite3_value**) { NotImplemented(ctx); }
void Sum2Final(sqlite3_context* ctx) { NotImplemented(ctx); }

}  // namespace qx_functions
