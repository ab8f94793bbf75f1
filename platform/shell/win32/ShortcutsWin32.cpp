// Shortcuts on Windows: shell links made by the shell's own link object
// (CLSID_ShellLink), given their target and working folder through
// IShellLinkW and written by IPersistFile::Save, so that Explorer reads them
// as it reads every other shortcut.
//
// The link object writes its file by path, following whatever stands there.
// So an entry of the link's name is deleted first through the open folder,
// which deletes a link (a reparse point) itself and never what it points
// to; Save then makes a new file.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include "files/FolderHandle.h"
#include "shell/Shortcuts.h"
#include "shell/win32/ComApartment.h"
#include "shell/win32/WideText.h"

namespace {

// Deletes the entry Name of the folder, when there is one: a file or a link,
// not a folder. False when it stays.
bool RemoveOldEntry(const TFolderHandle& folder, const UnicodeString& name) {
  const TEntryInfo entry = folder.Entry(name);
  if (entry.Kind == TEntryInfo::ekNone) return true;
  if (entry.Kind == TEntryInfo::ekFolder) return false;
  return folder.Remove(name);
}

}  // namespace

UnicodeString ShortcutFileName(const UnicodeString& Name) { return Name + u".lnk"; }

bool SaveShortcut(const TFolderHandle& Folder, const UnicodeString& Name, const UnicodeString& Target,
                  const UnicodeString& WorkingFolder) {
  const UnicodeString fileName = ShortcutFileName(Name);
  if (!Folder.IsOpen() || !IsNameOfOneEntry(Name) || !RemoveOldEntry(Folder, fileName)) return false;

  TComApartment com;
  TComReference<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out())))
    return false;
  // A target that does not exist (yet) is no failure: SetPath may answer
  // S_FALSE for it, and the link is made all the same.
  if (FAILED(link->SetPath(WideChars(Target))) || FAILED(link->SetWorkingDirectory(WideChars(WorkingFolder))))
    return false;
  TComReference<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return false;
  // FALSE: the object does not take the file as its own current one.
  return file->Save(WideChars(Folder.PathOf(fileName)), FALSE) == S_OK;
}

bool CanStartWindowsPrograms() { return true; }
