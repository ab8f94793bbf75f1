#include "CutValues.h"

#include <string>
#include <string_view>

#include "text/CodePage.h"

namespace qxsql {

namespace {

// UTF-16 units of a UTF-8 text: one per lead byte, two for a character
// beyond the basic plane.
size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

// The integer fields and their width in bits; 0 for any other type.
int IntegerBits(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftWord: return 16;
    case ftInteger: case ftAutoInc: return 32;
    default: return 0;
  }
}

// The declared type of an alias hint that gives the same kind of field
// without a size: a memo in the field's own encoding, or a 64-bit integer.
const char* WholeType(TFieldType type) {
  switch (type) {
    case ftString: return "text";
    case ftWideString: return "widetext";
    default: return "bigint";
  }
}

// The alias NAME:TYPE written as a quoted identifier.
std::string AliasHint(const std::string& name, const char* type) {
  std::string hint = "\"";
  for (char c : name) {
    if (c == '"') hint += '"';
    hint += c;
  }
  return hint + ':' + type + '"';
}

}  // namespace

CutValueWarnings::CutValueWarnings(TSQLite3Database& Database, TSQLite3Query& Query, std::ostream& err)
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

void CutValueWarnings::Check(int Column, const TField& Field, const Value& delivered) {
  if (rows_ == nullptr || warned_[static_cast<size_t>(Column)]) return;
  const int engineColumn = Field.FieldNo() - 1;
  const bool cut = IntegerBits(Field.DataType()) != 0 ? IntegerCut(engineColumn, delivered)
                                                                   : TextCut(engineColumn, Field, delivered);
  if (cut) Warn(Column, Field);
}

// A text field hands out at most Size characters. Whether it cut is asked
// of the engine only when the value filled the field, so ordinary values
// cost one comparison.
bool CutValueWarnings::TextCut(int EngineColumn, const TField& Field, const Value& delivered) const {
  const TFieldType type = Field.DataType();
  if ((type != ftString && type != ftWideString) || delivered.kind != Value::kText) return false;
  const size_t size = static_cast<size_t>(Field.Size() > 0 ? Field.Size() : 0);
  // Every UTF-16 unit takes at least one UTF-8 byte.
  if (size == 0 || delivered.bytes.size() < size) return false;
  if (Utf16Length(delivered.bytes) != size) return false;
  const auto* text = static_cast<const char16_t*>(rows_->Column_Text16(EngineColumn));
  if (text == nullptr) return false;
  const std::u16string_view held(text, static_cast<size_t>(rows_->Column_Bytes16(EngineColumn)) / 2);
  if (type == ftWideString) return held.size() > size;
  // A single-byte field holds the text up to its first zero character in
  // the code page, one byte per character.
  return AnsiEncode(held.substr(0, held.find(u'\0'))).size() > size;
}

bool CutValueWarnings::IntegerCut(int EngineColumn, const Value& delivered) const {
  return delivered.kind == Value::kInteger && rows_->Column_Int64(EngineColumn) != delivered.integer;
}

void CutValueWarnings::Warn(int Column, const TField& Field) {
  warned_[static_cast<size_t>(Column)] = true;
  const TFieldType type = Field.DataType();
  const std::string name = StringToUtf8(Field.FieldName());
  const int bits = IntegerBits(type);
  err_ << "qxsql: warning: values of column " << name << " are cut to its field's size ("
       << StringToUtf8(FieldTypeName(type)) << ", ";
  if (bits != 0) err_ << bits << " bits";
  else err_ << Field.Size() << " characters";
  err_ << "); give it the alias " << AliasHint(name, WholeType(type))
       << " to read them whole\n";
}

}  // namespace qxsql
