// TFileHandle on Windows: a HANDLE from CreateFileW, not inheritable, so
// that no program started from here holds it. Failures carry GetLastError's
// code (core/SysErrorCodes.h).
#include <windows.h>

#include <algorithm>

#include "core/FailWith.h"
#include "core/SysErrorCodes.h"
#include "files/FileHandle.h"
#include "files/win32/Win32Files.h"

namespace {

DWORD DesiredAccess(TFileAccess access) {
  switch (access) {
    case TFileAccess::Read: return GENERIC_READ;
    case TFileAccess::Write: return GENERIC_WRITE;
    case TFileAccess::ReadWrite: return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// Readers let others read and write, as on POSIX systems; a writer lets
// others read, and nobody write between its writes. Both let the file be
// renamed and deleted, so that the safe writer can put a new file in place
// of one that is open.
DWORD ShareMode(TFileAccess access) {
  return access == TFileAccess::Read ? kShareAll : FILE_SHARE_READ | FILE_SHARE_DELETE;
}

bool Fail(int* error) { return FailWith(error, static_cast<int>(::GetLastError())); }

// The value of no handle is also the pseudo-handle of the process itself:
// a handle without a file never reaches the system's calls.
bool FailWithoutFile(int* error) { return FailWith(error, ERROR_INVALID_HANDLE); }

}  // namespace

TFileHandle TFileHandle::Open(const UnicodeString& Path, TFileAccess Access, TFileOpening Opening, int* Error) {
  // OPEN_ALWAYS and an explicit truncation rather than CREATE_ALWAYS: that
  // refuses an existing hidden or system file, where O_TRUNC empties any
  // file it may write. FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that
  // a caller learns it is one (TFileHandle::Info) rather than being refused.
  const DWORD disposition = Opening == TFileOpening::CreateOrTruncate ? OPEN_ALWAYS : OPEN_EXISTING;
  TFileHandle file(::CreateFileW(WidePath(Path), DesiredAccess(Access), ShareMode(Access), nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.IsOpen()) {
    Fail(Error);
    return file;
  }
  if (Opening == TFileOpening::CreateOrTruncate && !::SetEndOfFile(file.FHandle)) {
    Fail(Error);
    file.Close();
  }
  return file;
}

TFileHandle TFileHandle::OpenToProbe(const UnicodeString& Path) {
  TFileHandle file(
      ::CreateFileW(WidePath(Path), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A device name ("CON", "COM1") in place of a file is never probed.
  if (file.IsOpen() && ::GetFileType(file.FHandle) != FILE_TYPE_DISK) file.Close();
  return file;
}

bool TFileHandle::Close(int* Error) {
  if (FHandle == kNoNativeHandle) return true;
  const HANDLE handle = FHandle;
  FHandle = kNoNativeHandle;
  // The handle is gone whatever CloseHandle answers; it is never closed twice.
  return ::CloseHandle(handle) || Fail(Error);
}

bool TFileHandle::Info(TEntryInfo& Info, int* Error) const {
  if (!IsOpen()) return FailWithoutFile(Error);
  return EntryInfoOfHandle(FHandle, nullptr, Info) || Fail(Error);
}

int64_t TFileHandle::Read(void* Buffer, size_t Size, int* Error) const {
  if (!IsOpen()) {
    FailWithoutFile(Error);
    return -1;
  }
  // One call reads at most what a DWORD counts; the callers loop.
  DWORD read = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(Size, 1u << 30));
  if (::ReadFile(FHandle, Buffer, wanted, &read, nullptr)) return read;
  const DWORD error = ::GetLastError();
  // The writer of a pipe has closed it: the end, as on POSIX systems.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  // A folder has nothing to read; the system's own answer ("Incorrect
  // function") would not say why.
  DWORD attributes = 0, tag = 0;
  const bool folder = (error == ERROR_INVALID_FUNCTION || error == ERROR_ACCESS_DENIED) &&
                      HandleAttributes(FHandle, attributes, tag) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  FailWith(Error, folder ? kErrIsFolder : static_cast<int>(error));
  return -1;
}

int64_t TFileHandle::Write(const void* Data, size_t Size, int* Error) const {
  if (!IsOpen()) {
    FailWithoutFile(Error);
    return -1;
  }
  DWORD written = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(Size, 1u << 30));
  if (::WriteFile(FHandle, Data, wanted, &written, nullptr)) return written;
  Fail(Error);
  return -1;
}

int64_t TFileHandle::Seek(int64_t Offset, TFileSeekFrom From, int* Error) const {
  if (!IsOpen()) {
    FailWithoutFile(Error);
    return -1;
  }
  DWORD method = FILE_BEGIN;
  if (From == TFileSeekFrom::Current) method = FILE_CURRENT;
  if (From == TFileSeekFrom::End) method = FILE_END;
  LARGE_INTEGER distance, position;
  distance.QuadPart = Offset;
  if (::SetFilePointerEx(FHandle, distance, &position, method)) return position.QuadPart;
  Fail(Error);
  return -1;
}

bool TFileHandle::Flush(int* Error) const {
  if (!IsOpen()) return FailWithoutFile(Error);
  return ::FlushFileBuffers(FHandle) || Fail(Error);
}

// Windows has no permission bits to copy or to set: a file's access comes
// from the access control list it inherits from its folder, and whether it
// runs from its name (IsProgramName). A copy of a program runs when it keeps
// the program's name.
bool TFileHandle::CopyPermissionsFrom(const TFileHandle& Source, int* Error) const {
  if (!IsOpen() || !Source.IsOpen()) return FailWithoutFile(Error);
  return true;
}

bool TFileHandle::AllowExecution(int* Error) const {
  return IsOpen() || FailWithoutFile(Error);
}
