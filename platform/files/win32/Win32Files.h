// What the Windows back ends of the files service share: UTF-16 paths as the
// system's wide strings, the share modes of their opens, links among the
// reparse points, and what an open handle is. Only the back ends include
// this header.
#pragma once

#include <windows.h>

#include <string_view>

#include "files/FileInfo.h"
#include "text/UnicodeText.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

inline const wchar_t* WidePath(const UnicodeString& Path) { return reinterpret_cast<const wchar_t*>(Path.c_str()); }

// Others may read, write, rename and delete while the back ends hold a file,
// as on POSIX systems: a reader never keeps the safe writer from putting a
// new file in its place.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The platform's links among the reparse points: those that stand for
// another name (symbolic links, junctions). Other reparse points (cloud
// files, deduplicated files) hold the file's own content and are the file.
inline bool IsLinkReparsePoint(DWORD Attributes, DWORD ReparseTag) {
  return (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(ReparseTag);
}

// The attributes of the open file and its reparse tag (0 for no reparse
// point). False, with the system's reason in GetLastError, when the handle
// cannot be read.
bool HandleAttributes(HANDLE Handle, DWORD& Attributes, DWORD& ReparseTag);

// The path the system reaches the open file or folder by now, in the "\\?\"
// form that takes every name literally (no device names, no dropped
// trailing dots) and has no length limit. False with GetLastError.
bool FinalPathOf(HANDLE Handle, UnicodeString& Path);

// Whether Windows starts a file of this name as a program.
bool IsProgramName(std::u16string_view Path);

// What the open handle is. Name, when given, is the name the file was
// reached by and decides whether it is a program; otherwise the handle's
// path does. False, with GetLastError, when the handle cannot be read.
bool EntryInfoOfHandle(HANDLE Handle, const UnicodeString* Name, TEntryInfo& Info);

// Whether two handles hold the same file (volume and file index).
bool SameFile(HANDLE A, HANDLE B);
