// Shortcuts on a freedesktop desktop: a launcher file "<name>.desktop" of
// Type=Application that starts a target program in a working folder.
#pragma once

#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

// The Exec value that starts the target: the path in double quotes, with
// the characters that the launcher format reserves escaped.
UnicodeString DesktopExecQuote(const UnicodeString& target);

// Writes the launcher file (replacing one of that name) and makes it
// executable. False when the file cannot be written.
bool SaveDesktopLauncher(const UnicodeString& linkPath, const UnicodeString& name, const UnicodeString& target,
                         const UnicodeString& workingFolder);
// The same for the file FileName in an open folder: a link of that name is
// replaced, never written through.
bool SaveDesktopLauncher(const TFolderHandle& folder, const UnicodeString& fileName, const UnicodeString& name,
                         const UnicodeString& target, const UnicodeString& workingFolder);
