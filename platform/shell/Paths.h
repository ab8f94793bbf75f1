// File names on this platform: the suffix of a program file, the
// file-system path of a UTF-16 name, and the full path of a folder. The text operations on paths (the
// separator, ExtractFilePath, ChangeFileExt, ...) are in
// files/DirectoryListing.h.
#pragma once

#include <filesystem>
#include <string_view>

#include "files/DirectoryListing.h"
#include "text/UnicodeText.h"

// The suffix of a program file: ".exe" on Windows, none on POSIX systems.
#ifdef _WIN32
inline constexpr std::u16string_view ExeExtension = u".exe";
#else
inline constexpr std::u16string_view ExeExtension = u"";
#endif

// The file-system path of a UTF-16 name (UTF-8 bytes on POSIX systems,
// shell/posix/PathsPosix.cpp; the UTF-16 name itself on Windows,
// shell/win32/PathsWin32.cpp).
std::filesystem::path ToFsPath(std::u16string_view name);
// The UTF-16 name of a file-system path, the other way round.
UnicodeString FromFsPath(const std::filesystem::path& path);

// A folder's full path: taken from the working folder when relative, its
// "." and ".." resolved as text, with the system's separators, and without
// a trailing separator but a root's own ("/", "C:\"). Empty text stays
// empty. On Windows the system resolves it (GetFullPathNameW), drives and
// shares included.
UnicodeString FullFolderPath(const UnicodeString& folder);
