// Column information and the field definition derived from it: declared
// type (or a substitute), the alias hint name:type, and the NOT NULL, key
// and autoincrement lookups.
#include "qx_SQLite3ColumnInfo.h"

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

// The text between the first "(" and the next ")" (to the end without
// one), trimmed; false when there is no "(".
bool Parenthesised(const UnicodeString& text, UnicodeString& inner) {
  const size_t open = text.find(u'(');
  if (open == UnicodeString::npos) return false;
  const size_t close = text.find(u')', open + 1);
  inner = Trim(text.substr(open + 1, close == UnicodeString::npos ? UnicodeString::npos : close - open - 1));
  return true;
}

// A length, precision or scale: a whole decimal number, or nothing. Very
// large numbers are capped so that buffers of such a size stay countable.
bool ReadSize(const UnicodeString& text, int& value) {
  int64_t v = 0;
  if (!TryStrToInt64(Trim(text), v)) return false;
  constexpr int64_t kMaxSize = 0x1FFFFFFF;
  value = static_cast<int>(v < 0 ? 0 : (v > kMaxSize ? kMaxSize : v));
  return true;
}

}  // namespace

void GetColumnsInfo(TSQLite3Stmt& Stmt, TSQLite3ColumnsInfo& ColumnsInfo) {
  for (size_t i = 0; i < ColumnsInfo.size(); ++i) {
    const int index = static_cast<int>(i);
    // A fresh entry: nothing of an earlier open may survive.
    TSQLite3ColumnInfo info;
    info.DeclType = Stmt.Column_DeclType(index);
    info.SQLiteType = Stmt.Column_Type(index);
    info.TableName = Stmt.Column_TableName(index);
    info.OriginName = Stmt.Column_OriginName(index);
    info.Name = Stmt.Column_Name(index);
    info.SchemaName = Stmt.Column_DatabaseName(index);
    if (info.DeclType.empty()) {
      switch (info.SQLiteType) {
        case SQLiteStorage::Integer: info.DeclType = u"bigint"; break;
        case SQLiteStorage::Float: info.DeclType = u"float"; break;
        case SQLiteStorage::Text: case SQLiteStorage::Null: info.DeclType = u"widevarchar(8192)"; break;
        case SQLiteStorage::Blob: info.DeclType = u"blob"; break;
        default: break;
      }
    }
    GetColumnConstraints(info, Stmt);
    ColumnsInfo[i] = std::move(info);
  }
}

void GetColumnConstraints(TSQLite3ColumnInfo& ColumnInfo, TSQLite3Stmt& Stmt) {
  ColumnInfo.NotNull = ColumnInfo.IsKey = ColumnInfo.AutoInc = false;
  if (ColumnInfo.SchemaName.empty() || ColumnInfo.TableName.empty() || ColumnInfo.OriginName.empty()) return;
  if (SameTextAscii(ColumnInfo.OriginName, u"rowid")) {
    ColumnInfo.NotNull = ColumnInfo.IsKey = true;
    return;
  }
  const UnicodeString schema = QuoteIdentifier(ColumnInfo.SchemaName);
  {
    TSQLite3Stmt lookup(Stmt.Database());
    lookup.Prepare(u"select \"notnull\", pk from " + schema + u".pragma_table_info(?) where name = ?");
    lookup.Bind_Str(1, ColumnInfo.TableName);
    lookup.Bind_Str(2, ColumnInfo.OriginName);
    if (lookup.Step() == SQLiteResult::Row) {
      ColumnInfo.NotNull = lookup.Column_Int(0) == 1;
      ColumnInfo.IsKey = lookup.Column_Int(1) > 0;
    }
  }
  if (!ColumnInfo.IsKey) return;
  TSQLite3Stmt lookup(Stmt.Database());
  lookup.Prepare(u"select sql from " + schema + u".sqlite_master where UpperCase(name) = ?");
  lookup.Bind_Str(1, UpperCaseAscii(ColumnInfo.TableName));
  if (lookup.Step() == SQLiteResult::Row)
    ColumnInfo.AutoInc = Contains(LowerCaseAscii(lookup.Column_Str(0)), u"autoincrement");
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
  const UnicodeString U = UpperCaseAscii(T);
  auto has = [&U](const char16_t* part) { return Contains(U, part); };
  TFieldType type = FieldDef.DataType();
  if (storage == SQLiteStorage::Integer || has(u"INT")) type = ftLargeint;
  if (has(u"INTEGER")) type = ColumnInfo.AutoInc ? ftAutoInc : ftInteger;
  if (has(u"SMALLINT") || has(u"TINYINT") || has(u"BIT")) type = ftSmallint;
  if (storage == SQLiteStorage::Float || has(u"REAL") || has(u"FLOAT")) type = ftFloat;
  if (has(u"NUMERIC") || has(u"DECIMAL")) {
    if (BcdMapping) {
      type = ftFMTBcd;
      FieldDef.SetPrecision(15);
      FieldDef.SetSize(4);
      UnicodeString inner;
      const size_t comma = Parenthesised(U, inner) ? inner.find(u',') : UnicodeString::npos;
      if (comma != UnicodeString::npos) {
        int precision = 0, scale = 0;
        if (ReadSize(inner.substr(0, comma), precision)) FieldDef.SetPrecision(precision);
        if (ReadSize(inner.substr(comma + 1), scale)) FieldDef.SetSize(scale);
      }
    } else {
      type = ftFloat;
    }
  }
  if (has(u"CURRENCY") || has(u"MONEY")) type = ftCurrency;
  if (storage == SQLiteStorage::Text || has(u"TEXT") || has(u"CLOB")) type = has(u"WIDE") ? ftWideMemo : ftMemo;
  if (has(u"CHAR")) {
    type = has(u"WIDE") ? ftWideString : ftString;
    int size = 0;
    UnicodeString inner;
    if (Parenthesised(U, inner) && !ReadSize(inner, size)) size = 0;
    FieldDef.SetSize(size == 0 ? 1 : size);
  }
  if (has(u"IMAGE") || has(u"PIC") || has(u"BLOB")) type = ftBlob;
  if (has(u"DATE")) type = ftDate;
  if (has(u"TIME")) type = ftTime;
  if (has(u"DATETIME")) type = ftDateTime;
  if (has(u"TIMESTAMP")) type = ftTimeStamp;
  if (has(u"BOOL")) type = ftBoolean;
  FieldDef.SetDataType(type);
}
