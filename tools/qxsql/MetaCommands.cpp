// The table of qxsql's meta-commands.
#include "Shell.h"
#include "qx_SQLite3Query.h"

namespace qxsql {

namespace {

using Args = std::vector<std::string>;

UnicodeString Arg(const Args& args, size_t index) {
  return index < args.size() ? Utf8ToString(args[index]) : UnicodeString();
}

// Every argument from first on, joined by blanks.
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
  if (!FileExists(source)) throw Exception(u"Source database not found: " + source);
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
      {".import",
       {".import SRCDB SELECT TABLE [OPTIONS]  rows of a query on another database into a new table; prints the "
        "count",
        3, kAny, ImportFrom}},
  };
  return commands;
}

}  // namespace qxsql
