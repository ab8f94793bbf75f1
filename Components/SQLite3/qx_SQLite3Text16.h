// Handing UTF-16 texts to the engine. Internal to the library.
//
// The engine reads a UTF-16 text that begins with U+FEFF or U+FFFE as one
// that carries a byte-order mark: it drops that character and, for U+FFFE,
// reads the rest in the other byte order, so the text arrives changed or
// garbled. The library's texts carry no byte-order marks: such a text is
// handed over as UTF-8 instead, which the engine takes as it is.
#pragma once

#include <string_view>

#include <sqlite3.h>

#include "text/UnicodeText.h"

namespace qx_internal {

inline bool LeadsLikeByteOrderMark(std::u16string_view text) {
  return !text.empty() && (text.front() == 0xFEFF || text.front() == 0xFFFE);
}

// sqlite3_bind_text16 of the whole text, copied by the engine; UTF-8 for a
// text that would be taken for one with a byte-order mark.
inline int BindText16(sqlite3_stmt* stmt, int index, std::u16string_view text) {
  if (LeadsLikeByteOrderMark(text)) {
    const RawUTF8 utf8 = StringToUtf8(text);
    return sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  return sqlite3_bind_text16(stmt, index, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

}  // namespace qx_internal
