#include "Shell.h"

#include <memory>

namespace qxsql {

void Shell::Run(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '.') RunMeta(text.substr(first));
  else RunSql(text);
}

void Shell::RunSql(const std::string& sql) {
  // A text whose first statement yields columns prints that statement's
  // rows; any other text runs as a script.
  TSQLite3Stmt stmt(&db_);
  stmt.SetSql(Utf8ToString(sql));
  stmt.Prepare();
  const int columns = stmt.Column_Count();
  if (!stmt.Prepared() || columns == 0) {
    stmt.Unprepare();
    db_.Execute(Utf8ToString(sql));
    return;
  }
  std::vector<Value> row(static_cast<size_t>(columns));
  while (stmt.Step() == 100) {
    for (int i = 0; i < columns; ++i) {
      Value& v = row[static_cast<size_t>(i)];
      switch (stmt.Column_Type(i)) {
        case 1: v.kind = Value::kInteger; v.integer = stmt.Column_Int64(i); break;
        case 2: v.kind = Value::kFloat; v.real = stmt.Column_Double(i); break;
        case 3: v.kind = Value::kText; v.bytes = stmt.Column_Utf8(i); break;
        case 4: {
          v.kind = Value::kBlob;
          const char* p = static_cast<const char*>(stmt.Column_Blob(i));
          v.bytes.assign(p != nullptr ? p : "", static_cast<size_t>(stmt.Column_Bytes(i)));
          break;
        }
        default: v.kind = Value::kNull; break;
      }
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
  std::vector<std::string> args(parts.begin() + 1, parts.end());
  if (args.size() < it->second.minArgs || args.size() > it->second.maxArgs)
    throw Exception(u"Usage: " + Utf8ToString(it->second.usage));
  it->second.run(*this, args);
}

}  // namespace qxsql
