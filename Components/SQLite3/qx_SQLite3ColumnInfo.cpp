// Column information and the field definition derived from it: declared
// type (or a substitute), the alias hint name:type, and the NOT NULL, key
// and autoincrement lookups.
#include "qx_SQLite3ColumnInfo.h"

#include <charconv>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Stmt.h"

namespace {

// The schema as a double-quoted identifier, inner double quotes doubled, so
// that no name can change what a lookup does.
UnicodeString QuoteIdentifier(const UnicodeString& name) {
  UnicodeString quoted = u"\"";
  for (char16_t c : name) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u"\"";
}

// The declared type upper-cased for the type tests, which look only for
// ASCII words and numbers: a narrow copy in which every other unit becomes
// DEL, a byte that no word or number holds and that trimming keeps.
std::string UpperAsciiType(std::u16string_view type) {
  std::string out(type.size(), '\x7f');
  for (size_t i = 0; i < type.size(); ++i) {
    const char16_t c = type[i];
    if (c < 0x80) out[i] = static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
  }
  return out;
}

// The words of a declared type that decide its field type, one bit each.
enum TypeWord : uint32_t {
  twInt = 1u << 0, twInteger = 1u << 1, twSmallint = 1u << 2, twTinyint = 1u << 3, twBit = 1u << 4,
  twReal = 1u << 5, twFloat = 1u << 6, twNumeric = 1u << 7, twDecimal = 1u << 8, twCurrency = 1u << 9,
  twMoney = 1u << 10, twText = 1u << 11, twClob = 1u << 12, twWide = 1u << 13, twChar = 1u << 14,
  twImage = 1u << 15, twPic = 1u << 16, twBlob = 1u << 17, twDate = 1u << 18, twTime = 1u << 19,
  twDatetime = 1u << 20, twTimestamp = 1u << 21, twBool = 1u << 22,
};

// Which of the words the upper-cased type holds anywhere (as a part of a
// longer word too), in one pass over it: at each place only the words that
// begin with its letter are tried.
uint32_t TypeWordsIn(std::string_view type) {
  struct Word {
    std::string_view text;
    TypeWord word;
  };
  // By first letter, A to W.
  static constexpr Word kB[] = {{"BIT", twBit}, {"BLOB", twBlob}, {"BOOL", twBool}};
  static constexpr Word kC[] = {{"CURRENCY", twCurrency}, {"CLOB", twClob}, {"CHAR", twChar}};
  static constexpr Word kD[] = {{"DECIMAL", twDecimal}, {"DATE", twDate}, {"DATETIME", twDatetime}};
  static constexpr Word kF[] = {{"FLOAT", twFloat}};
  static constexpr Word kI[] = {{"INT", twInt}, {"INTEGER", twInteger}, {"IMAGE", twImage}};
  static constexpr Word kM[] = {{"MONEY", twMoney}};
  static constexpr Word kN[] = {{"NUMERIC", twNumeric}};
  static constexpr Word kP[] = {{"PIC", twPic}};
  static constexpr Word kR[] = {{"REAL", twReal}};
  static constexpr Word kS[] = {{"SMALLINT", twSmallint}};
  static constexpr Word kT[] = {{"TINYINT", twTinyint}, {"TEXT", twText}, {"TIME", twTime}, {"TIMESTAMP", twTimestamp}};
  static constexpr Word kW[] = {{"WIDE", twWide}};
  static constexpr std::span<const Word> kByLetter[] = {
      {}, kB, kC, kD, {}, kF, {}, {}, kI, {}, {}, {}, kM, kN, {}, kP, {}, kR, kS, kT, {}, {}, kW};
  uint32_t found = 0;
  for (size_t at = 0; at < type.size(); ++at) {
    const unsigned letter = static_cast<unsigned char>(type[at]) - 'A';
    if (letter >= std::size(kByLetter)) continue;
    for (const Word& w : kByLetter[letter])
      if (type.compare(at, w.text.size(), w.text) == 0) found |= w.word;
  }
  return found;
}

// The text without the control characters and spaces at its ends.
std::string_view TrimAscii(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

// The text between the first "(" and the next ")" (to the end without
// one), trimmed; false when there is no "(".
bool Parenthesised(std::string_view text, std::string_view& inner) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return false;
  const size_t close = text.find(')', open + 1);
  inner = TrimAscii(text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  return true;
}

// A length, precision or scale: a whole decimal number (a "+" may lead),
// or nothing. Very large numbers are capped so that buffers of such a size
// stay countable.
bool ReadSize(std::string_view text, int& value) {
  text = TrimAscii(text);
  if (text.empty() || text.size() > 22) return false;
  if (text.front() == '+') text.remove_prefix(1);
  int64_t v = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), v);
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return false;
  constexpr int64_t kMaxSize = 0x1FFFFFFF;
  value = static_cast<int>(v < 0 ? 0 : (v > kMaxSize ? kMaxSize : v));
  return true;
}

// The schema cookie of a schema, through a statement kept for it (prepared
// on the first call). False when it cannot be read: a schema gone from the
// connection, a busy file, an authorizer that denies the pragma.
bool ReadCookie(sqlite3* handle, const UnicodeString& schemaName, TSQLite3StatementHandle& reader, int64_t& cookie) {
  if (handle == nullptr) return false;
  if (reader == nullptr) {
    const RawUTF8 sql = StringToUtf8(u"pragma " + QuoteIdentifier(schemaName) + u".schema_version");
    sqlite3_stmt* prepared = nullptr;
    sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()) + 1, &prepared, nullptr);
    reader.reset(prepared);
    if (reader == nullptr) return false;
  }
  const bool read = sqlite3_step(reader.get()) == SQLITE_ROW;
  if (read) cookie = sqlite3_column_int64(reader.get(), 0);
  sqlite3_reset(reader.get());
  if (!read) reader.reset();
  return read;
}

// NotNull, IsKey and AutoInc of one column: none without an origin, a
// required key for the rowid, else the connection's cached lookups.
void SetConstraints(TSQLite3ColumnInfo& info, TSQLite3Stmt& stmt) {
  info.NotNull = info.IsKey = info.AutoInc = false;
  if (info.SchemaName.empty() || info.TableName.empty() || info.OriginName.empty()) return;
  if (SameTextAscii(info.OriginName, u"rowid")) {
    info.NotNull = info.IsKey = true;
    return;
  }
  if (stmt.Database() == nullptr) throw Exception(SMissingDatabase);
  stmt.Database()->ColumnLookups().Lookup(*stmt.Database(), info);
}

// A text of the engine's column metadata as UTF-16, converted once for a
// run of columns that share it: the columns of one table share its schema
// and table names, and often their declared type.
class TColumnText {
 public:
  const UnicodeString& Of(const char* raw) {
    if (raw == nullptr) raw = "";
    if (FRaw != raw) {
      FRaw = raw;
      FText = Utf8ToString(FRaw);
    }
    return FText;
  }

 private:
  std::string FRaw;
  UnicodeString FText;
};

}  // namespace

void GetColumnsInfo(TSQLite3Stmt& Stmt, TSQLite3ColumnsInfo& ColumnsInfo) {
  sqlite3_stmt* handle = Stmt.Handle();
  // One pass: each schema's cookie is read once for all the columns.
  if (Stmt.Database() != nullptr) Stmt.Database()->ColumnLookups().BeginPass();
  TColumnText declType, tableName, schemaName;
  for (size_t i = 0; i < ColumnsInfo.size(); ++i) {
    const int index = static_cast<int>(i);
    // A fresh entry: nothing of an earlier open may survive.
    TSQLite3ColumnInfo info;
    info.SQLiteType = Stmt.Column_Type(index);  // raises when the statement is not prepared
    info.DeclType = declType.Of(sqlite3_column_decltype(handle, index));
    info.TableName = tableName.Of(sqlite3_column_table_name(handle, index));
    info.OriginName = Utf8ToString(sqlite3_column_origin_name(handle, index));
    info.Name = Utf8ToString(sqlite3_column_name(handle, index));
    info.SchemaName = schemaName.Of(sqlite3_column_database_name(handle, index));
    if (info.DeclType.empty()) {
      switch (info.SQLiteType) {
        case SQLiteStorage::Integer: info.DeclType = u"bigint"; break;
        case SQLiteStorage::Float: info.DeclType = u"float"; break;
        case SQLiteStorage::Text: case SQLiteStorage::Null: info.DeclType = u"widevarchar(8192)"; break;
        case SQLiteStorage::Blob: info.DeclType = u"blob"; break;
        default: break;
      }
    }
    SetConstraints(info, Stmt);
    ColumnsInfo[i] = std::move(info);
  }
}

void GetColumnConstraints(TSQLite3ColumnInfo& ColumnInfo, TSQLite3Stmt& Stmt) {
  if (Stmt.Database() != nullptr) Stmt.Database()->ColumnLookups().BeginPass();
  SetConstraints(ColumnInfo, Stmt);
}

// --- TSQLite3ColumnLookupCache -------------------------------------------------

void TSQLite3ColumnLookupCache::Lookup(TSQLite3Database& Database, TSQLite3ColumnInfo& ColumnInfo) {
  const UnicodeString& schemaName = ColumnInfo.SchemaName;
  const UnicodeString& tableName = ColumnInfo.TableName;
  ColumnInfo.NotNull = ColumnInfo.IsKey = ColumnInfo.AutoInc = false;

  // The entries are looked up again after every lookup statement: its step
  // may have cleared the cache (a statement prepared again), and then the
  // answer is used once and not kept.
  Table* table = nullptr;
  if (FLastTable != nullptr && FLastTablePass == FPass && tableName == FLastTableName &&
      schemaName == FLastSchemaName) {
    table = FLastTable;  // the schema's cookie was read in this pass
  } else {
    CheckCookie(Database, schemaName);
    table = FindTable(schemaName, tableName);
  }
  Table read;
  if (table == nullptr) {
    TSQLite3Stmt lookup(&Database);
    lookup.Prepare(u"select name, \"notnull\", pk from " + QuoteIdentifier(schemaName) + u".pragma_table_info(?)");
    lookup.Bind_Str(1, tableName);
    while (lookup.Step() == SQLiteResult::Row)
      read.columns.emplace(lookup.Column_Str(0), ColumnFlags{lookup.Column_Int(1) == 1, lookup.Column_Int(2) > 0});
    lookup.Unprepare();
    table = &read;
    if (auto it = FSchemas.find(schemaName); it != FSchemas.end())
      table = &(it->second.tables[tableName] = std::move(read));
  }
  if (table != &read) {
    if (table != FLastTable) {
      FLastTable = table;
      FLastSchemaName = schemaName;
      FLastTableName = tableName;
    }
    FLastTablePass = FPass;
  }
  if (auto column = table->columns.find(ColumnInfo.OriginName); column != table->columns.end()) {
    ColumnInfo.NotNull = column->second.notNull;
    ColumnInfo.IsKey = column->second.isKey;
  }
  if (!ColumnInfo.IsKey) return;

  if (table->autoInc == Table::AutoInc::Unknown) {
    bool autoInc = false;
    {
      TSQLite3Stmt lookup(&Database);
      lookup.Prepare(u"select sql from " + QuoteIdentifier(schemaName) + u".sqlite_master where UpperCase(name) = ?");
      lookup.Bind_Str(1, UpperCaseAscii(tableName));
      if (lookup.Step() == SQLiteResult::Row)
        autoInc = Contains(LowerCaseAscii(lookup.Column_Str(0)), u"autoincrement");
    }
    if (table != &read) table = FindTable(schemaName, tableName);
    if (table != nullptr) table->autoInc = autoInc ? Table::AutoInc::Yes : Table::AutoInc::No;
    ColumnInfo.AutoInc = autoInc;
    return;
  }
  ColumnInfo.AutoInc = table->autoInc == Table::AutoInc::Yes;
}

void TSQLite3ColumnLookupCache::CheckCookie(TSQLite3Database& Database, const UnicodeString& SchemaName) {
  Schema& entry = FSchemas[SchemaName];
  if (entry.checkedInPass == FPass) return;
  entry.checkedInPass = FPass;
  int64_t cookie = 0;
  if (!ReadCookie(Database.Handle(), SchemaName, entry.cookieReader, cookie)) {
    // Nothing to compare with: the next pass reads everything again.
    entry.tables.clear();
    FLastTable = nullptr;
    entry.hasCookie = false;
    return;
  }
  if (!entry.hasCookie || cookie != entry.cookie) {
    entry.tables.clear();
    FLastTable = nullptr;
  }
  entry.hasCookie = true;
  entry.cookie = cookie;
}

TSQLite3ColumnLookupCache::Table* TSQLite3ColumnLookupCache::FindTable(const UnicodeString& SchemaName,
                                                                       const UnicodeString& TableName) {
  auto schema = FSchemas.find(SchemaName);
  if (schema == FSchemas.end()) return nullptr;
  auto table = schema->second.tables.find(TableName);
  return table == schema->second.tables.end() ? nullptr : &table->second;
}

bool MayChangeColumnLookups(std::string_view Sql) {
  size_t at = 0;
  while (at < Sql.size()) {
    const char c = Sql[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++at;
    } else if (Sql.compare(at, 2, "--") == 0) {
      const size_t end = Sql.find('\n', at);
      at = end == std::string_view::npos ? Sql.size() : end + 1;
    } else if (Sql.compare(at, 2, "/*") == 0) {
      const size_t end = Sql.find("*/", at + 2);
      at = end == std::string_view::npos ? Sql.size() : end + 2;
    } else {
      break;
    }
  }
  size_t end = at;
  while (end < Sql.size() && ((Sql[end] >= 'a' && Sql[end] <= 'z') || (Sql[end] >= 'A' && Sql[end] <= 'Z'))) ++end;
  std::string word(Sql.substr(at, end - at));
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static constexpr std::string_view kWords[] = {"alter", "attach", "create", "detach", "drop", "pragma", "rollback"};
  for (std::string_view w : kWords)
    if (word == w) return true;
  return false;
}

void ColumnInfoToFieldDef(TSQLite3ColumnInfo& ColumnInfo, TFieldDef& FieldDef, bool BcdMapping) {
  if (ColumnInfo.NotNull) FieldDef.SetAttributes(FieldDef.Attributes() | faRequired);
  UnicodeString T = Trim(ColumnInfo.DeclType);
  if (T.empty()) FieldDef.SetAttributes(FieldDef.Attributes() | faReadonly);

  // The alias hint name:type (name::type works the same).
  const size_t colon = ColumnInfo.Name.find(u':');
  if (colon != UnicodeString::npos) {
    T = Trim(std::u16string_view(ColumnInfo.Name).substr(colon + 1));
    if (!T.empty() && T[0] == u':') T.erase(0, 1);
    const UnicodeString name = colon == 0 ? u"Field_" + IntToStr(FieldDef.FieldNo())
                                          : Trim(std::u16string_view(ColumnInfo.Name).substr(0, colon));
    FieldDef.SetName(name);
    ColumnInfo.DeclType = T;
    ColumnInfo.Name = name;
  }

  const int storage = ColumnInfo.SQLiteType;
  if (T.empty()) {
    switch (storage) {
      case SQLiteStorage::Integer: FieldDef.SetDataType(ftLargeint); break;
      case SQLiteStorage::Float: FieldDef.SetDataType(ftFloat); break;
      case SQLiteStorage::Blob: FieldDef.SetDataType(ftBlob); break;
      default:
        FieldDef.SetDataType(ftWideString);
        FieldDef.SetSize(8192);
        break;
    }
    return;
  }

  // Every test that holds sets the type, replacing what an earlier one set.
  const std::string U = UpperAsciiType(T);
  const uint32_t words = TypeWordsIn(U);
  auto has = [words](TypeWord word) { return (words & word) != 0; };
  TFieldType type = FieldDef.DataType();
  if (storage == SQLiteStorage::Integer || has(twInt)) type = ftLargeint;
  if (has(twInteger)) type = ColumnInfo.AutoInc ? ftAutoInc : ftInteger;
  if (has(twSmallint) || has(twTinyint) || has(twBit)) type = ftSmallint;
  if (storage == SQLiteStorage::Float || has(twReal) || has(twFloat)) type = ftFloat;
  if (has(twNumeric) || has(twDecimal)) {
    if (BcdMapping) {
      type = ftFMTBcd;
      FieldDef.SetPrecision(15);
      FieldDef.SetSize(4);
      std::string_view inner;
      const size_t comma = Parenthesised(U, inner) ? inner.find(',') : std::string_view::npos;
      if (comma != std::string_view::npos) {
        int precision = 0, scale = 0;
        if (ReadSize(inner.substr(0, comma), precision)) FieldDef.SetPrecision(precision);
        if (ReadSize(inner.substr(comma + 1), scale)) FieldDef.SetSize(scale);
      }
    } else {
      type = ftFloat;
    }
  }
  if (has(twCurrency) || has(twMoney)) type = ftCurrency;
  if (storage == SQLiteStorage::Text || has(twText) || has(twClob)) type = has(twWide) ? ftWideMemo : ftMemo;
  if (has(twChar)) {
    type = has(twWide) ? ftWideString : ftString;
    int size = 0;
    std::string_view inner;
    if (Parenthesised(U, inner) && !ReadSize(inner, size)) size = 0;
    FieldDef.SetSize(size == 0 ? 1 : size);
  }
  if (has(twImage) || has(twPic) || has(twBlob)) type = ftBlob;
  if (has(twDate)) type = ftDate;
  if (has(twTime)) type = ftTime;
  if (has(twDatetime)) type = ftDateTime;
  if (has(twTimestamp)) type = ftTimeStamp;
  if (has(twBool)) type = ftBoolean;
  FieldDef.SetDataType(type);
}
