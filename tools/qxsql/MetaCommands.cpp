// The table of qxsql's meta-commands.
#include "Shell.h"

namespace qxsql {

const std::map<std::string, MetaCommand>& MetaCommands() {
  static const std::map<std::string, MetaCommand> commands = {
      {".help",
       {".help", 0, 0,
        [](Shell& shell, const std::vector<std::string>&) {
          for (const auto& [name, command] : MetaCommands()) shell.Out() << command.usage << '\n';
        }}},
  };
  return commands;
}

}  // namespace qxsql
