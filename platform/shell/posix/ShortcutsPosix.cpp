// Shortcuts on Linux: freedesktop launchers, which the launcher writer makes
// through the safe writer, so that a link in place of the file is replaced
// and never written through.
#include "desktop/DesktopLauncher.h"
#include "shell/Shortcuts.h"

UnicodeString ShortcutFileName(const UnicodeString& Name) { return Name + u".desktop"; }

bool SaveShortcut(const TFolderHandle& Folder, const UnicodeString& Name, const UnicodeString& Target,
                  const UnicodeString& WorkingFolder) {
  return SaveDesktopLauncher(Folder, ShortcutFileName(Name), Name, Target, WorkingFolder);
}

bool CanStartWindowsPrograms() { return IsWineOnPath(); }
