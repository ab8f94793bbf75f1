// The hidden mark that Linux file managers read: a file ".hidden" in a
// folder lists, one name a line, the entries of that folder they do not
// show (GNOME Files, Nemo and Dolphin honour it; none of them reads
// user.DOSATTRIB). The attribute setters and the safe writer keep a folder's
// list in step with the hidden attribute of its entries.
//
// The list is read without following a link, and only up to a bounded
// size; it is written whole through the safe writer in the same folder, so
// a link named ".hidden" is replaced, never written through. Its lines are
// file names in UTF-8, each ended by a line feed; lines it does not manage
// are kept as they are.
//
// On Windows the file system keeps the hidden attribute and Explorer reads
// it: there is no list. The list's own calls exist on Linux only, and the
// two Change calls only make the change (files/win32/HiddenListWin32.cpp).
#pragma once

#include <functional>

#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

#if !defined(_WIN32)
// The name of the list in its folder.
inline constexpr char16_t HiddenListName[] = u".hidden";

// True when the list of Folder names Name. Raises EFileSystemError when the
// list cannot be read or is larger than a list may be.
bool IsHiddenListed(const TFolderHandle& Folder, const UnicodeString& Name);

// Adds Name to the list of Folder (Listed) or removes every line of it,
// writing the list only when it changes; a list left without names is
// deleted. A name that begins with "." is hidden by its name already and
// is never listed; a name with a line feed cannot be. The list itself
// carries the hidden attribute, so that the suite's clean-ups leave it
// alone, where the file system keeps one. True when the list changed.
// Raises EFileSystemError naming the list.
bool SetHiddenListed(const TFolderHandle& Folder, const UnicodeString& Name, bool Listed);
#endif

// Makes a change to the entry Name of Folder (Change answers false when it
// did not happen) and keeps the list right for the entry's new Hidden
// state, in an order that an interruption cannot turn against the user: a
// name to hide is listed before the change, so the entry never shows
// while it is hidden; a name to show is taken off after the change, so it
// never shows before it stops being hidden. A change that fails or does
// not happen takes back the line added for it. Answers what Change
// answered; raises what Change or the list raises.
bool ChangeWithHiddenList(const TFolderHandle& Folder, const UnicodeString& Name, bool Hidden,
                          const std::function<bool()>& Change);

// The same for the file or folder named by Path, whose change cannot fail
// but by raising: the list is that of the folder the path names it in, and
// its name there the path's last part. A path without such a part ("/")
// has no list. A folder that cannot be opened holds no list that could be
// read either: the change is then made without one, unless the entry is to
// be hidden, which raises what the folder's opening raised.
void ChangePathWithHiddenList(const UnicodeString& Path, bool Hidden, const std::function<void()>& Change);
