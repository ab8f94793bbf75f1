// The system's text for an error code on Windows: FormatMessageW of the
// Win32 error code, in the user's language.
//
// On Windows every back end of the platform reports GetLastError() codes
// (core/SysErrorCodes.h), never errno values: they are finer (a sharing
// violation, a name the file system refuses) and the system has a text for
// each. The text loses its line end and its closing full stop, as Windows
// programs show it inside their own sentences ("Cannot open file "x". The
// system cannot find the file specified").
#include <windows.h>

#include "core/Exceptions.h"
#include "core/SysErrorCodes.h"

static_assert(kErrNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kErrExists == ERROR_FILE_EXISTS);
static_assert(kErrNotFolder == ERROR_DIRECTORY);
static_assert(kErrBadHandle == ERROR_INVALID_HANDLE);

namespace {

// Texts for the codes the platform reports itself, for systems whose message
// table lacks them (Wine has none for either).
const char16_t* OwnText(DWORD code) {
  if (code == static_cast<DWORD>(kErrIsFolder)) return u"An operation is not supported on a directory";
  if (code == static_cast<DWORD>(kErrLinkNotFollowed))
    return u"The create operation stopped after reaching a symbolic link";
  return nullptr;
}

}  // namespace

UnicodeString SysErrorMessage(int errnum) {
  const DWORD code = static_cast<DWORD>(errnum);
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UnicodeString text;
  if (length > 0 && buffer != nullptr) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() <= u' ' || text.back() == u'.')) text.pop_back();
  if (!text.empty()) return text;
  if (const char16_t* own = OwnText(code)) return own;
  return u"Unknown error " + IntToStr(static_cast<int64_t>(code));
}
