// The desktop integration that ends a complete installation: the folder's
// protection lifted, its old shortcuts removed, the nine shortcuts made in
// order, desktop.ini written, and the protection set again.
#include "DesktopIntegration.h"

#include "FileHelpers.h"
#include "core/SysErrorCodes.h"
#include "desktop/DesktopLauncher.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/ProfileString.h"

namespace {

// The shortcuts in the order they are made: the target below the target
// folder and the shortcut's name. The first six follow the module check
// boxes; the last three are always made.
struct TShortcut {
  TModule module;
  const char16_t* target;
  const char16_t* name;
};
constexpr TShortcut kShortcuts[] = {
    {mdLumar, u"/Lumar/Lumar.exe", u"Lumarija"},
    {mdZavik, u"/Lumar/Zavik.exe", u"Zavikon"},
    {mdPelin, u"/Lumar/Pelin.exe", u"Pelinar"},
    {mdTromb, u"/Lumar/Tromb.exe", u"Trombek"},
    {mdNuvel, u"/Lumar/Nuvel.exe", u"Nuvelica"},
    {mdMoska, u"/Lumar/Moska.exe", u"Moskarin"},
    {mdNone, u"/Lumar/Shemko.exe", u"Nadgradnja TAVO"},
    {mdNone, u"/Lumar/VAvozAreror.exe", u"Oddaljena pomoč"},
    {mdNone, u"/Lumar/Lumar.chm", u"Uporabniška navodila"},
};

}  // namespace

bool CreateShortcut(const TFolderHandle& Folder, const UnicodeString& Target, const UnicodeString& Name) {
  // The launcher replaces an earlier one of that name as a whole.
  return SaveDesktopLauncher(Folder, Name + u".desktop", Name, Target, ExtractFilePath(Target));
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
// replaced rather than followed. The settings file is replaced whole by
// each write, never changed in place: its protection needs no lifting
// first. Its hidden attribute also lists it in the folder's ".hidden" for
// the file managers; that list is hidden itself, so the clean-up of the
// folder's plain files leaves it with the lines of the package's hidden
// files.
void CreateDesktopFolder(const TFolderHandle& Folder, const UnicodeString& TargetFolder, IRunView& View) {
  const UnicodeString settings = u"desktop.ini";

  View.ShowStatus(u"Kreiranje bližnjic");
  View.ProcessMessages();
  ChangeAttributes(Folder, faReadOnly | faSysFile, 0);
  DeleteFilesByMask(Folder, u"*.*");
  for (const TShortcut& shortcut : kShortcuts) {
    if (shortcut.module == mdNone || View.IsModuleChecked(shortcut.module))
      CreateShortcut(Folder, TargetFolder + shortcut.target, shortcut.name);
  }

  View.ShowStatus(u"Nastavitev mape: " + Folder.Path());
  View.ProcessMessages();
  platform::WritePrivateProfileStringW(u"ViewState", u"Mode", u"", Folder, settings);
  platform::WritePrivateProfileStringW(u"ViewState", u"Vid", u"", Folder, settings);
  platform::WritePrivateProfileStringW(u"ViewState", u"FolderType", u"Pictures", Folder, settings);
  platform::WritePrivateProfileStringW(u".ShellClassInfo", u"IconFile", TargetFolder + u"/Lumar/Shemko.exe", Folder,
                                       settings);
  platform::WritePrivateProfileStringW(u".ShellClassInfo", u"IconIndex", u"0", Folder, settings);
  platform::WritePrivateProfileStringW(u".ShellClassInfo", u"InfoTip", u"QX sistemi - Tavoris", Folder, settings);
  uint32_t attrs = 0;
  if (!Folder.TryEntryAttributes(settings, attrs))
    throw EFileSystemError(u"Cannot read the attributes of", Folder.PathOf(settings), SysErrorMessage(kErrNotFound));
  Folder.SetEntryAttributes(settings, attrs | faSysFile | faHidden);
  ChangeAttributes(Folder, 0, faReadOnly | faSysFile);
}
