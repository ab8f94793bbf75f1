// The environment on Windows: the wide-character block of the process, which
// holds every name and value as UTF-16 (the C runtime's getenv would give
// them in the ANSI code page, losing what it cannot hold).
#include <windows.h>

#include <vector>

#include "shell/Environment.h"
#include "shell/win32/WideText.h"

UnicodeString EnvironmentVariable(const char* Name) {
  const UnicodeString name = Utf8ToString(Name);
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(WideChars(name), buffer.data(), static_cast<DWORD>(buffer.size()));
    // 0 is also the answer for a variable set to empty text.
    if (length == 0) return UnicodeString();
    if (length < buffer.size()) return FromWideChars(buffer.data(), length);
    buffer.resize(length);  // the size needed, with the terminating NUL
  }
}
