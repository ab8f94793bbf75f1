// Picks the source of standard input's lines, and reads a plain stream.
#include "LineSource.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace qxsql {

namespace {

class StreamSource final : public LineSource {
 public:
  StreamSource(std::istream& in, std::ostream* prompts) : in_(in), prompts_(prompts) {}

  bool ReadLine(const std::string& prompt, std::string& line) override {
    if (prompts_ != nullptr) *prompts_ << prompt << std::flush;
    return static_cast<bool>(std::getline(in_, line));
  }

  bool Interactive() const override { return prompts_ != nullptr; }

 private:
  std::istream& in_;
  std::ostream* prompts_;
};

std::string HistoryFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  std::string path = home;
  if (path.back() != '/') path += '/';
  return path + ".qxsql_history";
}

}  // namespace

std::unique_ptr<LineSource> StreamLines(std::istream& in, std::ostream* prompts) {
  return std::make_unique<StreamSource>(in, prompts);
}

std::unique_ptr<LineSource> StandardInputLines() {
  if (isatty(STDIN_FILENO) == 0) return StreamLines(std::cin, nullptr);
  return TerminalLines(HistoryFile(), std::cerr);
}

}  // namespace qxsql
