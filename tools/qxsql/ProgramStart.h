// What the shell takes from its system as it starts: the command line's
// arguments as UTF-8, and standard streams that carry the shell's bytes
// unchanged. Each system has its back end (posix/, win32/).
#pragma once

#include <string>
#include <vector>

namespace qxsql {

// The arguments after the program's name, as UTF-8. POSIX passes them as
// the bytes typed; Windows passes them as UTF-16 and the back end converts
// them, so that file names, passwords and SQL beyond the ANSI code page
// arrive whole.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard input, output and error pass bytes through as they are:
// no "\n" becomes "\r\n" and no Ctrl-Z ends the input, so that the output
// of a redirected run is the same on every system. Text written to a
// console shows every character of its UTF-8. Runs before anything is read
// or written.
void PrepareStandardStreams();

}  // namespace qxsql
