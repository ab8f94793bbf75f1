// The desktop integration that ends a complete installation: the folder's
// protection lifted, its old shortcuts removed, the nine shortcuts made in
// order, desktop.ini written, and the protection set again.
#include "DesktopIntegration.h"

#include <vector>

#include "FileHelpers.h"
#include "core/SysErrorCodes.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/ProfileString.h"
#include "shell/Shortcuts.h"

namespace {

// The shortcuts in the order they are made: the target in the installed
// "Lumar" folder and the shortcut's name. The first six follow the module
// check boxes; the last three are always made.
struct TShortcut {
  TModule module;
  const char16_t* target;
  const char16_t* name;
};
constexpr TShortcut kShortcuts[] = {
    {mdLumar, u"Lumar.exe", u"Lumarija"},
    {mdZavik, u"Zavik.exe", u"Zavikon"},
    {mdPelin, u"Pelin.exe", u"Pelinar"},
    {mdTromb, u"Tromb.exe", u"Trombek"},
    {mdNuvel, u"Nuvel.exe", u"Nuvelica"},
    {mdMoska, u"Moska.exe", u"Moskarin"},
    {mdNone, u"Shemko.exe", u"Nadgradnja TAVO"},
    {mdNone, u"VAvozAreror.exe", u"Oddaljena pomoč"},
    {mdNone, u"Lumar.chm", u"Uporabniška navodila"},
};

// The file Name of the installed "Lumar" folder, with the system's
// separators ("C:\...\Lumar\Lumar.exe", "/opt/.../Lumar/Lumar.exe").
UnicodeString LumarFile(const UnicodeString& targetFolder, const char16_t* name) {
  return targetFolder + PathDelim + u"Lumar" + PathDelim + name;
}

}  // namespace

bool CreateShortcut(const TFolderHandle& Folder, const UnicodeString& Target, const UnicodeString& Name) {
  return SaveShortcut(Folder, Name, Target, ExtractFilePath(Target));
}

bool CreateShortcut(const UnicodeString& Folder, const UnicodeString& Target, const UnicodeString& Name) {
  try {
    return CreateShortcut(TFolderHandle::Open(Folder), Target, Name);
  } catch (const EFileSystemError&) {
    return false;
  }
}

// Every entry below the desktop folder is reached through its open handle,
// so that a link planted there (in place of desktop.ini or a shortcut) is
// replaced rather than followed. The settings file is written by the
// system's own writer (files/ProfileString.h), which lifts what protection
// keeps it from the file first. On Linux its hidden attribute also lists it
// in the folder's ".hidden" for the file managers; that list is hidden
// itself, so the clean-up of the folder's plain files leaves it with the
// lines of the package's hidden files.
void CreateDesktopFolder(const TFolderHandle& Folder, const UnicodeString& TargetFolder, IRunView& View) {
  const UnicodeString settings = u"desktop.ini";

  View.ShowStatus(u"Kreiranje bližnjic");
  View.ProcessMessages();
  ChangeAttributes(Folder, faReadOnly | faSysFile, 0);
  DeleteFilesByMask(Folder, u"*.*");
  for (const TShortcut& shortcut : kShortcuts) {
    if (shortcut.module == mdNone || View.IsModuleChecked(shortcut.module))
      CreateShortcut(Folder, LumarFile(TargetFolder, shortcut.target), shortcut.name);
  }

  View.ShowStatus(u"Nastavitev mape: " + Folder.Path());
  View.ProcessMessages();
  WriteProfileEntries(Folder, settings,
                      {
                          {u"ViewState", u"Mode", u""},
                          {u"ViewState", u"Vid", u""},
                          {u"ViewState", u"FolderType", u"Pictures"},
                          {u".ShellClassInfo", u"IconFile", LumarFile(TargetFolder, u"Shemko.exe")},
                          {u".ShellClassInfo", u"IconIndex", u"0"},
                          {u".ShellClassInfo", u"InfoTip", u"QX sistemi - Tavoris"},
                      });
  uint32_t attrs = 0;
  if (!Folder.TryEntryAttributes(settings, attrs))
    throw EFileSystemError(u"Cannot read the attributes of", Folder.PathOf(settings), SysErrorMessage(kErrNotFound));
  Folder.SetEntryAttributes(settings, attrs | faSysFile | faHidden);
  ChangeAttributes(Folder, 0, faReadOnly | faSysFile);
}
