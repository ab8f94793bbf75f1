// The desktop folder of the suite: a folder on the user's desktop with a
// shortcut to each installed program and a settings file (desktop.ini)
// that gives the folder its icon and tip. The shortcuts are the desktop's
// own (shell/Shortcuts.h): shell links "<name>.lnk" on Windows, launchers
// "<name>.desktop" on Linux.
#pragma once

#include <string_view>

#include "RunView.h"
#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

// The folder's name on the desktop.
inline constexpr std::u16string_view DesktopFolderName = u"QX sistemi - TAVO";

// Makes the shortcut Name in Folder that starts Target in Target's folder
// (with its trailing separator), replacing an earlier one of that name.
// True when it was saved.
bool CreateShortcut(const UnicodeString& Folder, const UnicodeString& Target, const UnicodeString& Name);
// The same in an open folder: a link of the shortcut's name is replaced,
// never written through.
bool CreateShortcut(const TFolderHandle& Folder, const UnicodeString& Target, const UnicodeString& Name);

// Ends a complete installation in the desktop folder (open, below the
// desktop): its protection lifted, its plain files removed, the shortcuts
// made in order (those of the six modules only where the module's check box
// is ticked), desktop.ini written and made hidden and system, and the
// protection set again. The shortcuts' targets and the folder's icon lie in
// TargetFolder's "Lumar" folder, joined with the system's separator. The
// status line tells each stage. Raises EFileSystemError.
void CreateDesktopFolder(const TFolderHandle& Folder, const UnicodeString& TargetFolder, IRunView& View);
