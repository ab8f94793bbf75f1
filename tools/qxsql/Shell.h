// The shell's work on an open connection: runs SQL texts and meta-commands
// and writes the rows they produce.
#pragma once

#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Output.h"
#include "qx_SQLite3.h"

namespace qxsql {

struct Options {
  UnicodeString password;
  bool readOnly = false;
  bool noCreate = false;
  bool json = false;
  bool fields = false;  // describe each result's fields before its rows
  std::string database;
  std::vector<std::string> sql;
};

class Shell {
 public:
  // Rows and listings go to out; warnings (values that their fields cut)
  // go to err.
  Shell(TSQLite3Database& db, std::ostream& out, const Options& options, std::ostream& err = std::cerr)
      : db_(db), out_(out), err_(err), options_(options), rows_(out, options.json) {}

  // Runs one SQL text or one meta-command (a text that starts with ".").
  // Errors pass on as the library raised them. A text that holds a NUL byte
  // raises Exception before anything runs.
  void Run(const std::string& text);

  TSQLite3Database& Database() { return db_; }
  std::ostream& Out() { return out_; }
  const Options& options() const { return options_; }
  RowWriter& Rows() { return rows_; }

 private:
  void RunSql(const std::string& sql);
  void RunMeta(const std::string& line);

  TSQLite3Database& db_;
  std::ostream& out_;
  std::ostream& err_;
  const Options& options_;
  RowWriter rows_;
};

// Meta-commands: ".name arg ...". Arguments are split at blanks; a part in
// double or single quotes may hold blanks (the quotes are removed).
struct MetaCommand {
  std::string usage;  // shown by .help
  size_t minArgs;
  size_t maxArgs;
  std::function<void(Shell&, const std::vector<std::string>&)> run;
};
const std::map<std::string, MetaCommand>& MetaCommands();
std::vector<std::string> SplitMetaLine(const std::string& line);

}  // namespace qxsql
