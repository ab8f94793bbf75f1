// Values that a query's fields deliver cut: a text longer than its field's
// size, an integer wider than its field. The shell prints values as their
// fields deliver them, so without a word a cut value would pass for the
// whole one. Header only, since the schema tests build the shell's sources
// into their own program.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Output.h"
#include "qx_SQLite3Query.h"
#include "text/CodePage.h"

namespace qxsql {

namespace cut_detail {

// UTF-16 units of a UTF-8 text: one per lead byte, two for a character
// beyond the basic plane.
inline size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

// The integer fields and their width in bits; 0 for any other type.
inline int IntegerBits(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftWord: return 16;
    case ftInteger: case ftAutoInc: return 32;
    default: return 0;
  }
}

// The declared type of an alias hint that gives the same kind of field
// without a size: a memo in the field's own encoding, or a 64-bit integer.
inline const char* WholeType(TFieldType type) {
  switch (type) {
    case ftString: return "text";
    case ftWideString: return "widetext";
    default: return "bigint";
  }
}

// The alias NAME:TYPE written as a quoted identifier.
inline std::string AliasHint(const std::string& name, const char* type) {
  std::string hint = "\"";
  for (char c : name) {
    if (c == '"') hint += '"';
    hint += c;
  }
  return hint + ':' + type + '"';
}

}  // namespace cut_detail

// Watches the rows of one open query: compares what the engine holds for
// the current row with what each field delivered, and warns once per column
// of the result, naming the column and the alias hint that reads its values
// whole.
class CutValueWarnings {
 public:
  // Query must be open on Database. Warnings go to err.
  CutValueWarnings(TSQLite3Database& Database, TSQLite3Query& Query, std::ostream& err);

  // Column is the field's index among the query's fields; delivered is the
  // current row's value as the shell read it from the field.
  void Check(int Column, const TField& Field, const Value& delivered);

 private:
  bool TextCut(int EngineColumn, const TField& Field, const Value& delivered) const;
  bool IntegerCut(int EngineColumn, const Value& delivered) const;
  void Warn(int Column, const TField& Field);

  // The query's own statement, standing on the current row; null when it
  // cannot be found, and then nothing is checked.
  const TSQLite3Stmt* rows_ = nullptr;
  std::vector<bool> warned_;
  std::ostream& err_;
};

inline CutValueWarnings::CutValueWarnings(TSQLite3Database& Database, TSQLite3Query& Query, std::ostream& err)
    : warned_(static_cast<size_t>(Query.FieldCount()), false), err_(err) {
  // The query keeps its statement to itself. The connection lists every
  // statement attached to it; the query's is the prepared one that holds the
  // query's text (any other statement of the shell is gone by now).
  const UnicodeString sql = Query.SQL().Text();
  for (int i = 0; i < Database.StatementCount(); ++i) {
    const TSQLite3Stmt* stmt = Database.Statements(i);
    if (stmt->Prepared() && stmt->Sql() == sql) {
      rows_ = stmt;
      break;
    }
  }
}

inline void CutValueWarnings::Check(int Column, const TField& Field, const Value& delivered) {
  if (rows_ == nullptr || warned_[static_cast<size_t>(Column)]) return;
  const int engineColumn = Field.FieldNo() - 1;
  const bool cut = cut_detail::IntegerBits(Field.DataType()) != 0 ? IntegerCut(engineColumn, delivered)
                                                                   : TextCut(engineColumn, Field, delivered);
  if (cut) Warn(Column, Field);
}

// A text field hands out at most Size characters. Whether it cut is asked
// of the engine only when the value filled the field, so ordinary values
// cost one comparison.
inline bool CutValueWarnings::TextCut(int EngineColumn, const TField& Field, const Value& delivered) const {
  const TFieldType type = Field.DataType();
  if ((type != ftString && type != ftWideString) || delivered.kind != Value::kText) return false;
  const size_t size = static_cast<size_t>(Field.Size() > 0 ? Field.Size() : 0);
  // Every UTF-16 unit takes at least one UTF-8 byte.
  if (size == 0 || delivered.bytes.size() < size) return false;
  if (cut_detail::Utf16Length(delivered.bytes) != size) return false;
  const auto* text = static_cast<const char16_t*>(rows_->Column_Text16(EngineColumn));
  if (text == nullptr) return false;
  const std::u16string_view held(text, static_cast<size_t>(rows_->Column_Bytes16(EngineColumn)) / 2);
  if (type == ftWideString) return held.size() > size;
  // A single-byte field holds the text up to its first zero character in
  // the code page, one byte per character.
  return AnsiEncode(held.substr(0, held.find(u'\0'))).size() > size;
}

inline bool CutValueWarnings::IntegerCut(int EngineColumn, const Value& delivered) const {
  return delivered.kind == Value::kInteger && rows_->Column_Int64(EngineColumn) != delivered.integer;
}

inline void CutValueWarnings::Warn(int Column, const TField& Field) {
  warned_[static_cast<size_t>(Column)] = true;
  const TFieldType type = Field.DataType();
  const std::string name = StringToUtf8(Field.FieldName());
  const int bits = cut_detail::IntegerBits(type);
  err_ << "qxsql: warning: values of column " << name << " are cut to its field's size ("
       << StringToUtf8(FieldTypeName(type)) << ", ";
  if (bits != 0) err_ << bits << " bits";
  else err_ << Field.Size() << " characters";
  err_ << "); give it the alias " << cut_detail::AliasHint(name, cut_detail::WholeType(type))
       << " to read them whole\n";
}

}  // namespace qxsql
