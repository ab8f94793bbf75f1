// Plain files by their name: whether one exists, and deleting one. Links
// are followed to see what a name stands for; deleting removes the name
// itself (a link, never its target), and never a folder.
#pragma once

#include <string_view>

#include "text/UnicodeText.h"

// True when the name stands for an existing entry that is not a folder.
bool IsExistingFile(std::u16string_view path);
// Deletes the file (not a folder). False, with the system's reason in
// error when it is given (its error code, for SysErrorMessage), when the
// system refuses.
bool RemoveFile(std::u16string_view path, int* error = nullptr);
