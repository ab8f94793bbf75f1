// Shortcuts on a freedesktop desktop: a launcher file "<name>.desktop" of
// Type=Application that starts a target in a working folder, with an icon
// of a standard name. How it starts the target follows what the target is
// (LaunchKindOf):
//   - a Windows program: Exec=wine "<target>", icon
//     application-x-ms-dos-executable;
//   - a program of this system: Exec="<target>", icon
//     application-x-executable;
//   - a document, or anything else: Exec=xdg-open "<target>", which opens
//     it with the user's program for its type, icon x-office-document.
#pragma once

#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

enum TLaunchKind {
  lkWindowsProgram,  // a name that ends in ".exe" (any case), or a file that begins with "MZ"
  lkProgram,         // another plain file that may be executed
  lkDocument,        // everything else, a missing target without ".exe" included
};

// What the target is, read at this moment: a missing target is judged by
// its name alone, and only the first two bytes of a plain file are read.
TLaunchKind LaunchKindOf(const UnicodeString& target);

// The program that launchers start Windows programs with.
inline constexpr char16_t WineProgram[] = u"wine";
// True when wine is found on PATH. Without it the launchers of Windows
// programs are written all the same, but cannot start them.
bool IsWineOnPath();

// The Exec value that starts the target: the path in double quotes, with
// the characters that the launcher format reserves escaped.
UnicodeString DesktopExecQuote(const UnicodeString& target);

// Writes the launcher file (replacing one of that name) and makes it
// executable. Its lines: Type, Name, Exec and Icon as the target's kind
// asks, Path the working folder. False when the file cannot be written.
bool SaveDesktopLauncher(const UnicodeString& linkPath, const UnicodeString& name, const UnicodeString& target,
                         const UnicodeString& workingFolder);
// The same for the file FileName in an open folder: a link of that name is
// replaced, never written through.
bool SaveDesktopLauncher(const TFolderHandle& folder, const UnicodeString& fileName, const UnicodeString& name,
                         const UnicodeString& target, const UnicodeString& workingFolder);
