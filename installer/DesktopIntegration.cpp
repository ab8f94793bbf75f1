// The desktop integration that ends a complete installation: the folder's
// protection lifted, its old shortcuts removed, the nine shortcuts made in
// order, desktop.ini written, and the protection set again.
#include "DesktopIntegration.h"

#include <QLabel>

#include "FileHelpers.h"
#include "Main.h"
#include "desktop/DesktopLauncher.h"
#include "files/DirectoryListing.h"
#include "files/FileAttributes.h"
#include "files/ProfileString.h"
#include "shell/Files.h"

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

bool CreateShortcut(const UnicodeString& Folder, const UnicodeString& Target, const UnicodeString& Name) {
  const UnicodeString linkPath = Folder + PathDelim + Name + u".desktop";
  if (IsExistingFile(linkPath)) RemoveFile(linkPath);
  return SaveDesktopLauncher(linkPath, Name, Target, ExtractFilePath(Target));
}

void TMainTavoUpdateForm::CreateDesktopFolder(const UnicodeString& TargetFolder, const UnicodeString& DesktopPath) {
  const UnicodeString folder = DesktopPath + PathDelim + UnicodeString(DesktopFolderName);
  const UnicodeString settings = folder + PathDelim + u"desktop.ini";

  ShowStatus(u"Kreiranje bližnjic");
  ChangeAttributes(folder, faReadOnly | faSysFile, 0);
  DeleteFilesByMask(folder, u"*.*");
  for (const TShortcut& shortcut : kShortcuts) {
    if (shortcut.module == mdNone || IsModuleChecked(shortcut.module))
      CreateShortcut(folder, TargetFolder + shortcut.target, shortcut.name);
  }

  ShowStatus(u"Nastavitev mape: " + folder);
  if (IsExistingFile(settings)) ClearProtectionAttributes(settings);
  WritePrivateProfileString(u"ViewState", u"Mode", u"", settings);
  WritePrivateProfileString(u"ViewState", u"Vid", u"", settings);
  WritePrivateProfileString(u"ViewState", u"FolderType", u"Pictures", settings);
  WritePrivateProfileString(u".ShellClassInfo", u"IconFile", TargetFolder + u"/Lumar/Shemko.exe", settings);
  WritePrivateProfileString(u".ShellClassInfo", u"IconIndex", u"0", settings);
  WritePrivateProfileString(u".ShellClassInfo", u"InfoTip", u"QX sistemi - Tavoris", settings);
  ChangeAttributes(settings, 0, faSysFile | faHidden);
  ChangeAttributes(folder, 0, faReadOnly | faSysFile);
}
