// Where the shell's input lines come from. A person at a terminal types
// them with the system's line editing; anything else (a pipe, a file) is
// read as a plain stream of lines.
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

// Standard input, from the system's back end. A terminal on POSIX systems
// reads through libedit, with a history kept from one session to the next
// in ~/.qxsql_history (none when HOME is unset or empty); a Windows console
// reads with the console's own editing and the history of the session.
// Anything else is the plain stream, without prompts.
std::unique_ptr<LineSource> StandardInputLines();

// Lines of a stream. With prompts set the source is interactive and writes
// each prompt there before it reads.
std::unique_ptr<LineSource> StreamLines(std::istream& in, std::ostream* prompts);

}  // namespace qxsql
