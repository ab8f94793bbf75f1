// qxsql: a command-line SQL shell over the qx SQLite3 library, for looking
// into a package or any other database.
//
//   qxsql [--password TEXT] [--readonly] [--no-create] [--json] [--fields] DATABASE [SQL ...]
//   qxsql --version
//
// Each SQL argument runs in turn; without one, statements are read from
// standard input, on a terminal with line editing (and on POSIX systems a
// history kept in ~/.qxsql_history). On the first error the library's
// message goes to standard error and the exit status is 1; bad usage exits
// with status 2. Arguments, input and output are UTF-8 on every system, and
// the output of a redirected run is the same bytes on each.
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "LineSource.h"
#include "ProgramStart.h"
#include "Shell.h"
#include "qx_SQLite3Stmt.h"

namespace {

const char kUsage[] =
    "usage: qxsql [--password TEXT] [--readonly] [--no-create] [--json] [--fields] DATABASE [SQL ...]\n"
    "       qxsql --version\n"
    "  Opens DATABASE (\":memory:\" for a memory database) and runs each SQL argument,\n"
    "  or the statements read from standard input. A text that starts with \".\" is a\n"
    "  meta-command; .help lists them.\n"
    "  --fields  before each result's rows, one line per field:\n"
    "            name|data type|size|precision|required 0/1|read-only 0/1|origin\n";

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "qxsql: " << problem << '\n';
  std::cerr << kUsage;
  return 2;
}

void ReportError(const std::exception& e) { std::cerr << e.what() << '\n'; }

// The first value a pragma answers, "" when it answers no row or NULL.
std::string PragmaValue(TSQLite3Database& db, const UnicodeString& pragma) {
  TSQLite3Stmt stmt(&db);
  stmt.Prepare(pragma);
  if (stmt.Step() != SQLiteResult::Row || stmt.Column_IsNull(0)) return {};
  return StringToUtf8(stmt.Column_Str(0));
}

// --version: the program's version (the project's), then the engine's as
// the engine itself reports it, so that a build can be told by what it
// carries. The crypto provider answers only on a keyed connection: a memory
// database keyed with a throwaway key serves, and derives no key.
int PrintVersion() {
  TSQLite3Database db;
  db.SetDatabaseName(u":memory:");
  db.SetPassword(u"version");
  db.Open();
  std::cout << "qxsql " << QX_VERSION << '\n'
            << "SQLite " << sqlite3_libversion() << '\n'
            << "SQLCipher " << PragmaValue(db, u"pragma cipher_version") << '\n'
            << "crypto provider " << PragmaValue(db, u"pragma cipher_provider") << ", "
            << PragmaValue(db, u"pragma cipher_provider_version") << '\n';
  return 0;
}

bool IsMetaLine(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '.';
}

// Reads statements from input: a meta-command is one line, SQL runs once
// the text read so far is complete. A line with a NUL byte runs at once,
// so that the shell refuses it (the completeness test would read only up to
// the NUL). Input that no person types stops at the first error.
int RunInput(qxsql::Shell& shell, qxsql::LineSource& input) {
  const bool interactive = input.Interactive();
  std::string buffer, line;
  for (;;) {
    if (!input.ReadLine(buffer.empty() ? "qxsql> " : "   ...> ", line)) break;
    const bool holdsNul = line.find('\0') != std::string::npos;
    if (buffer.empty() && IsMetaLine(line)) {
      buffer = line;
    } else {
      buffer += line;
      buffer += '\n';
      if (buffer.find_first_not_of(" \t\r\n") == std::string::npos) {
        buffer.clear();
        continue;
      }
      if (!holdsNul && !sqlite3_complete(buffer.c_str())) continue;
    }
    try {
      shell.Run(buffer);
    } catch (const std::exception& e) {
      ReportError(e);
      if (!interactive) return 1;
    }
    std::cout.flush();
    buffer.clear();
  }
  if (buffer.find_first_not_of(" \t\r\n") != std::string::npos) {
    try {
      shell.Run(buffer);
    } catch (const std::exception& e) {
      ReportError(e);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qxsql::PrepareStandardStreams();
  const std::vector<std::string> args = qxsql::CommandLineArguments(argc, argv);
  qxsql::Options options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--password") {
      if (++i >= args.size()) return Usage("--password needs a value");
      options.password = Utf8ToString(args[i]);
    } else if (arg == "--readonly") {
      options.readOnly = true;
    } else if (arg == "--no-create") {
      options.noCreate = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--fields") {
      options.fields = true;
    } else if (arg == "--version") {
      try {
        return PrintVersion();
      } catch (const std::exception& e) {
        ReportError(e);
        return 1;
      }
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--") {
      ++i;
      break;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != ":memory:") {
      return Usage("unknown option " + arg);
    } else {
      break;
    }
  }
  if (i >= args.size()) return Usage("DATABASE is missing");
  options.database = args[i++];
  options.sql.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  try {
    TSQLite3Database db;
    db.SetDatabaseName(Utf8ToString(options.database));
    db.SetPassword(options.password);
    db.SetReadOnly(options.readOnly);
    db.SetCreateIfNotExists(!options.noCreate);
    db.Open();
    qxsql::Shell shell(db, std::cout, options);
    if (options.sql.empty()) return RunInput(shell, *qxsql::StandardInputLines());
    for (const std::string& sql : options.sql) shell.Run(sql);
  } catch (const std::exception& e) {
    std::cout.flush();
    ReportError(e);
    return 1;
  }
  return 0;
}
