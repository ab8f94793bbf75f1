/*
 * Takes one input text at a time and runs it as a meta-command or as SQL. Run refuses NUL bytes,
 * then looks at the first character that is not a blank: a full stop leads through SplitMetaLine
 * to the table of MetaCommands, anything else to RunSql. For a result set, RunSql opens a query
 * and passes each row through ReadField, the cut-value check and the row writer, in that order.
 * Exceptions are not caught here, so they reach the caller of Run.
 */
#include "Shell.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "CutValues.h"
#include "qx_SQLite3Query.h"

namespace qxsql {

namespace {

// The engine reads SQL only up to a NUL byte, so a text that holds one
// would run cut short without a word; the shell refuses it instead.
void RefuseNulByte(const std::string& text) {
  const size_t nul = text.find('\0');
  if (nul == std::string::npos) return;
  const std::string_view before(text.data(), nul);
  const size_t lineStart = before.rfind('\n');
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto column = static_cast<int64_t>(nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1);
  throw Exception(u"The text holds a NUL byte (line " + IntToStr(line) + u", byte " + IntToStr(column) +
                  u"): SQL cannot contain one, and the engine would drop everything after it");
}

}  // namespace

void Shell::Run(const std::string& text) {
  RefuseNulByte(text);
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '.') RunMeta(text.substr(first));
  else RunSql(text);
}

namespace {

bool IsIntegerType(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftShortint: case ftByte: case ftLongWord:
      return true;
    default:
      return false;
  }
}

bool IsFloatType(TFieldType type) {
  switch (type) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftSingle: case ftExtended:
      return true;
    default:
      return false;
  }
}

bool IsTextType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
    case ftMemo: case ftFmtMemo: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// The value as the field delivers it. The field's type decides the kind;
// a text field whose value the engine holds as a number prints as that
// number, as the engine's storage says.
void ReadField(TSQLite3Query& query, TField& field, Value& v) {
  const int storage = query.FieldSQLiteType(field.FieldNo());
  // The caller reuses v from row to row, so the old bytes must go; integer and real may keep old
  // values, which kind tells readers to ignore.
  v.bytes.clear();
  if (storage == SQLiteStorage::Null || field.IsNull()) {
    v.kind = Value::kNull;
    return;
  }
  const TFieldType type = field.DataType();
  if (IsIntegerType(type)) {
    v.kind = Value::kInteger;
    v.integer = field.AsLargeInt();
  } else if (type == ftBoolean) {
    v.kind = Value::kInteger;
    v.integer = field.AsBoolean() ? 1 : 0;
  } else if (IsFloatType(type)) {
    v.kind = Value::kFloat;
    v.real = field.AsFloat();
  } else if (IsTextType(type) && (storage == SQLiteStorage::Integer || storage == SQLiteStorage::Float)) {
    const std::string text = StringToUtf8(field.AsString());
    if (storage == SQLiteStorage::Integer) {
      v.kind = Value::kInteger;
      v.integer = std::strtoll(text.c_str(), nullptr, 10);
    } else {
      v.kind = Value::kFloat;
      v.real = std::strtod(text.c_str(), nullptr);
    }
  } else if (field.IsBlob() && !IsTextType(type)) {
    // A text field that reports itself as a blob does not come here; it falls to the text branch
    // below, which also takes the types that no branch names.
    v.kind = Value::kBlob;
    const std::vector<uint8_t> bytes = static_cast<TBlobField&>(field).AsBytes();
    v.bytes.assign(bytes.begin(), bytes.end());
  } else {
    v.kind = Value::kText;
    v.bytes = StringToUtf8(field.AsWideString());
  }
}

}  // namespace

void Shell::RunSql(const std::string& sql) {
  // A text whose first statement yields columns prints that statement's
  // rows; any other text runs as a script.
  const UnicodeString text = Utf8ToString(sql);
  {
    // This statement is only prepared, to learn whether the first statement of the text has
    // columns; no row is read from it. The block ends its life before the query opens the same
    // text.
    TSQLite3Stmt stmt(&db_);
    stmt.SetSql(text);
    stmt.Prepare();
    if (!stmt.Prepared() || stmt.Column_Count() == 0) {
      stmt.Unprepare();
      db_.Execute(text);
      return;
    }
  }
  TSQLite3Query query;
  query.SetDatabase(&db_);
  // The text goes to the engine as it is: markers are the engine's own, and
  // line feeds stay line feeds.
  query.SetParamCheck(false);
  query.SQL().SetLineBreak(u"\n");
  query.SQL().SetText(text);
  query.Open();
  const int count = query.FieldCount();
  if (options_.fields) {
    for (int i = 0; i < count; ++i) {
      const TField& f = *query.Fields()[i];
      out_ << StringToUtf8(f.FieldName()) << '|' << StringToUtf8(FieldTypeName(f.DataType())) << '|' << f.Size()
           << '|' << f.Precision() << '|' << (f.Required() ? 1 : 0) << '|' << (f.ReadOnly() ? 1 : 0) << '|'
           << StringToUtf8(f.Origin()) << '\n';
    }
  }
  std::vector<Value> row(static_cast<size_t>(count));
  // Built after Open, because it needs an open query, and once per result, because it remembers
  // which columns it has already warned about.
  CutValueWarnings cuts(db_, query, err_);
  for (; !query.Eof(); query.Next()) {
    for (int i = 0; i < count; ++i) {
      TField& field = *query.Fields()[i];
      Value& value = row[static_cast<size_t>(i)];
      ReadField(query, field, value);
      // The check compares the value with what the engine holds for the current row, so it must
      // run before Next moves on.
      cuts.Check(i, field, value);
    }
    rows_.Write(row);
  }
}

std::vector<std::string> SplitMetaLine(const std::string& line) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    if (i >= line.size()) break;
    std::string part;
    if (line[i] == '"' || line[i] == '\'') {
      // Quotes count only at the start of a part: 'it''s' gives it's, "" gives an empty argument,
      // and a"b c" splits into a"b and c". Without a closing quote the part takes the rest of the
      // line.
      const char quote = line[i++];
      while (i < line.size()) {
        if (line[i] == quote) {
          // A doubled quote stands for one quote character.
          if (i + 1 < line.size() && line[i + 1] == quote) {
            part.push_back(quote);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        part.push_back(line[i++]);
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
        part.push_back(line[i++]);
    }
    parts.push_back(part);
  }
  return parts;
}

void Shell::RunMeta(const std::string& line) {
  std::vector<std::string> parts = SplitMetaLine(line);
  const std::string name = parts.empty() ? std::string(".") : parts.front();
  const auto& commands = MetaCommands();
  auto it = commands.find(name);
  if (it == commands.end()) throw Exception(u"Unknown command \"" + Utf8ToString(name) + u"\". Try .help");
  // Run hands over a line that starts with a full stop, so parts holds at least the name and
  // begin() + 1 is valid.
  std::vector<std::string> args(parts.begin() + 1, parts.end());
  if (args.size() < it->second.minArgs || args.size() > it->second.maxArgs)
    throw Exception(u"Usage: " + Utf8ToString(it->second.usage));
  it->second.run(*this, args);
}

}  // namespace qxsql
