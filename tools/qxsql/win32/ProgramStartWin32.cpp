// The shell's start on Windows: the command line comes as UTF-16 and is
// turned into UTF-8; the C runtime's standard streams are switched from
// text to binary mode, and output that goes to a console is written as
// UTF-16, so that no character depends on the console's code page.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "ProgramStart.h"
#include "text/UnicodeText.h"

namespace qxsql {

namespace {

// The length of the bytes that end in a whole UTF-8 character: a character
// whose last bytes are still to come is left out. Bytes that are no UTF-8
// at all count as whole (they become U+FFFD).
size_t WholeCharactersLength(const std::string& bytes) {
  const size_t size = bytes.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto c = static_cast<unsigned char>(bytes[size - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// A console's side of std::cout or std::cerr: collects the UTF-8 the shell
// writes and hands it to WriteConsoleW as UTF-16. A character whose bytes
// are split between two flushes waits for the rest of them.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    pending_.append(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    const size_t whole = WholeCharactersLength(pending_);
    const UnicodeString text = Utf8ToString(std::string_view(pending_.data(), whole));
    pending_.erase(0, whole);
    const auto* next = reinterpret_cast<const wchar_t*>(text.data());
    size_t left = text.size();
    while (left > 0) {
      // Large texts go in parts; a part never ends between the two halves
      // of a surrogate pair.
      DWORD part = static_cast<DWORD>(std::min<size_t>(left, 8192));
      if (part < left && IS_HIGH_SURROGATE(next[part - 1])) --part;
      DWORD written = 0;
      if (!WriteConsoleW(console_, next, part, &written, nullptr) || written == 0) return false;
      next += written;
      left -= written;
    }
    return true;
  }

  HANDLE console_;
  char buffer_[4096];
  std::string pending_;  // the first bytes of a character whose last bytes are still to come
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void WriteToConsole(std::ostream& stream, DWORD standardHandle) {
  const HANDLE handle = GetStdHandle(standardHandle);
  if (!IsConsole(handle)) return;
  stream.flush();
  // Never freed: the stream flushes into it as the program ends, after
  // every static object of this file would be gone.
  stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the wide command line (no memory for it), the C runtime's
  // arguments in the ANSI code page are the best there is.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(StringToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  WriteToConsole(std::cout, STD_OUTPUT_HANDLE);
  WriteToConsole(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace qxsql
