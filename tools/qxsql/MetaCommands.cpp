// The table of qxsql's meta-commands.
#include "Shell.h"

#include "files/NamedFiles.h"
#include "qx_SQLite3Query.h"

namespace qxsql {

namespace {

using Args = std::vector<std::string>;

UnicodeString Arg(const Args& args, size_t index) {
  return index < args.size() ? Utf8ToString(args[index]) : UnicodeString();
}

// A table or view argument, written NAME or SCHEMA.NAME (split at the first
// full stop, as the recreation script splits it).
struct ObjectArg {
  UnicodeString schema;
  UnicodeString name;
};

ObjectArg SplitObject(const UnicodeString& text) {
  const size_t dot = text.find(u'.');
  if (dot == UnicodeString::npos) return {UnicodeString(), text};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// A table or view argument that must name one: the connection's lists
// answer nothing for a missing table, which would pass for one without
// columns or keys.
ObjectArg ExistingObject(TSQLite3Database& db, const UnicodeString& text) {
  ObjectArg object = SplitObject(text);
  if (!db.TableExists(object.schema, object.name) && !db.ViewExists(object.schema, object.name))
    throw Exception(u"No table or view named " + text);
  return object;
}

void PrintLines(Shell& shell, const TStrings& lines) {
  for (const UnicodeString& line : lines) shell.Out() << StringToUtf8(line) << '\n';
}

void PrintBool(Shell& shell, bool value) { shell.Out() << (value ? "true" : "false") << '\n'; }

// Runs a list operation of the connection and prints the list, one entry a
// line.
template <typename Fill>
MetaCommand ListCommand(std::string usage, size_t minArgs, size_t maxArgs, Fill fill) {
  return {std::move(usage), minArgs, maxArgs, [fill](Shell& shell, const Args& args) {
            TStrings lines;
            fill(shell.Database(), lines, args);
            PrintLines(shell, lines);
          }};
}

// The recreation script of a table or a view, whichever the name is.
void PrintCreateSQL(Shell& shell, const Args& args) {
  TSQLite3Database& db = shell.Database();
  const ObjectArg object = SplitObject(Arg(args, 0));
  UnicodeString script;
  if (db.TableExists(object.schema, object.name)) script = db.CreateTableSQL(object.schema, object.name);
  else if (db.ViewExists(object.schema, object.name)) script = db.CreateViewSQL(object.schema, object.name);
  else throw Exception(u"No table or view named " + Arg(args, 0));
  shell.Out() << StringToUtf8(script) << '\n';
}

// Every argument from first on, joined by blanks (the filter of .count, the
// options of .import).
UnicodeString JoinFrom(const Args& args, size_t first) {
  std::string text;
  for (size_t i = first; i < args.size(); ++i) text += (i > first ? " " : "") + args[i];
  return Utf8ToString(text);
}

constexpr size_t kAny = static_cast<size_t>(-1);

// .import: the rows of a query on another database file go into a new table
// of the open database, through the importer; prints how many. The source
// opens read-only and is never created; when it is encrypted it is keyed
// with the shell's --password.
void ImportFrom(Shell& shell, const Args& args) {
  const UnicodeString source = Arg(args, 0);
  if (!IsExistingFile(source)) throw Exception(u"Source database not found: " + source);
  TSQLite3Database sourceDb;
  sourceDb.SetDatabaseName(source);
  sourceDb.SetReadOnly(true);
  sourceDb.SetCreateIfNotExists(false);
  if (IsEncryptedDatabaseFile(source)) sourceDb.SetPassword(shell.options().password);
  TSQLite3Query query;
  query.SetDatabase(&sourceDb);
  // The text goes to the engine as it is: markers are the engine's own.
  query.SetParamCheck(false);
  query.SQL().SetText(Arg(args, 1));
  shell.Out() << shell.Database().ImportDataSet(&query, Arg(args, 2), UnicodeString(), JoinFrom(args, 3)) << '\n';
}

}  // namespace

const std::map<std::string, MetaCommand>& MetaCommands() {
  static const std::map<std::string, MetaCommand> commands = {
      {".help",
       {".help", 0, 0,
        [](Shell& shell, const Args&) {
          for (const auto& [name, command] : MetaCommands()) shell.Out() << command.usage << '\n';
        }}},
      {".tables", ListCommand(".tables [SCHEMA]                 names of the tables", 0, 1,
                              [](TSQLite3Database& db, TStrings& lines, const Args& args) {
                                db.GetTableNames(lines, Arg(args, 0));
                              })},
      {".views", ListCommand(".views [SCHEMA]                  names of the views", 0, 1,
                             [](TSQLite3Database& db, TStrings& lines, const Args& args) {
                               db.GetViewNames(lines, Arg(args, 0));
                             })},
      {".schemas", ListCommand(".schemas                         attached schemas as NAME=FILE", 0, 0,
                               [](TSQLite3Database& db, TStrings& lines, const Args&) {
                                 db.GetSchemaNames(lines, true);
                               })},
      {".columns", ListCommand(".columns [SCHEMA.]TABLE          column names of a table or view", 1, 1,
                               [](TSQLite3Database& db, TStrings& lines, const Args& args) {
                                 const ObjectArg o = ExistingObject(db, Arg(args, 0));
                                 db.GetFieldNames(lines, o.schema, o.name);
                               })},
      {".keys", ListCommand(".keys [SCHEMA.]TABLE             primary-key columns of a table", 1, 1,
                            [](TSQLite3Database& db, TStrings& lines, const Args& args) {
                              const ObjectArg o = ExistingObject(db, Arg(args, 0));
                              db.GetKeyFieldNames(lines, o.schema, o.name);
                            })},
      {".count",
       {".count [SCHEMA.]TABLE [FILTER]   rows of a table (0 when it cannot be counted)", 1, kAny,
        [](Shell& shell, const Args& args) {
          const ObjectArg o = SplitObject(Arg(args, 0));
          shell.Out() << shell.Database().RecordCount(o.schema, o.name, JoinFrom(args, 1)) << '\n';
        }}},
      {".sql", {".sql [SCHEMA.]TABLE|VIEW         script that recreates a table or view", 1, 1, PrintCreateSQL}},
      {".attach",
       {".attach FILE [SCHEMA]            attach a database file", 1, 2,
        [](Shell& shell, const Args& args) { shell.Database().AttachDatabase(Arg(args, 0), Arg(args, 1)); }}},
      {".detach",
       {".detach SCHEMA                   detach a schema", 1, 1,
        [](Shell& shell, const Args& args) { shell.Database().DetachDatabase(Arg(args, 0), false); }}},
      {".backup",
       {".backup FILE                     copy the database to FILE; prints true or false", 1, 1,
        [](Shell& shell, const Args& args) { PrintBool(shell, shell.Database().BackupDatabase(Arg(args, 0))); }}},
      {".restore",
       {".restore FILE                    replace the database by FILE; prints true or false", 1, 1,
        [](Shell& shell, const Args& args) { PrintBool(shell, shell.Database().RestoreDatabase(Arg(args, 0))); }}},
      {".import",
       {".import SRCDB SELECT TABLE [OPTIONS]  rows of a query on another database into a new table; prints the "
        "count",
        3, kAny, ImportFrom}},
  };
  return commands;
}

}  // namespace qxsql
