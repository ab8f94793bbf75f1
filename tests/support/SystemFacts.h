// What the tests of files must know of the system they run on: the
// attributes of a file just written, and whether Windows is Wine, which keeps
// some attributes only in part.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "files/FileAttributes.h"

namespace testsupport {

// The attributes of a file just written: Windows marks it for the next
// backup (archive); Linux has no such mark.
#if defined(_WIN32)
inline constexpr uint32_t kNewFile = faArchive;
#else
inline constexpr uint32_t kNewFile = 0;
#endif

// Whether the program runs under Wine, which keeps no read-only mark on a
// folder and shows archive on every file.
inline bool UnderWine() {
#if defined(_WIN32)
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace testsupport
