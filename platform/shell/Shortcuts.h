// Shortcuts to programs and documents, as the desktop of each system knows
// them. On Windows a shortcut is a shell link "<name>.lnk" made through the
// shell's own link object (IShellLinkW, saved by IPersistFile), which
// Explorer shows with the target's icon (shell/win32/ShortcutsWin32.cpp).
// On Linux it is a freedesktop launcher "<name>.desktop" that starts a
// Windows program through wine (desktop/DesktopLauncher.h,
// shell/posix/ShortcutsPosix.cpp).
#pragma once

#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

// The file name that the shortcut Name bears in its folder: Name + ".lnk" on
// Windows, Name + ".desktop" on Linux.
UnicodeString ShortcutFileName(const UnicodeString& Name);

// Makes the shortcut Name in the open folder: it starts Target (a full path)
// in WorkingFolder. An entry of the shortcut's file name is replaced: a file
// or a link there is deleted itself first, and a link is never followed. On
// Windows nothing but the target and the working folder is set on the link
// (no arguments, icon, description, show command or hot key). True when the
// shortcut was saved; false when the name is no name of one entry, a folder
// or an entry that cannot be deleted stands in its place, or the system
// could not save it.
bool SaveShortcut(const TFolderHandle& Folder, const UnicodeString& Name, const UnicodeString& Target,
                  const UnicodeString& WorkingFolder);

// True when the shortcuts can start the suite's programs, which are Windows
// programs: always on Windows; on Linux when wine is found on PATH.
bool CanStartWindowsPrograms();
