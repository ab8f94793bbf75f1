// TSQLite3Database: questions about the schema of the connected database
// (tables, views, schemas, columns, keys, row counts) and the script that
// recreates a table or view.
//
// Names reach the SQL in two ways. Where a name is compared as a value
// (the existence tests, the key lookup, the recreation lookup) it is bound
// as a parameter. Where it stands as an identifier it goes through
// ProperName, which quotes it whenever it could not stand bare, doubling
// any double quote inside. A name therefore never changes what a statement
// does, and a keyword used as a name does not break it.
#include <sqlite3.h>

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Internal.h"
#include "text/CaseMap.h"

using qx_internal::SingleValue;
using qx_internal::WithConnection;

namespace {

// Characters that may stand in a bare identifier without changing how the
// engine reads the statement: ASCII letters, digits, the underscore, and
// everything outside ASCII (the engine takes those as identifier
// characters).
bool IsBareIdentifierChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c >= 0x80;
}

// A complete identifier in double quotes: it begins and ends with a double
// quote, and every double quote between them is doubled.
bool IsQuotedIdentifier(std::u16string_view s) {
  if (s.size() < 2 || s.front() != u'"' || s.back() != u'"') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != u'"') continue;
    if (i + 2 >= s.size() || s[i + 1] != u'"') return false;
    ++i;
  }
  return true;
}

UnicodeString QuoteIdentifier(std::u16string_view s) {
  UnicodeString out = u"\"";
  for (char16_t c : s) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

// "P(schema)." or nothing when no schema is given.
UnicodeString SchemaPrefix(const UnicodeString& SchemaName) {
  return SchemaName.empty() ? UnicodeString() : TSQLite3Database::ProperName(SchemaName) + u".";
}

UnicodeString QualifiedName(const UnicodeString& SchemaName, const UnicodeString& Name) {
  return SchemaPrefix(SchemaName) + TSQLite3Database::ProperName(Name);
}

// The catalogue of a schema: "P(schema).sqlite_master" or "sqlite_master".
UnicodeString Catalogue(const UnicodeString& SchemaName) { return SchemaPrefix(SchemaName) + u"sqlite_master"; }

// Prepares SQL with the texts bound to its parameters, in order.
void PrepareBound(TSQLite3Stmt& Stmt, const UnicodeString& SQL, std::initializer_list<UnicodeString> Values) {
  Stmt.Prepare(SQL);
  int index = 1;
  for (const UnicodeString& v : Values) Stmt.Bind_Str(index++, v);
}

// Adds the first column of every row of the query to List.
void AddFirstColumn(TSQLite3Database& db, TStrings& List, const UnicodeString& SQL,
                    std::initializer_list<UnicodeString> Values = {}) {
  TSQLite3Stmt stmt(&db);
  PrepareBound(stmt, SQL, Values);
  while (stmt.Step() == SQLITE_ROW) List.Add(stmt.Column_Str(0));
}

// Whether a table or view of that name exists, its name compared after
// upper-casing both sides. The connection is opened for the call when it
// is closed and closed again; every failure, opening included, answers
// false.
bool ObjectExists(TSQLite3Database& db, const char16_t* Select, const char16_t* Type,
                  const UnicodeString& SchemaName, const UnicodeString& Name) {
  bool found = false;
  try {
    WithConnection(db, [&] {
      TSQLite3Stmt stmt(&db);
      PrepareBound(stmt,
                   UnicodeString(Select) + Catalogue(SchemaName) + u" where type = \"" + Type +
                       u"\" and UpperCase(tbl_name) = ?",
                   {WideUpperCase(Name)});
      found = stmt.Step() == SQLITE_ROW;
    });
  } catch (const std::exception&) {
    found = false;
  }
  return found;
}

// Fills List in update mode: cleared first, the update mode ended also
// when Fill raises.
template <typename F>
void FillList(TStrings& List, F&& Fill) {
  WithUpdate(List, [&] {
    List.Clear();
    Fill();
  });
}

}  // namespace

std::vector<qx_internal::SchemaFile> qx_internal::ReadSchemas(TSQLite3Database& db) {
  std::vector<SchemaFile> schemas;
  WithConnection(db, [&] {
    TSQLite3Stmt stmt(&db);
    stmt.Prepare(u"select name, file from pragma_database_list");
    while (stmt.Step() == SQLITE_ROW) schemas.push_back({stmt.Column_Str(0), stmt.Column_Str(1)});
  });
  return schemas;
}

UnicodeString TSQLite3Database::ProperName(const UnicodeString& S) {
  if (S.empty() || IsQuotedIdentifier(S)) return S;
  for (char16_t c : S)
    if (!IsBareIdentifierChar(c)) return QuoteIdentifier(S);
  // A keyword (a table named Order, a file Drop.db3 attached under its
  // stem) would break the statement.
  const RawUTF8 utf8 = StringToUtf8(S);
  if (sqlite3_keyword_check(utf8.data(), static_cast<int>(utf8.size())) != 0) return QuoteIdentifier(S);
  return S;
}

// --- existence ---------------------------------------------------------------

bool TSQLite3Database::TableExists(const UnicodeString& TableName) { return TableExists({}, TableName); }

bool TSQLite3Database::TableExists(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return ObjectExists(*this, u"select 1 from ", u"table", SchemaName, TableName);
}

bool TSQLite3Database::ViewExists(const UnicodeString& TableName) { return ViewExists({}, TableName); }

bool TSQLite3Database::ViewExists(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return ObjectExists(*this, u"select name from ", u"view", SchemaName, TableName);
}

bool TSQLite3Database::SchemaExists(const UnicodeString& SchemaName) {
  TStrings names;
  GetSchemaNames(names, false);
  return names.IndexOf(SchemaName) >= 0;
}

bool TSQLite3Database::ColumnExists(const UnicodeString& TableName, const UnicodeString& ColumnName) {
  return ColumnExists({}, TableName, ColumnName);
}

bool TSQLite3Database::ColumnExists(const UnicodeString& SchemaName, const UnicodeString& TableName,
                                    const UnicodeString& ColumnName) {
  if (!TableExists(SchemaName, TableName) && !ViewExists(SchemaName, TableName)) return false;
  TSQLite3Stmt stmt(this);
  stmt.Prepare(u"select * from " + QualifiedName(SchemaName, TableName));
  const bool found = stmt.Column_IndexByName(ColumnName) >= 0;
  stmt.Unprepare();
  return found;
}

// --- lists -------------------------------------------------------------------

void TSQLite3Database::GetTableNames(TStrings& List, const UnicodeString& SchemaName) {
  FillList(List, [&] {
    WithConnection(*this, [&] {
      AddFirstColumn(*this, List, u"select name from " + Catalogue(SchemaName) + u" where type = \"table\" order by name");
    });
  });
}

void TSQLite3Database::GetViewNames(TStrings& List, const UnicodeString& SchemaName) {
  FillList(List, [&] {
    WithConnection(*this, [&] {
      AddFirstColumn(*this, List, u"select name from " + Catalogue(SchemaName) + u" where type = \"view\" order by name");
    });
  });
}

void TSQLite3Database::GetSchemaNames(TStrings& List, bool AddFileName) {
  FillList(List, [&] {
    for (const qx_internal::SchemaFile& s : qx_internal::ReadSchemas(*this)) {
      if (!AddFileName) List.Add(s.name);
      else List.Add(s.name + u"=" + (s.file.empty() ? UnicodeString(SMemoryDatabase) : s.file));
    }
  });
}

void TSQLite3Database::GetFieldNames(TStrings& List, const UnicodeString& TableName) {
  GetFieldNames(List, {}, TableName);
}

void TSQLite3Database::GetFieldNames(TStrings& List, const UnicodeString& SchemaName,
                                     const UnicodeString& TableName) {
  FillList(List, [&] {
    if (!TableExists(SchemaName, TableName) && !ViewExists(SchemaName, TableName)) return;
    TSQLite3Stmt stmt(this);
    stmt.Prepare(u"select * from " + QualifiedName(SchemaName, TableName));
    for (int i = 0; i < stmt.Column_Count(); ++i) List.Add(stmt.Column_Name(i));
    stmt.Unprepare();
  });
}

void TSQLite3Database::GetKeyFieldNames(TStrings& List, const UnicodeString& TableName) {
  GetKeyFieldNames(List, {}, TableName);
}

void TSQLite3Database::GetKeyFieldNames(TStrings& List, const UnicodeString& SchemaName,
                                        const UnicodeString& TableName) {
  FillList(List, [&] {
    // Views have no key. The key columns come in declaration order.
    if (!TableExists(SchemaName, TableName)) return;
    AddFirstColumn(*this, List,
                   u"select name from " + SchemaPrefix(SchemaName) + u"pragma_table_info(?) where \"pk\" > 0",
                   {TableName});
  });
}

// --- counts ------------------------------------------------------------------

int32_t TSQLite3Database::RecordCount(const UnicodeString& TableName, const UnicodeString& Filter) {
  return RecordCount({}, TableName, Filter);
}

int32_t TSQLite3Database::RecordCount(const UnicodeString& SchemaName, const UnicodeString& TableName,
                                      const UnicodeString& Filter) {
  // Filter is an SQL condition written by the caller and goes in as it is.
  UnicodeString sql = u"select count(*) from " + QualifiedName(SchemaName, TableName);
  if (!Filter.empty()) sql += u" where " + Filter;
  return IntResult(sql);
}

int32_t TSQLite3Database::LastRowid(const UnicodeString& TableName) { return LastRowid({}, TableName); }

int32_t TSQLite3Database::LastRowid(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  if (!TableExists(SchemaName, TableName)) return -1;
  // The maximum of an empty table is NULL, which reads as 0.
  return SingleValue<int32_t>(*this, u"select max(rowid) from " + QualifiedName(SchemaName, TableName), -1,
                              [](TSQLite3Stmt& s) { return s.Column_Int(0); });
}

// --- recreation script -------------------------------------------------------

UnicodeString TSQLite3Database::CreateObjectSQL(const UnicodeString& ObjectName, const UnicodeString& ObjectType) {
  return CreateObjectSQL({}, ObjectName, ObjectType);
}

UnicodeString TSQLite3Database::CreateObjectSQL(const UnicodeString& SchemaName, const UnicodeString& ObjectName,
                                                const UnicodeString& ObjectType) {
  if (ObjectName.empty() || !Connected()) return {};
  UnicodeString schema = SchemaName;
  UnicodeString name = ObjectName;
  // "schema.name" names its own schema.
  if (size_t dot = name.find(u'.'); dot != UnicodeString::npos) {
    schema = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  if (schema == u"main") schema.clear();

  UnicodeString script = u"drop " + ObjectType + u" if exists " + QualifiedName(schema, name) + u";";

  // A table brings its indexes and triggers along (they share its
  // tbl_name); any other kind is looked up by its own name.
  TSQLite3Stmt stmt(this);
  const UnicodeString select = u"select sql from " + Catalogue(schema) + u" ";
  if (ObjectType == u"table")
    PrepareBound(stmt, select + u"where upper(tbl_name) = ?", {UpperCaseAscii(name)});
  else
    PrepareBound(stmt, select + u"where type = ? and upper(name) = ?", {ObjectType, UpperCaseAscii(name)});

  // The stored texts write a quoted name with its inner quotes doubled.
  const UnicodeString quoted = QuoteIdentifier(name);
  while (stmt.Step() == SQLITE_ROW) {
    UnicodeString text = stmt.Column_Str(0);  // NULL (an automatic index) reads as ""
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    if (!schema.empty()) {
      // Qualify the object's own name: its first quoted occurrence, or else
      // its first bare one.
      if (size_t at = text.find(quoted); at != UnicodeString::npos)
        text.insert(at, ProperName(schema) + u".");
      else if (size_t bare = text.find(name); bare != UnicodeString::npos)
        text.insert(bare, ProperName(schema) + u".");
    }
    script += u"\r\n\r\n" + text + u";";
  }
  return script;
}

UnicodeString TSQLite3Database::CreateTableSQL(const UnicodeString& TableName) {
  return CreateObjectSQL({}, TableName, u"table");
}

UnicodeString TSQLite3Database::CreateTableSQL(const UnicodeString& SchemaName, const UnicodeString& TableName) {
  return CreateObjectSQL(SchemaName, TableName, u"table");
}

UnicodeString TSQLite3Database::CreateViewSQL(const UnicodeString& ViewName) {
  return CreateObjectSQL({}, ViewName, u"view");
}

UnicodeString TSQLite3Database::CreateViewSQL(const UnicodeString& SchemaName, const UnicodeString& ViewName) {
  return CreateObjectSQL(SchemaName, ViewName, u"view");
}
