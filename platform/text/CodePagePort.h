// The system's knowledge of single-byte code pages, for text/CodePage.cpp:
// each back end answers it (text/posix/CodePagePosix.cpp,
// text/win32/CodePageWin32.cpp).
#pragma once

#include <array>
#include <string>

enum class TCodePageLookup { Found, Unknown, NotSingleByte };

// The character of each byte in the code page Name (its ICU converter name,
// such as "windows-1250"). Bytes the code page leaves undefined stand for
// the code point of the same value, as the Windows conversion passes them
// through; 0x1A stays 0x1A. ToUnicode is filled only when Found.
TCodePageLookup SystemCodePageTable(const std::string& Name, std::array<char16_t, 256>& ToUnicode);

// The name of the code page the library starts with, one that
// SystemCodePageTable finds single-byte: the code page of the systems the
// suite comes from on Linux, the system's ANSI code page on Windows.
std::string SystemDefaultCodePageName();
