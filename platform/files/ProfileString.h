// The profile-string writer for settings files such as desktop.ini:
// "[Section]" headers and "Key=Value" lines. Writing a key keeps every other
// section and key of the file; a new key goes to the end of its section, a
// new section to the end of the file. Sections and keys match without
// regard to case. The file is written in UTF-8 with CR LF line ends, through
// a temporary file that replaces it whole; a link in place of the file is
// neither read nor written through, but replaced by the new file. The
// stand-ins of WritePrivateProfileStringW and GetPrivateProfileStringW live in
// the namespace platform, so that a Windows back end can include the
// system's own headers beside them.
#pragma once

#include <vector>

#include "files/FolderHandle.h"
#include "text/UnicodeText.h"

namespace platform {

// Raises EOSError/EFCreateError naming the file when it cannot be read or
// written.
void WritePrivateProfileStringW(const UnicodeString& section, const UnicodeString& key, const UnicodeString& value,
                                const UnicodeString& fileName);
// The same for the file Name in an open folder.
void WritePrivateProfileStringW(const UnicodeString& section, const UnicodeString& key, const UnicodeString& value,
                                const TFolderHandle& folder, const UnicodeString& name);
// The value of a key, or def when the file, section or key is missing.
UnicodeString GetPrivateProfileStringW(const UnicodeString& section, const UnicodeString& key, const UnicodeString& def,
                                       const UnicodeString& fileName);

}  // namespace platform

// One entry of a settings file.
struct TProfileEntry {
  UnicodeString Section;
  UnicodeString Key;
  UnicodeString Value;
};

// Writes the entries, in order, into the settings file Name of the open
// folder and flushes it: the file keeps its other sections and keys, and a
// new file gets the sections in the order written. What stands in place of
// the file is never written through: a link there is replaced, not
// followed. The system's own writer serves where the system has one:
//   - on Linux each entry goes through the writer above, which replaces the
//     file whole (files/posix/ProfileStringPosix.cpp);
//   - on Windows WritePrivateProfileStringW writes each entry in place and
//     WritePrivateProfileStringW(NULL, NULL, NULL, file) flushes the
//     system's cache (files/win32/ProfileStringWin32.cpp). Before that a
//     link in place of the file is deleted, a file with other names (hard
//     links) is replaced by a copy of its own, the file is made UTF-16
//     when it is not (read as the system reads it), so that the system
//     keeps every character of a value, and its read-only, hidden and
//     system attributes are lifted, since the system writes such a file
//     not at all; the caller sets them again.
// Raises EFileSystemError naming the file.
void WriteProfileEntries(const TFolderHandle& Folder, const UnicodeString& Name,
                         const std::vector<TProfileEntry>& Entries);
