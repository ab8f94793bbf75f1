// Text SQL functions: Pos, LastDelimiter, the case functions and NameCase.
// Texts are UTF-16; positions count code units from 1.
#include "qx_SQLite3FunctionsInternal.h"
#include "text/CaseMap.h"

namespace qx_functions {

namespace {

// The first position p >= offset at which sub occurs in str; 0 when there is
// none, when either text is empty or when offset is below 1.
int64_t Position(std::u16string_view sub, std::u16string_view str, int32_t offset) {
  if (sub.empty() || str.empty() || offset < 1) return 0;
  const size_t from = static_cast<size_t>(offset) - 1;
  if (from > str.size() || str.size() - from < sub.size()) return 0;
  size_t found = str.find(sub, from);
  return found == std::u16string_view::npos ? 0 : static_cast<int64_t>(found) + 1;
}

// The text with every code unit mapped; NULL stays NULL.
void ResultCaseMapped(sqlite3_context* ctx, sqlite3_value* arg, void (*map)(char16_t*, size_t)) {
  try {
    if (IsNull(arg)) return sqlite3_result_null(ctx);
    UnicodeString text = ValueText16(arg);
    map(text.data(), text.size());
    ResultText16(ctx, text);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

}  // namespace

void Pos(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    UnicodeString sub = ValueText16(argv[0]);
    UnicodeString str = ValueText16(argv[1]);
    // The offset is not tested: NULL reads as 0.
    int32_t offset = argc > 2 ? ValueInt32(argv[2]) : 1;
    sqlite3_result_int64(ctx, Position(sub, str, offset));
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void LastDelimiter(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    UnicodeString delimiters = ValueText16(argv[0]);
    UnicodeString s = ValueText16(argv[1]);
    size_t found = delimiters.empty() ? UnicodeString::npos : s.find_last_of(delimiters);
    sqlite3_result_int64(ctx, found == UnicodeString::npos ? 0 : static_cast<int64_t>(found) + 1);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

void LowerCase(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultCaseMapped(ctx, argv[0], CharLowerBuff); }

void UpperCase(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultCaseMapped(ctx, argv[0], CharUpperBuff); }

void NameCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    UnicodeString text = ValueText16(argv[0]);
    // Only a space starts a word: the unit after it is upper case, every
    // other unit lower case.
    bool wordStart = true;
    for (char16_t& c : text) {
      c = wordStart ? CharUpperUnit(c) : CharLowerUnit(c);
      wordStart = c == u' ';
    }
    ResultText16(ctx, text);
  } catch (...) {
    ResultCurrentException(ctx);
  }
}

}  // namespace qx_functions
