// The shell's start on POSIX systems: arguments and standard streams are
// bytes already, and the shell's text is UTF-8.
#include "ProgramStart.h"

namespace qxsql {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace qxsql
