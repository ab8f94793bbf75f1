// Where the shell's input lines come from. A person at a terminal types
// them with line editing and a history kept from one session to the next;
// anything else (a pipe, a file) is read as a plain stream of lines.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace qxsql {

class LineSource {
 public:
  virtual ~LineSource() = default;

  // Reads the next line, without its line end, into line; false at the end
  // of the input. An interactive source shows prompt first.
  virtual bool ReadLine(const std::string& prompt, std::string& line) = 0;

  // True when a person types the lines: an error then does not end the
  // input.
  virtual bool Interactive() const = 0;
};

// Standard input: a terminal reads through libedit, with its history in
// ~/.qxsql_history (none when HOME is unset or empty); otherwise the plain
// stream, without prompts.
std::unique_ptr<LineSource> StandardInputLines();

// Lines of a stream. With prompts set the source is interactive and writes
// each prompt there before it reads.
std::unique_ptr<LineSource> StreamLines(std::istream& in, std::ostream* prompts);

// Lines typed on the terminal of standard input and output, through
// libedit. historyFile (empty: none) is read at the start, and each
// non-blank line is appended to it as it is entered. A history file that
// cannot be read or written never stops the shell: the first such failure
// puts one warning on warnings, and the session goes on without the file.
std::unique_ptr<LineSource> TerminalLines(const std::string& historyFile, std::ostream& warnings);

}  // namespace qxsql
