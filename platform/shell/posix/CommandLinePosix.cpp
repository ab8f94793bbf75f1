// The process's arguments and file on Linux, read from /proc/self.
#include <unistd.h>

#include <string>

#include "files/FileHandle.h"
#include "shell/CommandLinePort.h"

std::vector<UnicodeString> SystemProcessArguments() {
  // NUL-separated, each argument as its bytes.
  std::string bytes;
  const TFileHandle file = TFileHandle::Open(u"/proc/self/cmdline", TFileAccess::Read, TFileOpening::Existing);
  // Whatever a failed read left in bytes is dropped, so the answer is no arguments rather than
  // part of them.
  if (!file.IsOpen() || !file.ReadToEnd(bytes)) bytes.clear();
  std::vector<UnicodeString> args;
  size_t start = 0;
  while (start < bytes.size()) {
    // The search begins at start itself, so empty arguments are kept: the bytes a, NUL, NUL, b,
    // NUL give "a", "" and "b".
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    args.push_back(Utf8ToString(std::string_view(bytes).substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

UnicodeString SystemProgramFileName() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no NUL and does not report a cut name. A result that fills all 4096 bytes may be
  // cut, so it counts as unreadable.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return UnicodeString();
  buf.resize(static_cast<size_t>(n));
  return Utf8ToString(buf);
}

UnicodeString SystemCommandLine() { return UnicodeString(); }

std::vector<UnicodeString> ArgumentsOfMain(int argc, const char* const* argv) {
  std::vector<UnicodeString> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8ToString(argv[i]));
  return args;
}
