// Standard input's lines on Windows: lines typed on a console, read with
// ReadConsoleW, so that the console's own line editing and its history of
// the session (the arrow keys, F7) serve the shell; otherwise the plain
// stream, whose "\r\n" line ends lose their "\r".
//
// The console offers no call that adds lines to its history, so lines of
// an earlier session could not be offered again: no history file is kept.
#include <windows.h>

#include <iostream>
#include <string>

#include "LineSource.h"
#include "text/UnicodeText.h"

namespace qxsql {

namespace {

// The characters that one ReadConsoleW call asks for; a longer line comes
// in several calls.
constexpr DWORD kReadUnits = 1024;

// A line that starts with Ctrl-Z ends the input, as Windows programs take
// it; so does one that starts with Ctrl-D, the key of POSIX terminals, which
// Wine's console passes on as it is (and where Ctrl-Z clears the line).
bool EndsInput(const std::u16string& line) { return !line.empty() && (line[0] == u'\x1A' || line[0] == u'\x04'); }

class ConsoleSource final : public LineSource {
 public:
  // Reads whole, echoed lines with the console's editing keys, whatever
  // mode the console was left in; the mode is restored at the end.
  ConsoleSource(HANDLE console, DWORD mode) : console_(console), mode_(mode) {
    const DWORD lineMode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    if ((mode & lineMode) != lineMode) SetConsoleMode(console_, mode | lineMode);
  }
  ~ConsoleSource() override { SetConsoleMode(console_, mode_); }
  ConsoleSource(const ConsoleSource&) = delete;
  ConsoleSource& operator=(const ConsoleSource&) = delete;

  bool ReadLine(const std::string& prompt, std::string& line) override {
    std::cout << prompt << std::flush;
    std::u16string text;
    while (text.empty() || text.back() != u'\n') {
      char16_t units[kReadUnits];
      DWORD read = 0;
      // A failed read (the console is gone) ends the input as its end does.
      if (!ReadConsoleW(console_, units, kReadUnits, &read, nullptr) || read == 0) {
        if (text.empty()) return false;
        break;
      }
      text.append(units, read);
    }
    if (EndsInput(text)) return false;
    if (!text.empty() && text.back() == u'\n') text.pop_back();
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    line = StringToUtf8(text);
    return true;
  }

  bool Interactive() const override { return true; }

 private:
  HANDLE console_;
  DWORD mode_;  // the console's mode before the shell changed it
};

// Lines of a stream written on Windows end in "\r\n", as the C runtime's
// text mode would have read them: the "\r" is no part of the line.
class WindowsTextLines final : public LineSource {
 public:
  explicit WindowsTextLines(std::unique_ptr<LineSource> lines) : lines_(std::move(lines)) {}

  bool ReadLine(const std::string& prompt, std::string& line) override {
    if (!lines_->ReadLine(prompt, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  bool Interactive() const override { return lines_->Interactive(); }

 private:
  std::unique_ptr<LineSource> lines_;
};

}  // namespace

std::unique_ptr<LineSource> StandardInputLines() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode) == 0)
    return std::make_unique<WindowsTextLines>(StreamLines(std::cin, nullptr));
  return std::make_unique<ConsoleSource>(input, mode);
}

}  // namespace qxsql
