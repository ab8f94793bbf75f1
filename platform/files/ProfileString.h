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
