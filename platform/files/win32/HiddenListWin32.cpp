// The hidden list on Windows: none. The file system keeps the hidden
// attribute itself and Explorer reads it, so a change of attributes is only
// that change; there is no ".hidden" file to keep in step.
#include "files/HiddenList.h"

bool ChangeWithHiddenList(const TFolderHandle& Folder, const UnicodeString& Name, bool Hidden,
                          const std::function<bool()>& Change) {
  return Change();
}

void ChangePathWithHiddenList(const UnicodeString& Path, bool Hidden, const std::function<void()>& Change) {
  Change();
}
