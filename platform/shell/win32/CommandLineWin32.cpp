// The process's arguments and file on Windows: the command line the process
// was started with, as it is and split by the system's own rules
// (CommandLineToArgvW), and the path of the module the process was loaded
// from.
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "shell/CommandLinePort.h"
#include "shell/win32/WideText.h"

std::vector<UnicodeString> SystemProcessArguments() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<UnicodeString> args;
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(FromWideChars(argv[i]));
  ::LocalFree(argv);
  return args;
}

UnicodeString SystemProgramFileName() {
  // GetModuleFileNameW fills the buffer to the brim when the path is longer
  // (a long path, up to 32767 units): grow until the whole path fits.
  constexpr DWORD kLongestPath = 32768;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return UnicodeString();
    if (length < size) return FromWideChars(buffer.data(), length);
    if (size >= kLongestPath) return UnicodeString();
    buffer.resize(size * 2);
  }
}

UnicodeString SystemCommandLine() { return FromWideChars(::GetCommandLineW()); }

std::vector<UnicodeString> ArgumentsOfMain(int, const char* const*) { return SystemProcessArguments(); }
