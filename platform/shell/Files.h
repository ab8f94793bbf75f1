// File operations of the shell on UTF-16 names: folder chains, copying,
// renaming and deleting. Each answers true on success; on failure it
// answers false and, when error is given, stores the system's reason there
// (its error code, for SysErrorMessage: core/SysErrorCodes.h).
#pragma once

#include <string_view>

#include "files/NamedFiles.h"  // IsExistingFile, RemoveFile
#include "text/UnicodeText.h"

// Creates the folder and every missing folder above it; true also when the
// whole chain exists already.
bool ForceDirectories(std::u16string_view dir, int* error = nullptr);
// Copies the content and the permissions, replacing an existing file.
bool CopyFileOverwriting(std::u16string_view from, std::u16string_view to, int* error = nullptr);
// Gives the file its new name, replacing a file of that name at once.
bool MoveFileReplacing(std::u16string_view from, std::u16string_view to, int* error = nullptr);
